#pragma once

// The cross-power summation written straight from its formula, one pair and one
// band at a time: the yardstick for the engine's summation in the tests and in
// the engine benchmark. Per band with centre f,
//   P = sum_j a_j^2 + sum_{j<k} 2 a_j a_k w cos(2 pi f (t_j - t_k) - (p_j - p_k)),
//   w = crossTermWeight(f (t_j - t_k)),
// over the arrivals with a full band grid whose band masks overlap.

#include "acoustics/core/Arrival.h"
#include "acoustics/core/BandTables.h"
#include "acoustics/core/CrossTermWeights.h"
#include "acoustics/core/UnitConversions.h"

#include <cmath>
#include <vector>

namespace quanvel::acoustics::reference {

inline BandSpectrum crossPowerSum(const std::vector<Arrival>& arrivals)
{
    const std::uint64_t bands = BandCount;
    BandSpectrum result(LevelUnit::Power, PhaseUnit::Delay);
    if (arrivals.empty() || !arrivals.front().getSpectrum().isUsable()
        || arrivals.front().getSpectrum().getLevel().getCount() != bands)
        return result;
    const ValueArray& f = arrivals.front().getSpectrum().getFrequencies();
    ValueArray& power = result.getLevel();
    for (std::size_t j = 0; j < arrivals.size(); ++j)
    {
        const BandSpectrum& sj = arrivals[j].getSpectrum();
        if (sj.getLevel().getCount() != bands)
            continue;
        for (std::size_t b = 0; b < bands; ++b)
            power[b] += sj.getLevel()[b] * sj.getLevel()[b];
        for (std::size_t k = j + 1; k < arrivals.size(); ++k)
        {
            const BandSpectrum& sk = arrivals[k].getSpectrum();
            if (sk.getLevel().getCount() != bands || !sj.getMask().sharesBandWith(sk.getMask()))
                continue;
            for (std::size_t b = 0; b < bands; ++b)
            {
                const double x = f[b] * (arrivals[j].getDelay()[b] - arrivals[k].getDelay()[b]);
                const double dphi = arrivals[j].getPhase()[b] - arrivals[k].getPhase()[b];
                power[b] += 2.0 * sj.getLevel()[b] * sk.getLevel()[b] * crossTermWeight(x, 3)
                          * std::cos(2.0 * 3.141592653589793 * x - dphi);
            }
        }
    }
    return result;
}

} // namespace quanvel::acoustics::reference
