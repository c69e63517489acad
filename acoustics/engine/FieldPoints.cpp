/*
 * Guards every member of a field-point set with the set's own recursive lock. Assignment and
 * comparison lock both sets through ScopedLockPair, while the copy constructor locks only the
 * source, as the new set is not yet shared. The change time is set from the steady clock only at
 * default construction; otherwise it is copied.
 */
#include "acoustics/engine/FieldPoints.h"

#include "acoustics/core/ScopedLockPair.h"
#include "src/math/SteadyClock.h"
#include "src/math/Vector3T.h"

#include <stdexcept>
#include <utility>

namespace quanvel::acoustics
{

namespace
{
using Guard = std::lock_guard<std::recursive_timed_mutex>;

bool samePoint(const FieldPoint& a, const FieldPoint& b)
{
    // Identifiers must match exactly; positions go through Vec3::Equals and its tolerance.
    return a.id == b.id && math::Vec3::Equals({ a.x, a.y, a.z }, { b.x, b.y, b.z });
}
} // namespace

FieldPoints::FieldPoints() { SteadyClockMs(changeTime_); }

FieldPoints::FieldPoints(const FieldPoints& other)
{
    // Only the source is locked: no other thread can reach this set yet.
    Guard guard(other.lock_);
    changeTime_ = other.changeTime_;
    points_ = other.points_;
    arrayFilter_ = other.arrayFilter_;
}

FieldPoints& FieldPoints::operator=(const FieldPoints& other)
{
    if (this == &other)
        return *this;
    ScopedLockPair locks(lock_, other.lock_);
    changeTime_ = other.changeTime_;
    points_ = other.points_;
    arrayFilter_ = other.arrayFilter_;
    return *this;
}

bool FieldPoints::operator==(const FieldPoints& other) const
{
    if (this == &other)
        return true;
    ScopedLockPair locks(lock_, other.lock_);
    // Filter and size are compared first, so unequal sets usually fail before any point is
    // visited.
    if (arrayFilter_ != other.arrayFilter_ || points_.size() != other.points_.size())
        return false;
    for (std::size_t i = 0; i < points_.size(); ++i)
        if (!samePoint(points_[i], other.points_[i]))
            return false;
    return true;
}

std::int64_t FieldPoints::getChangeTime() const
{
    Guard guard(lock_);
    return changeTime_;
}

std::vector<FieldPoint> FieldPoints::getPoints() const
{
    Guard guard(lock_);
    return points_;
}

void FieldPoints::setPoints(std::vector<FieldPoint> points)
{
    Guard guard(lock_);
    points_ = std::move(points);
}

void FieldPoints::addPoint(const FieldPoint& point)
{
    Guard guard(lock_);
    points_.push_back(point);
}

FieldPoint FieldPoints::getPoint(std::size_t index) const
{
    Guard guard(lock_);
    return points_.at(index);
}

std::size_t FieldPoints::size() const
{
    Guard guard(lock_);
    return points_.size();
}

bool FieldPoints::empty() const
{
    Guard guard(lock_);
    return points_.empty();
}

std::uint64_t FieldPoints::getArrayFilter() const
{
    Guard guard(lock_);
    return arrayFilter_;
}

void FieldPoints::setArrayFilter(std::uint64_t arrayId)
{
    Guard guard(lock_);
    arrayFilter_ = arrayId;
}

} // namespace quanvel::acoustics
