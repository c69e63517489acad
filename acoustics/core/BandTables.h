#pragma once

#include "acoustics/core/CrossTermWeights.h"
#include "acoustics/core/ValueArray.h"

namespace quanvel::acoustics
{

// Fixed tables of the 28-band third-octave grid. Each accessor takes a band
// resolution; only 3 has data, every other code gets an empty table. The tables are
// built once (thread-safe) and are only read afterwards, without locks.

// Number of bands of the grid every engine spectrum lives on.
inline constexpr std::uint64_t BandCount = 28;

// Nominal band centres 31.5 Hz ... 16 kHz.
const ValueArray& getBandFrequencies(int resolution);

// Weights c of the phase term, in radians per millisecond, one per band.
const ValueArray& getPhaseWeights(int resolution);

// c[j] - c[j + 1] for j = 0..26; the last entry is never used.
const ValueArray& getPhaseWeightSteps(int resolution);

// 28 x 28 matrix, row-major (row i * 28 + column j): band levels in dB (column j)
// to the delay they imply in band i, in milliseconds per dB.
const ValueArray& getCepstralMatrix(int resolution);

} // namespace quanvel::acoustics
