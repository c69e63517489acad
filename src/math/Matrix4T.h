#pragma once

#include "src/math/Vector3T.h"

#include <array>

namespace quanvel::math {

// 4x4 transform, row-major (element (r, c) at index 4r + c), acting on column
// vectors: p' = M * (x, y, z, 1); the translation sits in elements 3, 7 and 11.
class Matrix4T
{
public:
    // The identity.
    Matrix4T();
    explicit Matrix4T(const std::array<double, 16>& rowMajor);

    double& operator()(int row, int column) { return m_[static_cast<std::size_t>(4 * row + column)]; }
    double operator()(int row, int column) const { return m_[static_cast<std::size_t>(4 * row + column)]; }
    double& operator[](int index) { return m_[static_cast<std::size_t>(index)]; }
    double operator[](int index) const { return m_[static_cast<std::size_t>(index)]; }
    const std::array<double, 16>& elements() const { return m_; }

private:
    std::array<double, 16> m_;
};

using Mat4 = Matrix4T;

// The product a * b.
Matrix4T Multiply(const Matrix4T& a, const Matrix4T& b);

// Replaces m by its inverse (Gauss-Jordan with partial pivoting). Throws
// std::domain_error("Inverting a singular matrix") when the running product of
// the pivots becomes exactly zero; m then holds a partly reduced matrix.
Matrix4T& InvertInPlace(Matrix4T& m);

// The inverse of a copy of m; m is never touched. Throws as InvertInPlace.
Matrix4T Inverse(const Matrix4T& m);

// m * (p, 1), divided by the resulting w.
Vec3 TransformPoint(const Matrix4T& m, const Vec3& p);

} // namespace quanvel::math
