#pragma once

#include "acoustics/core/BandSpectrum.h"
#include "acoustics/core/FrequencyMask.h"
#include "acoustics/core/ValueArray.h"

namespace quanvel::acoustics
{

// Per band cos(2 pi a[i] - b[i]) * crossTermWeight(a[i]): the interference term of
// two arrivals whose delay difference is a (in cycles) and whose phase-term
// difference is b (radians). The result has as many values as the resolution's
// band table (28 for 3) and stays all 0 unless a, b and the result have the same
// non-zero count.
ValueArray weightedCosine(const ValueArray& a, const ValueArray& b, int resolution);

// Sum of the levels, taken in the given level unit, over the bands whose mask bit
// is set. 0 for an unusable spectrum or an empty mask.
double sumMaskedBands(const BandSpectrum& spectrum, int levelUnit, const FrequencyMask& mask);

} // namespace quanvel::acoustics
