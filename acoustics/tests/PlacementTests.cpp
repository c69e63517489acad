/*
 * Checks the transform built from a position and a roll, pitch and yaw, how Orientation keeps each
 * angle in range, and how Placement stores values, asks for validation and rebuilds its transform
 * and inverse. CountingPlacement sits between the tests and Placement. It counts every
 * setTransform that gets past the base class and answers validatePosition with a chosen value, so
 * each test can see whether a setter rebuilt the transform and what it returned. The last test
 * checks that Connection's copy constructor and assignment carry every field.
 */
#include "acoustics/core/Connection.h"
#include "acoustics/core/Placement.h"
#include "acoustics/core/PlacementTransform.h"
#include "src/math/Transforms.h"
#include "src/math/tests/MatrixTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace quanvel;
using namespace quanvel::acoustics;
using quanvel::math::testing::MatricesNear;
using quanvel::math::testing::Translation;
using quanvel::math::testing::VectorsNear;

namespace {

// The acos of -1 gives π to double precision without relying on a library constant.
const double kPi = std::acos(-1.0);

// Counts setTransform calls and answers a chosen validation, as an array does
// when it raises a code for every transform it is given.
class CountingPlacement : public Placement
{
public:
    // Tests set this back to 0 after their setup, so only the calls under test are counted.
    int transforms = 0;
    // When false, setPosition and setOrientation return false for a changed value but still store
    // it and rebuild the transform.
    bool accept = true;
    bool validatePosition(const math::Vec3&, const Orientation&) const override { return accept; }
    void setTransform(const math::Matrix4T& m) override
    {
        // The base call runs first: if it throws on a singular matrix, the count does not rise.
        Placement::setTransform(m);
        ++transforms;
    }
};

TEST(PlacementTransform, KnownCompositions)
{
    EXPECT_TRUE(MatricesNear(math::MakePlacementTransform({1, 2, 3}, Orientation()), Translation(1, 2, 3), 0.0));

    // A pitch of π/2 turns the x axis onto -z.
    const math::Matrix4T pitched = math::MakePlacementTransform({}, Orientation(0, kPi / 2, 0));
    EXPECT_TRUE(VectorsNear(math::TransformPoint(pitched, {1, 0, 0}), {0, 0, -1}, 1e-15));

    // The expected matrix applies RotateY for the pitch, then RotateZ for the yaw, then the
    // translation, in that order of calls.
    math::Matrix4T expected;
    math::RotateY(expected, 0.1);
    math::RotateZ(expected, 0.5);
    math::Translate(expected, 1, 2, 3);
    EXPECT_TRUE(MatricesNear(math::MakePlacementTransform({1, 2, 3}, Orientation(0, 0.1, 0.5)), expected, 1e-15));

    // Roll is applied last: a pitched-and-yawed x axis is then turned about x.
    const math::Matrix4T full = math::MakePlacementTransform({}, Orientation(kPi / 2, 0, kPi / 2));
    // x: yaw turns it to (0, 1, 0), roll then to (0, 0, 1).
    EXPECT_TRUE(VectorsNear(math::TransformPoint(full, {1, 0, 0}), {0, 0, 1}, 1e-15));
}

// The ranges are ±π for roll and yaw and ±π/2 for pitch, and the limits themselves count as in
// range. For example, a pitch of 1.6 lies just above π/2 ≈ 1.5708, so it is clamped.
TEST(Orientation, ValidateClampsEachAngleToItsRange)
{
    struct Case
    {
        double roll, pitch, yaw;
        bool inRange;
        double clampedRoll, clampedPitch, clampedYaw;
    };
    const Case cases[] = {
        {4, 2, -4, false, kPi, kPi / 2, -kPi},
        {0.5, -1.5, 3, true, 0.5, -1.5, 3},
        {-4, -2, 4, false, -kPi, -kPi / 2, kPi},
        {kPi, kPi / 2, -kPi, true, kPi, kPi / 2, -kPi}, // limits are inside
        {0, 1.6, 0, false, 0, kPi / 2, 0},
    };
    for (const auto& c : cases) {
        Orientation unclamped;
        unclamped.roll = c.roll;
        unclamped.pitch = c.pitch;
        unclamped.yaw = c.yaw;
        Orientation clamped = unclamped;
        // validate(false) only reports whether every angle is in range and leaves the values as
        // given.
        EXPECT_EQ(unclamped.validate(false), c.inRange);
        EXPECT_EQ(unclamped.roll, c.roll);
        EXPECT_EQ(unclamped.pitch, c.pitch);
        EXPECT_EQ(unclamped.yaw, c.yaw);

        // validate(true) clamps in place and still returns whether the angles were in range before
        // clamping.
        EXPECT_EQ(clamped.validate(true), c.inRange);
        EXPECT_EQ(clamped.roll, c.clampedRoll);
        EXPECT_EQ(clamped.pitch, c.clampedPitch);
        EXPECT_EQ(clamped.yaw, c.clampedYaw);

        // The three-angle constructor clamps in the same way.
        const Orientation built(c.roll, c.pitch, c.yaw);
        EXPECT_EQ(built.roll, c.clampedRoll);
        EXPECT_EQ(built.pitch, c.clampedPitch);
        EXPECT_EQ(built.yaw, c.clampedYaw);
    }
}

TEST(Placement, StartsAtTheIdentity)
{
    const Placement p;
    EXPECT_TRUE(math::Vec3::IsZero(p.getPosition()));
    EXPECT_TRUE(MatricesNear(p.getTransform(), math::Matrix4T(), 0.0));
    EXPECT_TRUE(MatricesNear(p.getInverseTransform(), math::Matrix4T(), 0.0));
}

TEST(Placement, SetPositionBuildsTransformAndInverse)
{
    CountingPlacement p;
    p.setOrientation(Orientation(0, 0, kPi / 2));
    // The count is reset after setOrientation, so the 1 below counts only setPosition.
    p.transforms = 0;
    EXPECT_TRUE(p.setPosition({1, 2, 3}));
    EXPECT_EQ(p.transforms, 1);
    const math::Matrix4T expected = math::MakePlacementTransform({1, 2, 3}, Orientation(0, 0, kPi / 2));
    EXPECT_TRUE(MatricesNear(p.getTransform(), expected, 0.0));
    // The stored inverse times the transform gives the identity within the default tolerance.
    EXPECT_TRUE(MatricesNear(math::Multiply(p.getTransform(), p.getInverseTransform()), math::Matrix4T()));
    const math::Vec3 stored = p.getPosition();
    EXPECT_TRUE(math::Vec3::Equals(stored, {1, 2, 3}));
}

// Moves of 2e-15 and 1e-17 count as unchanged and 1e-9 does not, so the comparison tolerance lies
// between them.
TEST(Placement, UnchangedValuesWithinToleranceDoNotSetTheTransform)
{
    CountingPlacement p;
    ASSERT_TRUE(p.setPosition({1, 2, 3}));
    ASSERT_TRUE(p.setOrientation(Orientation(0.1, 0.2, 0.3)));
    p.transforms = 0;
    p.accept = false; // an unchanged value answers true without asking

    EXPECT_TRUE(p.setPosition({1 + 2e-15, 2, 3}));
    EXPECT_TRUE(p.setOrientation(Orientation(0.1, 0.2, 0.3 + 1e-17)));
    EXPECT_EQ(p.transforms, 0);

    // A real change asks the validator, returns its false answer and still rebuilds the transform
    // once.
    EXPECT_FALSE(p.setPosition({1 + 1e-9, 2, 3}));
    EXPECT_EQ(p.transforms, 1);
}

TEST(Placement, RejectedValuesAreStoredAnyway)
{
    CountingPlacement p;
    p.accept = false;
    EXPECT_FALSE(p.setPosition({4, 5, 6}));
    EXPECT_TRUE(math::Vec3::Equals(p.getPosition(), {4, 5, 6}));

    Orientation outOfRange;
    outOfRange.roll = 4; // stored as given, no range check
    EXPECT_FALSE(p.setOrientation(outOfRange));
    EXPECT_EQ(p.getOrientation().roll, 4);
    // One rebuild for each setter, even though both were rejected.
    EXPECT_EQ(p.transforms, 2);
    EXPECT_TRUE(MatricesNear(p.getTransform(), math::MakePlacementTransform({4, 5, 6}, outOfRange), 0.0));
}

TEST(Placement, SingularTransformThrowsAndKeepsTheOldOne)
{
    Placement p;
    p.setPosition({1, 0, 0});
    const math::Matrix4T before = p.getTransform();
    math::Matrix4T singular;
    // Zeroing one diagonal entry of the identity makes the matrix singular.
    singular(0, 0) = 0.0;
    EXPECT_THROW(p.setTransform(singular), std::domain_error);
    EXPECT_TRUE(MatricesNear(p.getTransform(), before, 0.0));
    // The inverse is still the one for position (1, 0, 0), so a failed setTransform changes
    // neither matrix.
    EXPECT_TRUE(MatricesNear(p.getInverseTransform(), Translation(-1, 0, 0), 0.0));
}

TEST(Placement, CopyTakesTheStateAndAFreshLock)
{
    Placement source;
    source.setPosition({1, 2, 3});
    source.setOrientation(Orientation(0.1, 0.2, 0.3));
    const Placement copy(source);
    // The copy gets its own lock object rather than sharing the source's.
    EXPECT_NE(&copy.getPlacementLock(), &source.getPlacementLock());
    EXPECT_TRUE(math::Vec3::Equals(copy.getPosition(), {1, 2, 3}));
    EXPECT_EQ(copy.getOrientation().yaw, 0.3);
    EXPECT_TRUE(MatricesNear(copy.getTransform(), source.getTransform(), 0.0));
    EXPECT_TRUE(MatricesNear(copy.getInverseTransform(), source.getInverseTransform(), 0.0));
}

TEST(Connection, CopiesAllFields)
{
    Connection c;
    // A new Connection has flags 1 and side 0.
    EXPECT_EQ(c.flags, 1);
    EXPECT_EQ(c.side, 0);
    c.name = "Pyxo10";
    c.side = Connection::Below;
    c.flags = 7;
    c.transform = Translation(0, 0, -0.5);
    Connection copy(c);
    Connection assigned;
    assigned = c;
    for (const Connection* x : {&copy, &assigned}) {
        EXPECT_EQ(x->name, "Pyxo10");
        // Connection::Below has the value 2.
        EXPECT_EQ(x->side, 2);
        EXPECT_EQ(x->flags, 7);
        EXPECT_TRUE(MatricesNear(x->transform, c.transform, 0.0));
    }
}

} // namespace
