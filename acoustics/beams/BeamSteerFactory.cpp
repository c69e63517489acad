/*
 * Holds one process-wide factory, a function-local static built on first use, which maps an
 * algorithm number to a new beam of the matching variant; any other number gives a null pointer.
 */
#include "acoustics/beams/BeamSteerFactory.h"

#include "acoustics/beams/BeamSteerAsymImpl.h"
#include "acoustics/beams/BeamSteerSpiralImpl.h"
#include "acoustics/beams/BeamSteerSymImpl.h"

namespace quanvel::acoustics {

BeamSteerFactory& BeamSteerFactory::instance()
{
    static BeamSteerFactory factory;
    return factory;
}

std::shared_ptr<BeamSteer> BeamSteerFactory::createBeamSteer(int algorithm) const
{
    switch (algorithm) {
    case 1: return std::make_shared<BeamSteerSymImpl>();
    case 2: return std::make_shared<BeamSteerAsymImpl>();
    case 3: return std::make_shared<BeamSteerSpiralImpl>();
    default: return nullptr;
    }
}

} // namespace quanvel::acoustics
