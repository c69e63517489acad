/*
 * Provides small quaternion helpers (scaling, norm, inverse, normalisation, product) that feed
 * ApplyRotationDelta. That function turns the old and new Euler angles into quaternions, takes the
 * rotation carrying one to the other, and right-multiplies m by its matrix. RotationOf and
 * EulerToQuaternion are also available on their own.
 */
#include "src/math/RotationDelta.h"

#include <cmath>

namespace quanvel::math {

namespace {

Quaternion Scaled(const Quaternion& q, double s)
{
    return {q.w * s, q.x * s, q.y * s, q.z * s};
}

double SquaredNorm(const Quaternion& q)
{
    return q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
}

Quaternion Inverted(const Quaternion& q)
{
    const double n = SquaredNorm(q);
    // A zero quaternion returns zero rather than dividing by zero.
    if (n == 0.0)
        return {0, 0, 0, 0};
    // The inverse is the conjugate divided by the squared norm; for a unit quaternion it is just
    // the conjugate.
    return Scaled({q.w, -q.x, -q.y, -q.z}, 1.0 / n);
}

Quaternion Normalised(const Quaternion& q)
{
    const double n = std::sqrt(SquaredNorm(q));
    if (n == 0.0)
        return {0, 0, 0, 0};
    return Scaled(q, 1.0 / n);
}

Quaternion Product(const Quaternion& a, const Quaternion& b)
{
    // Hamilton product a * b; the order matters, since swapping a and b reverses the sign of the
    // cross terms.
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

} // namespace

Matrix4T RotationOf(const Quaternion& q)
{
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    // This formula assumes a unit quaternion; a non-unit q also scales and skews the result.
    return Matrix4T({1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y), 0, //
                     2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x), 0, //
                     2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y), 0, //
                     0, 0, 0, 1});
}

Quaternion EulerToQuaternion(double roll, double pitch, double yaw)
{
    const double cr = std::cos(roll / 2), sr = std::sin(roll / 2);
    const double cp = std::cos(pitch / 2), sp = std::sin(pitch / 2);
    const double cy = std::cos(yaw / 2), sy = std::sin(yaw / 2);
    // Built from half angles, because a quaternion rotates by twice the angle of its components.
    return {cr * cp * cy + sr * sp * sy, sr * cp * cy - cr * sp * sy, cr * sp * cy + sr * cp * sy,
            cr * cp * sy - sr * sp * cy};
}

Matrix4T ApplyRotationDelta(double& roll, double& pitch, double& yaw, double newRoll, double newPitch,
                            double newYaw, const Matrix4T& m)
{
    const Quaternion q0 = EulerToQuaternion(roll, pitch, yaw);
    // The references are overwritten only after q0 is built from the old angles, because q1 reads
    // them again.
    roll = newRoll;
    pitch = newPitch;
    yaw = newYaw;
    const Quaternion q1 = EulerToQuaternion(roll, pitch, yaw);
    // q0 inverse times q1 gives R0 * R = R1; normalising removes rounding drift before the matrix
    // is built.
    const Quaternion delta = Normalised(Product(Inverted(q0), q1));
    // Multiplying on the right applies R in m's own frame, leaving m's translation column
    // unchanged.
    return Multiply(m, RotationOf(delta));
}

} // namespace quanvel::math
