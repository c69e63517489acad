#pragma once

#include <cstddef>

namespace quanvel::acoustics {

// Magnitude of the beam EQ: a second-order shelf with two real poles and two
// real zeros, normalised to 1 at half the sample rate. With `scaled` it tends
// to 0 dB at low frequencies and to -gainDb at fs/2.
//
// Writes n magnitudes for the n frequencies (Hz). Answers false, and leaves
// the output untouched, for missing arrays, n = 0 or a shape outside 0 to 10.
// A gain of 0 dB or a corner frequency of 0 or less describes no shelf at all:
// the output is then 1 everywhere (the formula would divide 0 by 0 there).
bool shelfResponse(const double* frequencies, double* magnitudes, std::size_t n,
                   double gainDb, double cornerHz, double shape, bool scaled,
                   double sampleRate);

} // namespace quanvel::acoustics
