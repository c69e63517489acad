#pragma once

#include "acoustics/beams/BeamConstraints.h"
#include "acoustics/core/ChangeCodes.h"
#include "acoustics/core/PropChange.h"

#include <cstdint>
#include <mutex>
#include <optional>

namespace quanvel::acoustics {

// What the three beam algorithms share: the stored parameters, their common
// limits and setters. Every stored change raises the beam change code on the
// object's own notifier. A variant supplies the bounds of the throw angles and
// the two hooks that keep the angle and throw descriptions consistent.
class BeamConstraintsImpl : public PropChange, public virtual BeamConstraints
{
public:
    ~BeamConstraintsImpl() override = default;

    double getMaxSpread() const override;
    double getMinBottomFrontDistance() const override;
    double getMinTopRearDistance() const override;
    void computeSteeringAndSpread(double topRearAngle, double topRearDistance,
                                  double bottomFrontAngle, double bottomFrontDistance,
                                  double& steering, double& spread) const override;
    bool isSteeringInRange(double angle) const override;
    bool isSpreadInRange(double angle) const override;
    unsigned getModuleCount() const override;
    double getSteering() const override;
    double getSpread() const override;
    bool getSmoothing() const override;
    double getTopRearAngle() const override;
    double getBottomFrontAngle() const override;
    double getBottomFrontDistance() const override;
    double getTopRearDistance() const override;
    math::Vec3 getTopRearPoint() const override;
    math::Vec3 getBottomFrontPoint() const override;
    bool setModuleCount(unsigned count) override;
    void setSmoothing(bool smoothing) override;
    bool applySteering(double& steering, double& topRearAngle, double& bottomFrontAngle) override;
    bool setSteering(double& steering) override;
    bool applySpread(double& spread, double& topRearAngle, double& bottomFrontAngle) override;
    bool setSpread(double& spread) override;
    bool applyTopRear(double& angle, double distance, double& steering, double& spread) override;
    bool setTopRear(double& angle, double distance) override;
    bool applyBottomFront(double& angle, double& distance, double& steering,
                          double& spread) override;
    bool setBottomFront(double& angle, double& distance) override;
    bool applyTopRearAngle(double& angle, double& steering, double& spread) override;
    bool setTopRearAngle(double& angle) override;
    bool applyBottomFrontAngle(double& angle, double& steering, double& spread) override;
    bool setBottomFrontAngle(double& angle) override;
    bool setTopRearDistance(double distance) override;
    bool setBottomFrontDistance(double distance) override;
    double getArrayHeight() const override;
    void updateFromThrow() override;
    void setThrow(double topRearAngle, double topRearDistance, double bottomFrontAngle,
                  double bottomFrontDistance) override;

protected:
    BeamConstraintsImpl() = default;
    explicit BeamConstraintsImpl(bool smoothing);

    // After steering, spread, module count or smoothing changed.
    virtual void updateThrowFromSteering() {}
    // After the throw or smoothing changed.
    virtual void updateSteeringFromThrow() {}

    // Stores a corrected value when it differs, runs the hook and raises the
    // change; answers `unchanged` (false when the caller had to correct it).
    bool storeIfChanged(double& field, double value, bool corrected, bool throwChanged);

    double halfModuleHeight() const { return m_moduleHeight / 2.0; }

    // The top edge's aim line leaves edgeOffset below the top of the array and
    // passes through the top/rear point. From its elevation to the top/rear
    // angle at that distance, and back (empty for a point on the vertical).
    static double topRearAngleFor(double edgeAngle, double distance, double edgeOffset);
    static std::optional<double> edgeAngleFor(double topRearAngle, double distance,
                                              double edgeOffset);

    const double m_moduleHeight = static_cast<double>(0.984f);
    std::uint32_t m_moduleCount = 0;
    double m_steering = 0.0;
    double m_spread = 0.0;
    double m_topRearAngle = 0.0;
    double m_bottomFrontAngle = 0.0;
    double m_topRearDistance = 15.0;
    double m_bottomFrontDistance = 15.0;
    bool m_smoothing = false;
    mutable std::recursive_timed_mutex m_lock;
};

// Angle limits shared by the variants (radians).
constexpr double kMaxSteering = 0.3490658503988659;  // 20 degrees
constexpr double kSpreadLimitOne = 0.5235987755982988; // 30 degrees
constexpr double kSpreadLimitMany = 0.6981317007977318; // 40 degrees
constexpr double kMinThrowDistance = 1.4;               // metres along the horizontal

} // namespace quanvel::acoustics
