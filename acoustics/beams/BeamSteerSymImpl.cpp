#include "acoustics/beams/BeamSteerSymImpl.h"

#include "acoustics/core/ChangeCodes.h"
#include "src/math/FloatCompare.h"

namespace quanvel::acoustics {

void BeamSteerSymImpl::recompute()
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_lock);
    if (!hasModules())
        return;
    rebuildTaps();
    referenceTaps(0);
    if (m_constraints && math::AlmostEqual(constraintSteering(), 0.0)
        && math::AlmostEqual(constraintSpread(), 0.0)) {
        clearDelays();
    } else {
        computeSteeringDelays();
        referenceTaps(1);
        computeSpreadDelays();
        computeTotalDelays();
    }
    referenceTaps(1);
    applyTaper();
    normaliseGains();
    lookupSpreadEq();
    notify(BeamChanged);
}

} // namespace quanvel::acoustics
