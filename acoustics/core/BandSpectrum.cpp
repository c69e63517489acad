/*
 * Builds and converts spectra that pair a level array with a phase or delay array over the band
 * centres of resolution 3. Every constructor points at the same table, and convert changes the
 * level and phase units in place. It does nothing for an empty spectrum or one whose arrays differ
 * in length.
 */
#include "acoustics/core/BandSpectrum.h"

#include "acoustics/core/BandTables.h"

#include <utility>

namespace quanvel::acoustics
{

namespace
{
const ValueArray* bandCentres()
{
    // Returns the table's address, so spectra share one set of centres rather than holding a copy.
    return &getBandFrequencies(3);
}
} // namespace

BandSpectrum::BandSpectrum() : frequencies_(bandCentres())
{
}

BandSpectrum::BandSpectrum(ValueArray level, ValueArray phase, int levelUnit, int phaseUnit)
    : levelUnit_(levelUnit), phaseUnit_(phaseUnit), level_(std::move(level)), phase_(std::move(phase)),
      frequencies_(bandCentres())
{
    const std::uint64_t bands = frequencies_->getCount();
    // Arrays whose length differs from the band count are dropped, leaving an empty spectrum that
    // isUsable rejects and convert ignores.
    if (level_.getCount() != bands || phase_.getCount() != bands)
    {
        level_ = ValueArray();
        phase_ = ValueArray();
    }
}

BandSpectrum::BandSpectrum(int levelUnit, double value)
    : levelUnit_(levelUnit), phaseUnit_(PhaseUnit::Delay), frequencies_(bandCentres())
{
    level_ = ValueArray(frequencies_->getCount(), value);
    phase_ = ValueArray(frequencies_->getCount(), 0.0);
}

BandSpectrum::BandSpectrum(int levelUnit, int phaseUnit)
    : levelUnit_(levelUnit), phaseUnit_(phaseUnit), frequencies_(bandCentres())
{
    level_ = ValueArray(frequencies_->getCount(), 0.0);
    phase_ = ValueArray(frequencies_->getCount(), 0.0);
}

bool BandSpectrum::isUsable() const
{
    // Only the level and phase lengths are compared here; the constructors are what tie them to
    // the band count.
    return !level_.isEmpty() && level_.getCount() == phase_.getCount();
}

void BandSpectrum::convert(int levelUnit, int phaseUnit)
{
    if (!isUsable())
        return;

    // The unit is updated only when convertLevels succeeds; a failure leaves the recorded unit as
    // it was.
    if (levelUnit != levelUnit_ && convertLevels(levelUnit_, level_.data(), levelUnit, level_.getCount(), 1.0))
        levelUnit_ = levelUnit;

    // Phase converts only between Phase and Delay, and only when its length matches the band
    // table, because each value is paired with its band centre; any other unit pair is left as it
    // is.
    if (phaseUnit == phaseUnit_ || phase_.getCount() != frequencies_->getCount())
        return;
    if (phaseUnit == PhaseUnit::Delay && phaseUnit_ == PhaseUnit::Phase)
    {
        phaseToDelay(phase_.data(), frequencies_->data(), phase_.getCount(), 0);
        phaseUnit_ = phaseUnit;
    }
    else if (phaseUnit == PhaseUnit::Phase && phaseUnit_ == PhaseUnit::Delay)
    {
        delayToPhase(phase_.data(), frequencies_->data(), phase_.getCount(), 0);
        phaseUnit_ = phaseUnit;
    }
}

BandSpectrum BandSpectrum::converted(int levelUnit) const
{
    BandSpectrum copy(*this);
    // Passing the current phase unit means only the level is converted in the copy.
    copy.convert(levelUnit, phaseUnit_);
    return copy;
}

} // namespace quanvel::acoustics
