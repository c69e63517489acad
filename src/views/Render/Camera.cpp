/*
 * Builds a camera's view matrix from a position and a unit quaternion orientation, and sets both
 * from an eye, target and up vector. LookAt turns an orthonormal basis into a quaternion and
 * recomputes the matrix at once, while setPosition only marks the camera dirty so that ViewMatrix
 * recomputes when asked. Forward, Right and Up rotate the camera's -z, x and y axes into world
 * space by the orientation.
 */
#include "src/views/Render/Camera.h"

#include "src/math/Transforms.h"
#include "src/views/Render/Normalized.h"

#include <cmath>

namespace quanvel::view {

using math::Vec3;

Camera::Camera()
{
    UpdateMatrix();
}

void Camera::UpdateMatrix()
{
    // The conjugate of a unit quaternion is its inverse, so r turns world axes into camera axes;
    // normalizing first trims drift in the stored orientation.
    const Quaternion q = m_orientation.conjugate().normalized();
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    // Quaternion-to-rotation expansion in the upper-left 3x3 block; for the identity quaternion
    // w=1, x=y=z=0 every off-diagonal term is 0 and the diagonal is 1.
    const math::Mat4 r({1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * z * w, 2 * x * z + 2 * y * w, 0, //
                        2 * x * y + 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * x * w, 0, //
                        2 * x * z - 2 * y * w, 2 * y * z + 2 * x * w, 1 - 2 * x * x - 2 * y * y, 0, //
                        0, 0, 0, 1});
    // Moving by -position before rotating puts the eye at the origin: with the default position
    // (0,0,1) and identity orientation, the world point (0,0,1) lands on (0,0,0).
    m_viewMatrix = math::Multiply(r, math::MakeTranslation(-m_position.x, -m_position.y, -m_position.z));
}

const math::Mat4& Camera::ViewMatrix()
{
    if (m_dirty)
        UpdateMatrix();
    return m_viewMatrix;
}

void Camera::LookAt(const Vec3& eye, const Vec3& target, const Vec3& up)
{
    m_dirty = true;
    m_position = eye;
    // zAxis points from the target back to the eye, because the camera looks along its -z.
    const Vec3 zAxis = Normalized(eye - target);
    const Vec3 xAxis = Normalized(up.cross(zAxis));
    const Vec3 yAxis = Normalized(zAxis.cross(xAxis));
    // Rotation matrix with columns x, y, z to quaternion, branching on the
    // largest diagonal term for stability.
    const double m00 = xAxis.x, m01 = yAxis.x, m02 = zAxis.x;
    const double m10 = xAxis.y, m11 = yAxis.y, m12 = zAxis.y;
    const double m20 = xAxis.z, m21 = yAxis.z, m22 = zAxis.z;
    const double trace = m00 + m11 + m22;
    Quaternion q;
    // Example: eye (0,0,5), target at the origin and up (0,1,0) give axes equal to the world axes,
    // so trace is 3, s = 0.5/2 = 0.25 and q = (1,0,0,0), the identity.
    if (trace > 0) {
        const double s = 0.5 / std::sqrt(trace + 1.0);
        q = {0.25 / s, (m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s};
    } else if (m00 > m11 && m00 > m22) {
        const double s = 2.0 * std::sqrt(1.0 + m00 - m11 - m22);
        q = {(m21 - m12) / s, 0.25 * s, (m01 + m10) / s, (m02 + m20) / s};
    } else if (m11 > m22) {
        const double s = 2.0 * std::sqrt(1.0 + m11 - m00 - m22);
        q = {(m02 - m20) / s, (m01 + m10) / s, 0.25 * s, (m12 + m21) / s};
    } else {
        const double s = 2.0 * std::sqrt(1.0 + m22 - m00 - m11);
        q = {(m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, 0.25 * s};
    }
    m_orientation = q.normalized();
    UpdateMatrix();
}

void Camera::LookAtFromDirection(const Vec3& direction, const Vec3& target, const Vec3& up, double distance)
{
    // The direction is normalized, so only its heading counts: direction (0,0,2) with distance 10
    // puts the eye at target + (0,0,10).
    LookAt(target + Normalized(direction) * distance, target, up);
}

Vec3 Camera::Forward() const
{
    // The camera's local -z is its viewing axis, so forward is that axis turned into world space.
    return m_orientation.rotate({0, 0, -1});
}

Vec3 Camera::Right() const
{
    return m_orientation.rotate({1, 0, 0});
}

Vec3 Camera::Up() const
{
    return m_orientation.rotate({0, 1, 0});
}

} // namespace quanvel::view
