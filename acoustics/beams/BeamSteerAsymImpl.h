#pragma once

#include "acoustics/beams/BeamSteerImpl.h"

namespace quanvel::acoustics {

// Asymmetrical steer: steering only, shading from full at the bottom to -9 dB
// at the top, no EQ.
class BeamSteerAsymImpl : public BeamSteerImpl
{
public:
    BeamSteerAsymImpl() : BeamSteerImpl(2) {}
    void recompute() override;
};

} // namespace quanvel::acoustics
