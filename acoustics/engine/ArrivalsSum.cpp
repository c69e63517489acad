#include "acoustics/engine/ArrivalsSum.h"

#include "acoustics/core/BandSums.h"
#include "acoustics/core/UnitConversions.h"

namespace quanvel::acoustics {

BandSpectrum ArrivalsSumCrossPower::sum(const std::vector<Arrival>& arrivals) const
{
    BandSpectrum result(LevelUnit::Power, PhaseUnit::Delay);
    const std::uint64_t bands = result.getLevel().getCount();
    if (arrivals.empty())
        return result;
    const BandSpectrum& first = arrivals.front().getSpectrum();
    const std::uint64_t c = first.getLevel().getCount();
    if (c == 0 || first.getPhase().getCount() != c || c != bands)
        return result;

    for (std::size_t j = 0; j < arrivals.size(); ++j) {
        const Arrival& a = arrivals[j];
        BandSpectrum power = a.getSpectrum();
        power.convert(LevelUnit::Power, power.getPhaseUnit());
        result.getLevel() += power.getLevel();

        for (std::size_t k = j + 1; k < arrivals.size(); ++k) {
            const Arrival& b = arrivals[k];
            if (b.getSpectrum().getLevel().getCount() != c
                || !b.getSpectrum().getMask().sharesBandWith(a.getSpectrum().getMask()))
                continue;
            ValueArray cycles = a.getDelay();
            cycles -= b.getDelay();
            cycles *= a.getSpectrum().getFrequencies();
            ValueArray phase = a.getPhase();
            phase -= b.getPhase();
            ValueArray term = weightedCosine(cycles, phase, 3);
            term *= a.getSpectrum().getLevel();
            term *= b.getSpectrum().getLevel();
            term *= 2.0;
            result.getLevel() += term;
        }
    }
    return result;
}

} // namespace quanvel::acoustics
