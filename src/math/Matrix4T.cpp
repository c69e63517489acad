/*
 * Stores a 4x4 matrix as 16 row-major doubles. Multiply forms the product with a plain triple
 * loop. InvertInPlace applies Gauss-Jordan row operations to m and, in step, to an identity
 * accumulator, which becomes the inverse. Inverse runs InvertInPlace on a copy. TransformPoint
 * maps a point as a homogeneous vector and divides by w.
 */
#include "src/math/Matrix4T.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace quanvel::math {

Matrix4T::Matrix4T() : m_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

Matrix4T::Matrix4T(const std::array<double, 16>& rowMajor) : m_(rowMajor) {}

Matrix4T Multiply(const Matrix4T& a, const Matrix4T& b)
{
    // r starts as the identity, but every element is overwritten below.
    Matrix4T r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a(row, k) * b(k, col);
            r(row, col) = sum;
        }
    return r;
}

Matrix4T& InvertInPlace(Matrix4T& m)
{
    Matrix4T result;
    double pivotProduct = 1.0;
    for (int i = 0; i < 4; ++i) {
        int pivotRow = i;
        // Partial pivoting takes the largest magnitude in column i at or below row i, which limits
        // rounding growth.
        for (int row = i + 1; row < 4; ++row)
            if (std::fabs(m(row, i)) > std::fabs(m(pivotRow, i)))
                pivotRow = row;
        if (pivotRow != i)
            for (int c = 0; c < 4; ++c) {
                std::swap(m(i, c), m(pivotRow, c));
                // Swapping the same rows in result keeps it equal to the product of all row
                // operations applied so far.
                std::swap(result(i, c), result(pivotRow, c));
            }

        const double pivot = m(i, i);
        // The test is on the running product, so a NaN pivot passes through.
        pivotProduct *= pivot;
        // Only an exact zero stops the loop; a tiny nonzero pivot passes and is divided by.
        if (pivotProduct == 0.0)
            throw std::domain_error("Inverting a singular matrix");
        for (int c = 0; c < 4; ++c) {
            m(i, c) /= pivot;
            result(i, c) /= pivot;
        }

        // Column i is cleared in every other row, above and below, so no back substitution is
        // needed afterwards.
        for (int j = 0; j < 4; ++j) {
            if (j == i)
                continue;
            const double factor = m(j, i);
            for (int c = 0; c < 4; ++c) {
                m(j, c) -= factor * m(i, c);
                result(j, c) -= factor * result(i, c);
            }
        }
    }
    // m has been reduced to the identity here; result holds the inverse.
    m = result;
    return m;
}

Matrix4T Inverse(const Matrix4T& m)
{
    Matrix4T copy = m;
    return InvertInPlace(copy);
}

Vec3 TransformPoint(const Matrix4T& m, const Vec3& p)
{
    const double x = m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3);
    const double y = m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3);
    const double z = m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z + m(2, 3);
    const double w = m(3, 0) * p.x + m(3, 1) * p.y + m(3, 2) * p.z + m(3, 3);
    // For an affine m, whose last row is 0 0 0 1, w is 1 and the division changes nothing.
    return {x / w, y / w, z / w};
}

} // namespace quanvel::math
