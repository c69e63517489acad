/*
 * Per-band helpers over spectra on the band grid. weightedCosine builds the tapered interference
 * term of two arrivals from crossTermWeight. sumMaskedBands adds the levels of the bands a mask
 * selects, and converts a copy of the spectrum first when its level unit differs.
 */
#include "acoustics/core/BandSums.h"

#include "acoustics/core/BandTables.h"

#include <cmath>

namespace quanvel::acoustics
{

ValueArray weightedCosine(const ValueArray& a, const ValueArray& b, int resolution)
{
    ValueArray out(getBandFrequencies(resolution).getCount());
    const std::uint64_t n = out.getCount();
    if (n == 0 || a.getCount() != n || b.getCount() != n)
        return out;

    constexpr double TwoPi = 6.283185307179586;
    for (std::uint64_t i = 0; i < n; ++i)
    {
        const double weight = crossTermWeight(a[i], resolution);
        // Skipping the cosine leaves 0 in that band. For example a[i] = 2 cycles gives weight
        // 0.496286, while |a[i]| of 5.51 or more gives 0.
        if (weight != 0.0)
            out[i] = std::cos(TwoPi * a[i] - b[i]) * weight;
    }
    return out;
}

double sumMaskedBands(const BandSpectrum& spectrum, int levelUnit, const FrequencyMask& mask)
{
    if (!spectrum.isUsable() || mask.getBits() == 0)
        return 0.0;

    auto sum = [&mask](const ValueArray& levels) {
        double total = 0.0;
        // Mask bits reach only 32 bands; the 28-band grid stays below that.
        for (std::uint64_t i = 0; i < levels.getCount() && i < 32; ++i)
            if (mask.isSet(static_cast<unsigned>(i)))
                total += levels[i];
        return total;
    };
    if (spectrum.getLevelUnit() == levelUnit)
        return sum(spectrum.getLevel());
    return sum(spectrum.converted(levelUnit).getLevel());
}

} // namespace quanvel::acoustics
