#pragma once

#include <string>

namespace quanvel::acoustics
{

// Band resolution codes. They select a band set, the band of a result and
// are stored as the project's SPL octave mode, so their values are fixed.
namespace BandResolution
{
constexpr int Broadband = 0;
constexpr int Octave = 1;
constexpr int ThirdOctave = 3;
constexpr int SixthOctave = 6;
constexpr int TwelfthOctave = 12;
constexpr int TwentyFourthOctave = 24;
constexpr int FortyEighthOctave = 48;
constexpr int AllBands = -1;
constexpr int VocalBands = -2;
} // namespace BandResolution

// Display name of a band resolution code; the empty string for an unknown code.
std::string bandResolutionName(int code);

} // namespace quanvel::acoustics
