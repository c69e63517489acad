#pragma once

#include <vector>

namespace quanvel::acoustics
{

// Base-ten octave ratio 10^0.3: the fractional-octave series is anchored at 1 Hz,
// so 1000 Hz is a centre of every odd fraction.
constexpr double OctaveRatio = 1.9952623149688795;

// Exponent of the e-th centre of the 1/N-octave series (centre = OctaveRatio^exponent).
// Odd N puts a centre on every power of ten, even N places the centres between them.
double fractionalOctaveExponent(int e, int n);

// Centres of the 1/N-octave series between lo and hi, rising. The band whose upper
// edge first passes hi is still included when its centre lies within the limits.
// Empty unless N > 0 and 0 < lo < hi < infinity.
std::vector<double> fractionalOctaveCentres(int n, double lo, double hi, bool nominal);

// The preferred-number (nominal) form of a series centre, for instance
// 31.62 -> 31.5, 79.43 -> 80, 3162.3 -> 3150. Non-positive x or N = 0 give x.
double nominalFrequency(double x, int n);

} // namespace quanvel::acoustics
