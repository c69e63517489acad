#include "acoustics/beams/BeamSteerAsymImpl.h"

#include "acoustics/core/ChangeCodes.h"
#include "src/math/FloatCompare.h"

namespace quanvel::acoustics {

void BeamSteerAsymImpl::recompute()
{
    const ConstraintValues values = readConstraints();
    {
        std::lock_guard<std::recursive_timed_mutex> lock(m_lock);
        if (!beginRecompute(values))
            return;
        rebuildTaps();
        // Heights stay relative to the lowest transducer: the shading is full at
        // the bottom and falls towards the top.
        referenceTaps(0);
        if (values.present && math::AlmostEqual(values.steering, 0.0)) {
            clearDelays();
        } else {
            computeSteeringDelays();
            computeTotalDelays();
        }
        applyTaper();
        normaliseGains();
    }
    notify(BeamChanged);
}

} // namespace quanvel::acoustics
