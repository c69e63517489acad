#pragma once

#include "src/math/Vector3T.h"

namespace quanvel::acoustics {

// The parameters that shape one beam, kept inside the limits of its beam
// algorithm, in two equivalent descriptions: steering and spread angles, or a
// top/rear and a bottom/front aim point (elevation and distance seen from the
// array). Setting one description recomputes the other.
//
// Angles are radians (positive above the horizontal), distances metres. The
// aim points lie in the array's vertical plane, x away from the array, z up,
// with the array's bottom at z = 0. Setters answer false when they had to
// correct the value, and write the corrected value back into in/out arguments.
class BeamConstraints
{
public:
    virtual ~BeamConstraints() = default;

    virtual double getMaxSpread() const = 0;
    virtual double getMinBottomFrontDistance() const = 0;
    virtual double getMinTopRearDistance() const = 0;
    virtual double getMaxTopRearAngle() const = 0;
    virtual double getMinTopRearAngle() const = 0;
    virtual double getMaxBottomFrontAngle() const = 0;
    virtual double getMinBottomFrontAngle() const = 0;
    // Steering and spread that would realise the given throw; changes nothing.
    virtual void computeSteeringAndSpread(double topRearAngle, double topRearDistance,
                                          double bottomFrontAngle, double bottomFrontDistance,
                                          double& steering, double& spread) const = 0;
    virtual bool isSteeringInRange(double angle) const = 0;
    virtual bool isSpreadInRange(double angle) const = 0;
    virtual unsigned getModuleCount() const = 0;
    virtual bool supportsSteering() const = 0;
    virtual bool supportsSpreading() const = 0;
    virtual bool supportsSmoothing() const = 0;
    virtual double getSteering() const = 0;
    virtual double getSpread() const = 0;
    virtual bool getSmoothing() const = 0;
    virtual double getTopRearAngle() const = 0;
    virtual double getBottomFrontAngle() const = 0;
    virtual double getBottomFrontDistance() const = 0;
    virtual double getTopRearDistance() const = 0;
    virtual math::Vec3 getTopRearPoint() const = 0;
    virtual math::Vec3 getBottomFrontPoint() const = 0;
    virtual bool setModuleCount(unsigned count) = 0;
    virtual void setSmoothing(bool smoothing) = 0;
    virtual bool applySteering(double& steering, double& topRearAngle, double& bottomFrontAngle) = 0;
    virtual bool setSteering(double& steering) = 0;
    virtual bool applySpread(double& spread, double& topRearAngle, double& bottomFrontAngle) = 0;
    virtual bool setSpread(double& spread) = 0;
    virtual bool applyTopRear(double& angle, double distance, double& steering, double& spread) = 0;
    virtual bool setTopRear(double& angle, double distance) = 0;
    // The distance is in/out: a variant may move the point to keep it valid.
    virtual bool applyBottomFront(double& angle, double& distance, double& steering,
                                  double& spread) = 0;
    virtual bool setBottomFront(double& angle, double& distance) = 0;
    virtual bool applyTopRearAngle(double& angle, double& steering, double& spread) = 0;
    virtual bool setTopRearAngle(double& angle) = 0;
    virtual bool applyBottomFrontAngle(double& angle, double& steering, double& spread) = 0;
    virtual bool setBottomFrontAngle(double& angle) = 0;
    virtual bool setTopRearDistance(double distance) = 0;
    virtual bool setBottomFrontDistance(double distance) = 0;
    virtual double getArrayHeight() const = 0;
    // Recomputes steering and spread from the stored throw; raises nothing.
    virtual void updateFromThrow() = 0;
    // Stores the throw as given, without any limit, and raises a change.
    virtual void setThrow(double topRearAngle, double topRearDistance, double bottomFrontAngle,
                          double bottomFrontDistance) = 0;
};

} // namespace quanvel::acoustics
