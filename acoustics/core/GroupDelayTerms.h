#pragma once

namespace quanvel::acoustics {

// The group delay behind a level response over the 28 third-octave bands, in
// ms: per band i, the sum over bands j of matrix[i][j] * L_j with the
// third-octave cepstral matrix (ms per dB), where L_j is level[j] + floor in
// dB: 20 log10 of it for amplitudes, 10 log10 for powers (0 dB where that is
// not positive), and itself for any other unit. The floor keeps a level of 0
// at a very low value rather than at 0 dB.
//
// Vector code on the instruction set of SimdTarget.h. Every arrival's group
// delay comes from here, so that an arrival made alone and one made in a
// calculation's block agree to the last bit.
constexpr double groupDelayLevelFloor = 2.220446049250313e-16;
void groupDelayTerms(const double* level, int levelUnit, double* terms);

} // namespace quanvel::acoustics
