#pragma once

#include "acoustics/beams/BeamConstraints.h"
#include "acoustics/beams/SteeringTap.h"

#include <memory>
#include <vector>

namespace quanvel::acoustics {

// One steered beam of an array: turns its constraints and the geometry of the
// array's modules into one steering tap per transducer, plus a beam gain and
// a beam EQ (a shelf given by gain, corner frequency and shape).
class BeamSteer
{
public:
    virtual ~BeamSteer() = default;

    virtual int getMinModuleCount() const = 0;
    virtual int getMaxModuleCount() const = 0;
    virtual std::shared_ptr<BeamConstraints> getConstraints() const = 0;
    virtual std::vector<SteeringTap> getSteeringTaps() const = 0;
    virtual unsigned getTransducerCount() const = 0;
    virtual unsigned getModuleCount() const = 0;
    virtual int getAlgorithm() const = 0;
    virtual void recompute() = 0;
    virtual double getGain() const = 0; // dB
    virtual void setGain(double gainDb) = 0;
    virtual double getMinGain() const = 0;
    virtual double getMaxGain() const = 0;
    virtual double getEqGain() const = 0;      // dB; 0 = no EQ
    virtual double getEqFrequency() const = 0; // Hz
    virtual double getEqShape() const = 0;     // 0 to 10
    virtual void setModuleCount(unsigned count) = 0;
};

} // namespace quanvel::acoustics
