/*
 * Keeps an object's position and orientation under one recursive lock, together with the transform
 * built from them and its inverse. The setters refuse non-finite input and return early when
 * nothing changes. Otherwise they consult validatePosition, store the value, and rebuild the
 * transform through setTransform.
 */
#include "acoustics/core/Placement.h"

#include "acoustics/core/PlacementTransform.h"
#include "src/math/FloatCompare.h"

#include <cmath>

namespace quanvel::acoustics {

Placement::Placement(const Placement& other)
{
    // Only the source is locked, because the new object's fresh lock is not yet visible to any
    // other thread.
    Guard lock(other.mutex_);
    position_ = other.position_;
    orientation_ = other.orientation_;
    transform_ = other.transform_;
    inverse_ = other.inverse_;
}

// The base ignores both arguments and accepts every position.
bool Placement::validatePosition(const math::Vec3&, const Orientation&) const
{
    return true;
}

void Placement::setTransform(const math::Matrix4T& transform)
{
    // Because the lock is recursive, setPosition and setOrientation can call this while they
    // already hold it.
    Guard lock(mutex_);
    // Invert first, so that a singular matrix leaves the placement as it was.
    const math::Matrix4T inverse = math::Inverse(transform);
    transform_ = transform;
    inverse_ = inverse;
}

math::Vec3 Placement::getPosition() const
{
    Guard lock(mutex_);
    return position_;
}

Orientation Placement::getOrientation() const
{
    Guard lock(mutex_);
    return orientation_;
}

math::Matrix4T Placement::getTransform() const
{
    Guard lock(mutex_);
    return transform_;
}

math::Matrix4T Placement::getInverseTransform() const
{
    Guard lock(mutex_);
    return inverse_;
}

bool Placement::setPosition(const math::Vec3& position)
{
    Guard lock(mutex_);
    // A non-finite coordinate would poison the transform and every distance
    // measured from it: refused, the placement stays.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return false;
    // An unchanged position answers true without rebuilding the transform or asking the hook.
    if (math::Vec3::Equals(position_, position))
        return true;
    // The hook sees the new position with the current orientation, before anything is stored. Its
    // answer is returned but does not stop the store.
    const bool accepted = validatePosition(position, orientation_);
    position_ = position;
    // setTransform is virtual, so an override in a derived placement runs here, still under the
    // placement lock.
    setTransform(math::MakePlacementTransform(position_, orientation_));
    return accepted;
}

bool Placement::setOrientation(const Orientation& orientation)
{
    Guard lock(mutex_);
    if (!std::isfinite(orientation.roll) || !std::isfinite(orientation.pitch) || !std::isfinite(orientation.yaw))
        return false;
    // Each angle is compared within the float tolerance, so a tiny change counts as no change.
    if (math::AlmostEqual(orientation_.roll, orientation.roll)
        && math::AlmostEqual(orientation_.pitch, orientation.pitch)
        && math::AlmostEqual(orientation_.yaw, orientation.yaw))
        return true;
    const bool accepted = validatePosition(position_, orientation);
    orientation_ = orientation;
    setTransform(math::MakePlacementTransform(position_, orientation_));
    return accepted;
}

} // namespace quanvel::acoustics
