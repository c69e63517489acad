#pragma once

#include "src/math/Vector3T.h"

#include <cmath>

namespace quanvel::view {

// Rotation quaternion (w, x, y, z) of the camera.
struct Quaternion
{
    double w = 1, x = 0, y = 0, z = 0;

    Quaternion operator*(const Quaternion& o) const
    {
        return {w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
                w * o.y + y * o.w + z * o.x - x * o.z, w * o.z + z * o.w + x * o.y - y * o.x};
    }
    Quaternion conjugate() const { return {w, -x, -y, -z}; }
    double squaredLength() const { return w * w + x * x + y * y + z * z; }
    // A zero quaternion stays zero.
    Quaternion normalized() const
    {
        const double len = std::sqrt(squaredLength());
        if (len == 0)
            return {0, 0, 0, 0};
        return {w / len, x / len, y / len, z / len};
    }
    // conjugate / |q|^2; zero for the zero quaternion.
    Quaternion inverse() const
    {
        const double sq = squaredLength();
        if (sq == 0)
            return {0, 0, 0, 0};
        return {w / sq, -x / sq, -y / sq, -z / sq};
    }
    // q * v * q^-1.
    math::Vec3 rotate(const math::Vec3& v) const
    {
        const Quaternion r = *this * Quaternion{0, v.x, v.y, v.z} * inverse();
        return {r.x, r.y, r.z};
    }
};

} // namespace quanvel::view
