#pragma once

#include "acoustics/core/FrequencyMask.h"
#include "acoustics/core/UnitConversions.h"
#include "acoustics/core/ValueArray.h"

namespace quanvel::acoustics
{

// Level and phase per band of the 28-band third-octave grid, with their units.
// Level and phase hold exactly one value per band, or are both empty.
class BandSpectrum
{
public:
    // Empty spectrum in amplitude and delay units.
    BandSpectrum();
    // Takes both arrays; lengths other than one value per band empty both.
    BandSpectrum(ValueArray level, ValueArray phase, int levelUnit, int phaseUnit);
    // Every band at the same level, with zero delay.
    BandSpectrum(int levelUnit, double value);
    // Zero levels and zero phases in the given units.
    BandSpectrum(int levelUnit, int phaseUnit);

    BandSpectrum(const BandSpectrum& other) = default;
    BandSpectrum(BandSpectrum&& other) noexcept = default;
    BandSpectrum& operator=(const BandSpectrum& other) = default;
    BandSpectrum& operator=(BandSpectrum&& other) noexcept = default;
    ~BandSpectrum() = default;

    const FrequencyMask& getMask() const { return mask_; }
    void setMask(const FrequencyMask& mask) { mask_ = mask; }
    int getLevelUnit() const { return levelUnit_; }
    int getPhaseUnit() const { return phaseUnit_; }

    // In place; element-wise work keeps one value per band.
    ValueArray& getLevel() { return level_; }
    const ValueArray& getLevel() const { return level_; }
    ValueArray& getPhase() { return phase_; }
    const ValueArray& getPhase() const { return phase_; }

    // The band-centre table of the grid (not owned).
    const ValueArray& getFrequencies() const { return *frequencies_; }

    // True when level and phase both hold values and the same number of them.
    bool isUsable() const;

    // Converts levels (reference 1) and phases in place over the nominal band
    // centres. Nothing happens unless the spectrum is usable; an unknown unit code
    // leaves that part as it is.
    void convert(int levelUnit, int phaseUnit);
    BandSpectrum converted(int levelUnit) const;

private:
    FrequencyMask mask_;
    int levelUnit_ = LevelUnit::Amplitude;
    int phaseUnit_ = PhaseUnit::Delay;
    ValueArray level_;
    ValueArray phase_;
    // The one grid table, the same for every spectrum.
    const ValueArray* frequencies_;
};

} // namespace quanvel::acoustics
