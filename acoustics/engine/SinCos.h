#pragma once

#include <cstddef>

namespace quanvel::acoustics::detail
{

// Sine and cosine of n angles (radians) at once, in vector code for the
// instruction set the summation's pair loop uses (PairSums.h): a three-part
// Cody-Waite reduction by pi/2 and the fdlibm kernel polynomials. Within a few
// units in the last place of std::sin and std::cos; angles beyond
// sinCosFastLimit fall back to those.
constexpr double sinCosFastLimit = 1.0e6;
void sinCos(const double* angles, double* sines, double* cosines, std::size_t n);

} // namespace quanvel::acoustics::detail
