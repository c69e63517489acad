#pragma once

#include "acoustics/beams/BeamConstraintsImpl.h"
#include "acoustics/beams/BeamSteer.h"
#include "acoustics/core/PropChange.h"
#include "acoustics/core/PropChangeListener.h"
#include "acoustics/core/ValueArray.h"

#include <memory>
#include <mutex>
#include <vector>

namespace quanvel::acoustics {

class IEQRequestData;
class LoudspeakerImpl;

// What the three beam variants share: the taps, gain and EQ, the attached
// modules, and the building blocks from which each variant's recompute is
// made. The beam recomputes on every change of its constraints or of the
// acoustic environment, and ends every recompute by raising the beam change.
class BeamSteerImpl : public BeamSteer, public PropChange, public PropChangeListener
{
public:
    ~BeamSteerImpl() override;

    int getMinModuleCount() const override { return 1; }
    int getMaxModuleCount() const override { return 3; }
    std::shared_ptr<BeamConstraints> getConstraints() const override;
    std::vector<SteeringTap> getSteeringTaps() const override;
    unsigned getTransducerCount() const override;
    unsigned getModuleCount() const override;
    int getAlgorithm() const override;
    double getGain() const override;
    void setGain(double gainDb) override;
    double getMinGain() const override { return -10.0; }
    double getMaxGain() const override { return 10.0; }
    double getEqGain() const override;
    double getEqFrequency() const override;
    double getEqShape() const override;
    void setModuleCount(unsigned count) override;

    void propChanged(int code) override;

    // The array attaches its modules in order; a null module is ignored.
    void addModule(LoudspeakerImpl* module);
    void clearModules();

    // The beam EQ's gain in every 1/3-octave band (amplitude factors).
    ValueArray getBandEqGains() const;

protected:
    // What a recompute reads of the constraints, taken before the beam's lock:
    // the constraints notify while holding their own lock, so the beam must
    // never take theirs while holding its own.
    struct ConstraintValues
    {
        bool present = false;
        double steering = 0.0;
        double spread = 0.0;
        bool smoothing = false;
        double topRearAngle = 0.0;
        double bottomFrontAngle = 0.0;
        double topRearDistance = 0.0;
        double bottomFrontDistance = 0.0;
        double arrayHeight = 0.0;
        math::Vec3 topRearPoint;
        math::Vec3 bottomFrontPoint;
    };

    explicit BeamSteerImpl(int algorithm);

    ConstraintValues readConstraints() const;
    // Starts a recompute under the beam's lock with the values read before it;
    // false when no module is attached (the recompute then does nothing).
    bool beginRecompute(const ConstraintValues& values);

    void rebuildTaps();
    // 0: lowest transducer at 0; 1: centre at 0; 2: highest at 0.
    void referenceTaps(int mode);
    void clearDelays();
    void computeSteeringDelays();
    void computeSpreadDelays();
    void computeTotalDelays();
    void applyTaper();
    void normaliseGains();
    bool computeBandEqGains();
    void lookupSpreadEq();
    // Asks the first module's EQ table of that kind; no table gives no EQ.
    void lookupEq(int kind, const IEQRequestData& request);

    double constraintSteering() const;
    double constraintSpread() const;
    bool constraintSmoothing() const;

    // Fixed for the beam's life, so it is read without the lock.
    const std::shared_ptr<BeamConstraintsImpl> m_constraints;
    std::vector<SteeringTap> m_taps;
    const int m_algorithm;
    std::vector<LoudspeakerImpl*> m_modules;
    double m_gain = 0.0;
    double m_eqGain = 0.0;
    double m_eqFrequency = 0.0;
    double m_eqShape = 0.1;
    int m_bandSet = 3;
    ValueArray m_bandEqGains;
    // Kept from the environment's announcements, so that a recompute never
    // takes the environment's lock (which is held while it notifies).
    double m_inverseSpeedOfSound;
    ConstraintValues m_inputs;
    mutable std::recursive_timed_mutex m_lock;
};

} // namespace quanvel::acoustics
