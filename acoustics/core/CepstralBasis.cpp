#include "acoustics/core/CepstralBasis.h"

#include "acoustics/core/BandTables.h"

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
    if (!spectrum.isUsable())
        return {};

    // Runs once per arrival: only the levels are needed, so only they are copied.
    ValueArray level = spectrum.getLevel();
    const std::uint64_t n = level.getCount();
    // A zero level then gives a very low dB value instead of the 0 dB that the
    // conversion uses for non-positive values.
    level += 2.220446049250313e-16;
    if (spectrum.getLevelUnit() == LevelUnit::Amplitude)
        amplitudeToDb(level.data(), n, 1.0);
    else if (spectrum.getLevelUnit() == LevelUnit::Power)
        powerToDb(level.data(), n, 1.0);

    const ValueArray& matrix = getCepstralMatrix(3);
    if (n * n != matrix.getCount())
        return {};

    ValueArray delays(n);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        const double* row = matrix.data() + i * n;
        double ms = 0.0;
        for (std::uint64_t j = 0; j < n; ++j)
            ms += row[j] * level[j];
        delays[i] = 0.001 * ms;
    }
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
    phase[0] = 1000.0 * sum;
    for (std::uint64_t i = 1; i < n; ++i)
    {
        sum += weights[i] * (delays[i] - delays[i - 1]);
        phase[i] = 1000.0 * sum;
    }
    return phase;
}

} // namespace quanvel::acoustics
