#include "acoustics/beams/BeamSteerSymImpl.h"

#include "acoustics/core/ChangeCodes.h"
#include "src/math/FloatCompare.h"

namespace quanvel::acoustics {

void BeamSteerSymImpl::recompute()
{
    const ConstraintValues values = readConstraints();
    {
        std::lock_guard<std::recursive_timed_mutex> lock(m_lock);
        if (!beginRecompute(values))
            return;
        rebuildTaps();
        referenceTaps(0);
        if (values.present && math::AlmostEqual(values.steering, 0.0)
            && math::AlmostEqual(values.spread, 0.0)) {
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
    }
    // Raised outside the beam's lock: the array's listener takes the array's
    // lock, and the array never holds it while it calls a beam.
    notify(BeamChanged);
}

} // namespace quanvel::acoustics
