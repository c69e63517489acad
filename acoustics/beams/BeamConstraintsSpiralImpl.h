#pragma once

#include "acoustics/beams/BeamConstraintsImpl.h"
#include "acoustics/beams/BeamConstraintsSpiral.h"

namespace quanvel::acoustics {

// Asymmetrical spiral: neither steering nor spread; the beam is given by its
// throw alone, and the bottom/front aim point is kept inside a region that
// follows from the top/rear throw.
class BeamConstraintsSpiralImpl : public virtual BeamConstraintsSpiral,
                                  public virtual BeamConstraintsImpl
{
public:
    BeamConstraintsSpiralImpl() = default;

    double getMaxTopRearAngle() const override;
    double getMinTopRearAngle() const override;
    double getMaxBottomFrontAngle() const override;
    double getMinBottomFrontAngle() const override;
    bool supportsSteering() const override { return false; }
    bool supportsSpreading() const override { return false; }
    bool supportsSmoothing() const override { return false; }

    bool setModuleCount(unsigned count) override;
    bool applyBottomFront(double& angle, double& distance, double& steering,
                          double& spread) override;
    bool setBottomFront(double& angle, double& distance) override;
    bool applyBottomFrontAngle(double& angle, double& steering, double& spread) override;
    bool setBottomFrontAngle(double& angle) override;
    bool setBottomFrontDistance(double distance) override;

    math::Vec3 getRegionOrigin() const override;
    math::Vec3 getRegionFarUpper() const override;
    math::Vec3 getRegionFarLower() const override;
    math::Vec3 getRegionNearBottom() const override;
    math::Vec3 getRegionNearUpper() const override;
    math::Vec3 getRegionNearLower() const override;
    bool containsPolar(double angle, double distance) const override;
    bool contains(const math::Vec3& point) const override;
    void snapToRegion(double& angle, double& distance) const override;
    void computeRegion(double topRearAngle, double topRearDistance, math::Vec3& nearLower,
                       math::Vec3& nearUpper, math::Vec3& farUpper, math::Vec3& farLower,
                       math::Vec3& nearBottom) override;

protected:
    void updateSteeringFromThrow() override;

private:
    // Snaps a point outside the region onto its boundary; false when it had to.
    bool keepInRegion(double& angle, double& distance) const;

    math::Vec3 m_origin;     // P0
    math::Vec3 m_farUpper;   // P1
    math::Vec3 m_farLower;   // P2
    math::Vec3 m_nearBottom; // P3
    math::Vec3 m_nearUpper;  // P4
    math::Vec3 m_nearLower;  // P5
};

} // namespace quanvel::acoustics
