#pragma once

#include "acoustics/packages/HardwareComponent.h"

#include <vector>

namespace quanvel::acoustics {

/// A hardware component that radiates sound: a module of an array.
class Loudspeaker : public virtual HardwareComponent
{
public:
    ~Loudspeaker() override = default;

    virtual int getIndex() const = 0;
    virtual void setMuted(bool muted) = 0;
    virtual bool isMuted() const = 0;
    virtual void toggleMuted() = 0;
    virtual bool supportsBeamSteering() const = 0;
    virtual int getMaxBeamSteers() const = 0;
    /// Algorithm kinds, ascending (1 spread, 2 asymmetric, 3 spiral).
    virtual const std::vector<int>& getSupportedAlgorithms() const = 0;
};

} // namespace quanvel::acoustics
