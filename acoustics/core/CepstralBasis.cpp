/*
 * Combines spectra band by band and derives the phase term implied by a level response.
 * groupDelayFromLevel turns levels into per-band delays in seconds, and phaseFromGroupDelay
 * weights those delays with the phase-weight table to give radians.
 */
#include "acoustics/core/CepstralBasis.h"

#include "acoustics/core/BandTables.h"
#include "acoustics/core/GroupDelayTerms.h"

#include <stdexcept>

namespace quanvel::acoustics
{

void CepstralBasis::math(BandSpectrum& receiver, int operation, const BandSpectrum& other)
{
    if (receiver.getLevel().getCount() != other.getLevel().getCount())
        return;
    if (receiver.getPhaseUnit() == PhaseUnit::Phase)
        throw std::invalid_argument("Invalid arguments CepstralBasis::math");
    if (operation != Cascade && operation != Remove)
        return;

    // When the units differ, a converted copy stands in for other, so the caller's spectrum is
    // never changed.
    BandSpectrum convertedOther;
    const BandSpectrum* source = &other;
    if (other.getLevelUnit() != receiver.getLevelUnit() || other.getPhaseUnit() != receiver.getPhaseUnit())
    {
        convertedOther = other;
        convertedOther.convert(receiver.getLevelUnit(), receiver.getPhaseUnit());
        source = &convertedOther;
    }

    ValueArray& level = receiver.getLevel();
    const ValueArray& otherLevel = source->getLevel();
    const bool db = receiver.getLevelUnit() == LevelUnit::Db;
    if (operation == Cascade)
    {
        if (db)
            level += otherLevel;
        else
            level *= otherLevel;
        receiver.getPhase() += source->getPhase();
        return;
    }

    if (db)
    {
        level -= otherLevel;
    }
    else if (level.getCount() == otherLevel.getCount())
    {
        for (std::uint64_t i = 0; i < level.getCount(); ++i)
            level[i] = (level[i] == 0.0 || otherLevel[i] == 0.0) ? 0.0 : level[i] / otherLevel[i];
    }
    receiver.getPhase() -= source->getPhase();
}

ValueArray CepstralBasis::groupDelayFromLevel(const BandSpectrum& spectrum)
{
    if (!spectrum.isUsable() || spectrum.getLevel().getCount() != BandCount)
        return {};
    ValueArray delays(BandCount);
    // The buffers go over as bare pointers, so the count check above is what guarantees 28 values
    // in and out.
    groupDelayTerms(spectrum.getLevel().data(), spectrum.getLevelUnit(), delays.data());
    for (double& ms : delays)
        ms *= 0.001;
    return delays;
}

ValueArray CepstralBasis::phaseFromGroupDelay(const ValueArray& delays, int resolution)
{
    ValueArray phase(delays.getCount());
    const ValueArray& weights = getPhaseWeights(resolution);
    const std::uint64_t n = delays.getCount();
    if (n == 0 || n != weights.getCount())
        return phase;

    // Running sum of c[j] * (d[j] - d[j - 1]): the same as
    // d[i] c[i] + sum over j < i of d[j] (c[j] - c[j + 1]), but exactly 0 for
    // equal delays.
    double sum = weights[0] * delays[0];
    // Delays are in seconds and weights in radians per millisecond, hence the factor of 1000. With
    // d[0] = 0 and d[1] = 0.001 s, phase[1] = 0.2084137382 rad.
    phase[0] = 1000.0 * sum;
    for (std::uint64_t i = 1; i < n; ++i)
    {
        sum += weights[i] * (delays[i] - delays[i - 1]);
        phase[i] = 1000.0 * sum;
    }
    return phase;
}

} // namespace quanvel::acoustics
