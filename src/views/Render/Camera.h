#pragma once

#include "src/math/Matrix4T.h"
#include "src/math/Vector3T.h"
#include "src/views/Render/Quaternion.h"

#include <QObject>

namespace quanvel::view {

// The eye of a view: a position and an orientation that turns camera axes
// into world axes. The camera looks along its -z.
class Camera : public QObject
{
    Q_OBJECT

public:
    Camera();

    // viewMatrix = rotation by the conjugate orientation * translation by -position.
    void UpdateMatrix();
    // Recomputes while dirty.
    const math::Mat4& ViewMatrix();
    void LookAt(const math::Vec3& eye, const math::Vec3& target, const math::Vec3& up);
    void LookAtFromDirection(const math::Vec3& direction, const math::Vec3& target, const math::Vec3& up,
                             double distance);

    math::Vec3 Forward() const;
    math::Vec3 Right() const;
    math::Vec3 Up() const;

    bool isDirty() const { return m_dirty; }
    void setDirty(bool d) { m_dirty = d; }
    const math::Vec3& position() const { return m_position; }
    void setPosition(const math::Vec3& p)
    {
        m_position = p;
        m_dirty = true;
    }
    const Quaternion& orientation() const { return m_orientation; }

private:
    bool m_dirty = false;
    math::Vec3 m_position{0, 0, 1};
    Quaternion m_orientation;
    math::Mat4 m_viewMatrix;
};

} // namespace quanvel::view
