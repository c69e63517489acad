#pragma once

#include "acoustics/core/BandSpectrum.h"
#include "acoustics/core/ValueArray.h"

namespace quanvel::acoustics
{

// Operations that combine spectra and derive the delay implied by a level response.
class CepstralBasis
{
public:
    static constexpr int Cascade = 0; // levels multiply (add in dB), delays add
    static constexpr int Remove = 1;  // levels divide (subtract in dB), delays subtract

    // Combines other into receiver; other is taken in receiver's units. Nothing
    // happens when their level counts differ or for another operation code.
    // Throws std::invalid_argument when receiver holds phases rather than delays.
    static void math(BandSpectrum& receiver, int operation, const BandSpectrum& other);

    // Delay in seconds per band implied by the level response (minimum phase);
    // empty for an unusable spectrum or a grid other than the 28 bands.
    static ValueArray groupDelayFromLevel(const BandSpectrum& spectrum);

    // Phase term in radians of per-band delays in seconds; all 0 unless there is one
    // delay per band of the resolution. Equal delays in all bands give 0.
    static ValueArray phaseFromGroupDelay(const ValueArray& delays, int resolution);
};

} // namespace quanvel::acoustics
