#pragma once

#include "acoustics/beams/BeamConstraintsImpl.h"

namespace quanvel::acoustics {

// Asymmetrical steer: steering only (spread stays 0), smoothing on by default.
// The top/rear aim line leaves from an edge offset below the top of the array
// that grows with the module count when smoothing is on.
class BeamConstraintsAsymImpl : public virtual BeamConstraintsImpl
{
public:
    BeamConstraintsAsymImpl();

    double getMaxTopRearAngle() const override;
    double getMinTopRearAngle() const override;
    double getMaxBottomFrontAngle() const override;
    double getMinBottomFrontAngle() const override;
    void computeSteeringAndSpread(double topRearAngle, double topRearDistance,
                                  double bottomFrontAngle, double bottomFrontDistance,
                                  double& steering, double& spread) const override;
    bool supportsSteering() const override { return true; }
    bool supportsSpreading() const override { return false; }
    bool supportsSmoothing() const override { return true; }
    // Keeps the bottom/front angle from rising above the top/rear angle.
    bool setTopRearAngle(double& angle) override;

protected:
    void updateThrowFromSteering() override;
    void updateSteeringFromThrow() override;

private:
    double edgeOffset() const;
};

} // namespace quanvel::acoustics
