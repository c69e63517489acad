#pragma once

#include "acoustics/core/Orientation.h"
#include "src/math/Matrix4T.h"

#include <mutex>

namespace quanvel::acoustics {

// Where a physical object sits in its parent's frame and how it is turned,
// with the resulting transform (local -> parent) and its inverse.
class Placement
{
public:
    Placement() = default;
    // A fresh lock; the state is copied under the source's lock.
    Placement(const Placement& other);
    Placement& operator=(const Placement&) = delete;
    virtual ~Placement() = default;

    // Acceptance hook asked before a new position or orientation is stored
    // (it is stored whatever the answer); the base accepts everything.
    virtual bool validatePosition(const math::Vec3& position, const Orientation& orientation) const;
    // Stores the transform and its inverse. Callers hold the placement lock.
    // A singular matrix throws std::domain_error and changes nothing.
    virtual void setTransform(const math::Matrix4T& transform);

    math::Vec3 getPosition() const;
    Orientation getOrientation() const;
    math::Matrix4T getTransform() const;
    math::Matrix4T getInverseTransform() const;

    // A position (or orientation) equal to the stored one within the float
    // tolerance answers true and changes nothing. Otherwise it is stored, the
    // transform rebuilt and set through setTransform, and the answer is that of
    // validatePosition.
    bool setPosition(const math::Vec3& position);
    bool setOrientation(const Orientation& orientation);

    std::recursive_timed_mutex& getPlacementLock() const { return mutex_; }

private:
    using Guard = std::lock_guard<std::recursive_timed_mutex>;

    mutable std::recursive_timed_mutex mutex_;
    math::Vec3 position_;
    Orientation orientation_;
    math::Matrix4T transform_;
    math::Matrix4T inverse_;
};

} // namespace quanvel::acoustics
