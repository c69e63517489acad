/*
 * Maps an algorithm number to a new constraints variant held by shared pointer, through one
 * process-wide factory.
 */
#include "acoustics/beams/BeamConstraintsFactory.h"

#include "acoustics/beams/BeamConstraintsAsymImpl.h"
#include "acoustics/beams/BeamConstraintsSpiralImpl.h"
#include "acoustics/beams/BeamConstraintsSymImpl.h"

namespace quanvel::acoustics {

BeamConstraintsFactory& BeamConstraintsFactory::instance()
{
    static BeamConstraintsFactory factory;
    return factory;
}

std::shared_ptr<BeamConstraintsImpl> BeamConstraintsFactory::createBeamConstraints(int algorithm) const
{
    std::shared_ptr<BeamConstraintsImpl> constraints;
    switch (algorithm) {
    case 1: constraints = std::make_shared<BeamConstraintsSymImpl>(); break;
    case 2: constraints = std::make_shared<BeamConstraintsAsymImpl>(); break;
    case 3: constraints = std::make_shared<BeamConstraintsSpiralImpl>(); break;
    default: return nullptr;
    }
    // Brings steering and spread (and, for the spiral, its region) in line with the default throw
    // before anyone reads them; raises no change.
    constraints->updateFromThrow();
    return constraints;
}

} // namespace quanvel::acoustics
