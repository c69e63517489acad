#pragma once

#include "acoustics/beams/BeamConstraintsImpl.h"

#include <memory>

namespace quanvel::acoustics {

// Makes the constraints of a beam algorithm: 1 symmetrical spread steer,
// 2 asymmetrical steer, 3 asymmetrical spiral; empty for any other type. A new
// object's steering and spread already match its default throw.
class BeamConstraintsFactory
{
public:
    static BeamConstraintsFactory& instance();

    std::shared_ptr<BeamConstraintsImpl> createBeamConstraints(int algorithm) const;
};

} // namespace quanvel::acoustics
