/*
 * GoogleTest helpers shared by the math tests. They compare matrices element by element and
 * vectors component by component against an absolute tolerance. A failure message names the first
 * differing element with its row and column, or prints both vectors.
 */
#pragma once

#include "src/math/Matrix4T.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quanvel::math::testing {

inline ::testing::AssertionResult MatricesNear(const Matrix4T& actual, const Matrix4T& expected,
                                               double tolerance = 1e-12)
{
    // The comparison is negated rather than written as > so that a NaN on either side fails
    // instead of passing.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
            return ::testing::AssertionFailure()
                << "element " << i << " (row " << i / 4 << ", column " << i % 4 << ") is " << actual[i]
                << ", expected " << expected[i];
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult VectorsNear(const Vec3& actual, const Vec3& expected, double tolerance = 1e-12)
{
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance
        && std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                         << "), expected (" << expected.x << ", " << expected.y << ", "
                                         << expected.z << ")";
}

// The translation is built straight from its 16 elements, with x, y and z at indices 3, 7 and 11,
// so tests need no call into Transforms.cpp.
inline Matrix4T Translation(double x, double y, double z)
{
    return Matrix4T({1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1});
}

} // namespace quanvel::math::testing
