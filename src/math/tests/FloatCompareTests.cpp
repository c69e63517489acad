/*
 * Checks the tolerance rules of FloatCompare.h and the Vec3 tests built on them. These cover
 * relative closeness, the near-zero band, NaN and infinities, and whole vectors.
 */
#include "src/math/FloatCompare.h"
#include "src/math/Vector3T.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quanvel::math;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Two operands and whether AlmostEqual should call them equal.
struct PairCase
{
    double a;
    double b;
    bool equal;
};

TEST(FloatCompare, AlmostEqualFollowsTheRelativeAndNearZeroRules)
{
    const PairCase cases[] = {
        {0.0, 1e-16, true},          // both below the near-zero bound
        {1.0, 1.0 + 4e-15, true},    // within 25 ulps of 1
        {1.0, 1.0 + 1e-14, false},   // beyond 25 ulps of 1
        {1e6, 1e6 + 4e-9, true},     // relative, not absolute
        {1e6, 1e6 + 1e-8, false},
        {-1.0, -1.0 - 4e-15, true},
        {5e-15, -5e-15, true},       // opposite signs, both nearly zero
        {1e-14, -1e-14, false},
        {kNaN, kNaN, false},
        {kNaN, 0.0, false},
        {0.0, kNaN, false},
        {kInf, 5.0, false},          // an infinity is not near every number
        {kInf, 1e308, false},
        {-kInf, -5.0, false},
        {kInf, -kInf, false},
        {kInf, kInf, true},
        {-kInf, -kInf, true},
    };
    // Each pair is tried in both orders, so any asymmetry in the comparison shows up as a failure.
    for (const auto& c : cases) {
        EXPECT_EQ(AlmostEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(AlmostEqual(c.b, c.a), c.equal) << "symmetric: " << c.b << " vs " << c.a;
    }
}

TEST(FloatCompare, IsNearlyZeroBound)
{
    EXPECT_TRUE(IsNearlyZero(5e-15, 25));
    EXPECT_TRUE(IsNearlyZero(-5e-15, 25));
    EXPECT_FALSE(IsNearlyZero(6e-15, 25));
    // The band is strict: the value exactly at the bound for factor 25 is not nearly zero, while
    // 5e-15 just below it is.
    EXPECT_FALSE(IsNearlyZero(5.551115123125783e-15, 25)); // the bound itself is excluded
    EXPECT_FALSE(IsNearlyZero(kNaN, 25));
    // The band scales with the factor: 2e-15 passes at factor 10 but 3e-15 does not, although both
    // pass at factor 25.
    EXPECT_TRUE(IsNearlyZero(2e-15, 10));
    EXPECT_FALSE(IsNearlyZero(3e-15, 10));
}

TEST(FloatCompare, VectorEqualityAndZeroTestEveryComponent)
{
    EXPECT_TRUE(Vec3::Equals({1, 2, 3}, {1 + 4e-15, 2, 3}));
    EXPECT_FALSE(Vec3::Equals({1, 2, 3}, {1, 2, 3 + 1e-13}));
    EXPECT_FALSE(Vec3::Equals({1, 2, 3}, {1, 2.0001, 3}));
    // NaN never compares equal, even with itself, so the vector test fails too.
    EXPECT_FALSE(Vec3::Equals({kNaN, 0, 0}, {kNaN, 0, 0}));

    EXPECT_TRUE(Vec3::IsZero({0, 5e-15, -5e-15}));
    EXPECT_FALSE(Vec3::IsZero({0, 0, 6e-15}));
    EXPECT_FALSE(Vec3::IsZero({1e-3, 0, 0}));
    EXPECT_TRUE(Vec3::IsZero(Vec3()));
}

} // namespace
