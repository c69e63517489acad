#pragma once

#include "acoustics/beams/BeamSteerImpl.h"

namespace quanvel::acoustics {

// Symmetrical spread steer: steering plus a circular-arc spread centred on the
// array, raised-cosine shading centred on the array, EQ from the spread table.
class BeamSteerSymImpl : public BeamSteerImpl
{
public:
    BeamSteerSymImpl() : BeamSteerImpl(1) {}
    void recompute() override;
};

} // namespace quanvel::acoustics
