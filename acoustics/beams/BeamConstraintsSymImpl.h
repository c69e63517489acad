#pragma once

#include "acoustics/beams/BeamConstraintsImpl.h"

namespace quanvel::acoustics {

// Symmetrical spread steer: steering and spread both edited; the top/rear aim
// line leaves from half a module below the top of the array.
class BeamConstraintsSymImpl : public virtual BeamConstraintsImpl
{
public:
    BeamConstraintsSymImpl() = default;

    double getMaxTopRearAngle() const override;
    double getMinTopRearAngle() const override;
    double getMaxBottomFrontAngle() const override;
    double getMinBottomFrontAngle() const override;
    void computeSteeringAndSpread(double topRearAngle, double topRearDistance,
                                  double bottomFrontAngle, double bottomFrontDistance,
                                  double& steering, double& spread) const override;
    bool supportsSteering() const override { return true; }
    bool supportsSpreading() const override { return true; }
    bool supportsSmoothing() const override { return true; }

protected:
    void updateThrowFromSteering() override;
    void updateSteeringFromThrow() override;
};

} // namespace quanvel::acoustics
