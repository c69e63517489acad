#pragma once

#include "acoustics/beams/BeamConstraints.h"

namespace quanvel::acoustics {

// The spiral beam's extra view: the pentagon in which its bottom/front aim
// point must lie. Region points are stored as (x, height, 0).
class BeamConstraintsSpiral : public virtual BeamConstraints
{
public:
    virtual math::Vec3 getRegionOrigin() const = 0;
    virtual math::Vec3 getRegionFarUpper() const = 0;
    virtual math::Vec3 getRegionFarLower() const = 0;
    virtual math::Vec3 getRegionNearBottom() const = 0;
    virtual math::Vec3 getRegionNearUpper() const = 0;
    virtual math::Vec3 getRegionNearLower() const = 0;
    virtual bool containsPolar(double angle, double distance) const = 0;
    virtual bool contains(const math::Vec3& point) const = 0;
    // Moves the polar point to the nearest point of the region's boundary.
    virtual void snapToRegion(double& angle, double& distance) const = 0;
    // The five corners of the region for a top/rear throw.
    virtual void computeRegion(double topRearAngle, double topRearDistance, math::Vec3& nearLower,
                               math::Vec3& nearUpper, math::Vec3& farUpper, math::Vec3& farLower,
                               math::Vec3& nearBottom) = 0;
};

} // namespace quanvel::acoustics
