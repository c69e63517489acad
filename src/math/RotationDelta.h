#pragma once

#include "src/math/Matrix4T.h"

namespace quanvel::math {

struct Quaternion
{
    double w = 1.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// The rotation Rz(yaw) * Ry(pitch) * Rx(roll) as a unit quaternion.
Quaternion EulerToQuaternion(double roll, double pitch, double yaw);

// The rotation matrix of a unit quaternion, without translation.
Matrix4T RotationOf(const Quaternion& q);

// m * R, where R turns the rotation of the old angles (roll, pitch, yaw) into
// that of the new ones; the referenced angles are overwritten with the new
// angles. When m's rotation is that of the old angles the result has the
// rotation of the new angles and keeps m's translation.
Matrix4T ApplyRotationDelta(double& roll, double& pitch, double& yaw, double newRoll, double newPitch,
                            double newYaw, const Matrix4T& m);

} // namespace quanvel::math
