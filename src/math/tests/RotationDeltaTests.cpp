/*
 * Checks EulerToQuaternion on single-axis angles and ApplyRotationDelta on posed matrices.
 * ApplyRotationDelta must replace the rotation part with the one given by the new roll, pitch and
 * yaw, keep the translation, and write the new angles back into its angle arguments.
 */
#include "src/math/RotationDelta.h"
#include "src/math/Transforms.h"
#include "src/math/tests/Angles.h"
#include "src/math/tests/MatrixTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quanvel::math;
using quanvel::test::kPi;
using quanvel::math::testing::MatricesNear;

namespace {


// Rz(yaw) * Ry(pitch) * Rx(roll), then moved to (x, y, z).
Matrix4T Pose(double roll, double pitch, double yaw, double x, double y, double z)
{
    // Each call left-multiplies, so the result is T * Rz(yaw) * Ry(pitch) * Rx(roll), with roll
    // acting first on a point.
    Matrix4T m;
    RotateX(m, roll);
    RotateY(m, pitch);
    RotateZ(m, yaw);
    return Translate(m, x, y, z);
}

TEST(RotationDelta, EulerToQuaternionOfSingleAxes)
{
    const double a = 0.8;
    const Quaternion roll = EulerToQuaternion(a, 0, 0);
    const Quaternion pitch = EulerToQuaternion(0, a, 0);
    const Quaternion yaw = EulerToQuaternion(0, 0, a);
    // A rotation by a about one axis has w = cos(a/2) and sin(a/2) in that axis's component; the
    // other two components stay zero.
    const double c = std::cos(a / 2), s = std::sin(a / 2);
    EXPECT_NEAR(roll.w, c, 1e-15);
    EXPECT_NEAR(roll.x, s, 1e-15);
    EXPECT_NEAR(pitch.y, s, 1e-15);
    EXPECT_NEAR(yaw.z, s, 1e-15);
    EXPECT_NEAR(yaw.x, 0, 1e-15);
    EXPECT_NEAR(yaw.y, 0, 1e-15);
}

TEST(RotationDelta, SameAnglesKeepTheMatrix)
{
    const Matrix4T m = Pose(0.3, -0.2, 1.1, 4, 5, 6);
    double roll = 0.3, pitch = -0.2, yaw = 1.1;
    // When the new angles equal the current ones, the matrix must come back unchanged to within
    // 1e-14.
    EXPECT_TRUE(MatricesNear(ApplyRotationDelta(roll, pitch, yaw, 0.3, -0.2, 1.1, m), m, 1e-14));
}

TEST(RotationDelta, IdentityTurnedToAQuarterYaw)
{
    double roll = 0, pitch = 0, yaw = 0;
    const Matrix4T r = ApplyRotationDelta(roll, pitch, yaw, 0, 0, kPi / 2, Matrix4T());
    Matrix4T expected;
    RotateZ(expected, kPi / 2);
    EXPECT_TRUE(MatricesNear(r, expected, 1e-15));
    // The angle arguments are references and receive exactly the new angles.
    EXPECT_EQ(yaw, kPi / 2);
    EXPECT_EQ(roll, 0.0);
    EXPECT_EQ(pitch, 0.0);
}

TEST(RotationDelta, ReplacesTheRotationAndKeepsTheTranslation)
{
    struct Case
    {
        double roll, pitch, yaw, newRoll, newPitch, newYaw;
    };
    const Case cases[] = {
        {0, 0.1, 0.5, 0, 0.4, -0.5},
        {0.2, -0.3, 2.0, -0.1, 0.3, -2.5},
        {0, 0, 0, 0.5, 0.5, 0.5},
    };
    for (const auto& c : cases) {
        double roll = c.roll, pitch = c.pitch, yaw = c.yaw;
        // The input pose and the expected pose share the translation (1, -2, 3) and differ only in
        // their angles.
        const Matrix4T r = ApplyRotationDelta(roll, pitch, yaw, c.newRoll, c.newPitch, c.newYaw,
                                              Pose(c.roll, c.pitch, c.yaw, 1, -2, 3));
        EXPECT_TRUE(MatricesNear(r, Pose(c.newRoll, c.newPitch, c.newYaw, 1, -2, 3), 1e-14));
        EXPECT_EQ(roll, c.newRoll);
        EXPECT_EQ(pitch, c.newPitch);
        EXPECT_EQ(yaw, c.newYaw);
    }
}

} // namespace
