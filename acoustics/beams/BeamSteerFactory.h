#pragma once

#include "acoustics/beams/BeamSteer.h"

#include <memory>

namespace quanvel::acoustics {

// Makes the beam of an algorithm type: 1 symmetrical spread steer,
// 2 asymmetrical steer, 3 asymmetrical spiral; empty for any other type.
class BeamSteerFactory
{
public:
    static BeamSteerFactory& instance();

    std::shared_ptr<BeamSteer> createBeamSteer(int algorithm) const;
};

} // namespace quanvel::acoustics
