/*
 * A value type for three-component vectors. The const operators return new vectors, while the
 * compound assignments change and return *this. Dot, cross and length are built on each other:
 * length is the square root of the self dot product. The two static tests check each component
 * against the shared tolerance factor, so a vector counts as zero or equal only when all three
 * components pass.
 */
#pragma once

#include "src/math/FloatCompare.h"

#include <cmath>

namespace quanvel::math {

// A 3-vector of plain values; the system uses it with double only (Vec3).
template <typename T>
class Vector3T
{
public:
    T x{};
    T y{};
    T z{};

    constexpr Vector3T() = default;
    constexpr Vector3T(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    constexpr Vector3T operator+(const Vector3T& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3T operator-(const Vector3T& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3T operator-() const { return {-x, -y, -z}; }
    constexpr Vector3T operator*(T s) const { return {x * s, y * s, z * s}; }
    // The quotient of each component follows plain T division.
    constexpr Vector3T operator/(T s) const { return {x / s, y / s, z / s}; }
    Vector3T& operator+=(const Vector3T& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3T& operator-=(const Vector3T& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3T& operator*=(T s) { x *= s; y *= s; z *= s; return *this; }

    constexpr T dot(const Vector3T& o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr Vector3T cross(const Vector3T& o) const
    {
        // Right-handed component formula: (1,0,0) cross (0,1,0) gives (0,0,1), and swapping the
        // operands negates the result.
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    // Compares lengths without a square root.
    constexpr T squaredLength() const { return dot(*this); }
    T length() const { return std::sqrt(squaredLength()); }

    // Every component nearly zero under the system's tolerance.
    static bool IsZero(const Vector3T& v)
    {
        return IsNearlyZero(v.x, kToleranceFactor) && IsNearlyZero(v.y, kToleranceFactor)
            && IsNearlyZero(v.z, kToleranceFactor);
    }

    // Every component pair equal under the system's tolerance; NaN never equals.
    static bool Equals(const Vector3T& a, const Vector3T& b)
    {
        return AlmostEqual(a.x, b.x, kToleranceFactor) && AlmostEqual(a.y, b.y, kToleranceFactor)
            && AlmostEqual(a.z, b.z, kToleranceFactor);
    }
};

// T is deduced from both arguments, so 2 * v with an int literal and a Vec3 fails to deduce; write
// 2.0 * v.
template <typename T>
constexpr Vector3T<T> operator*(T s, const Vector3T<T>& v)
{
    return v * s;
}

using Vec3 = Vector3T<double>;

} // namespace quanvel::math
