/*
 * Maps each band resolution code to its display name with a switch.
 */
#include "acoustics/core/BandResolution.h"

namespace quanvel::acoustics
{

std::string bandResolutionName(int code)
{
    switch (code)
    {
    case BandResolution::Broadband: return "Broadband";
    case BandResolution::Octave: return "Octave";
    case BandResolution::ThirdOctave: return "1/3 Octave";
    case BandResolution::SixthOctave: return "1/6 Octave";
    case BandResolution::TwelfthOctave: return "1/12 Octave";
    case BandResolution::TwentyFourthOctave: return "1/24 Octave";
    case BandResolution::FortyEighthOctave: return "1/48 Octave";
    case BandResolution::AllBands: return "All Bands";
    case BandResolution::VocalBands: return "Vocal Bands";
    // Any other code, such as 2, yields the empty string.
    default: return {};
    }
}

} // namespace quanvel::acoustics
