#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace quanvel::acoustics
{

// Weight of the interference term of two arrivals over their delay difference x
// in cycles (delay difference times band centre), sampled every 0.01 cycle from 0
// to 6: entry k belongs to |x| = k / 100.
//
// The taper is a cubic B-spline, 1 at 0 and strictly falling, whose support ends at
// 5.5089 cycles. Two arrivals that far apart no longer interfere within a
// third-octave band, so their cross term drops out; the scale makes the taper pass
// 0.496286 at 2 cycles and 8.52651e-9 at 5.5.
//
// Exact-zero region: every entry from index CrossTermWeightZeroFrom (5.51 cycles)
// on is exactly 0.0, as is every |x| beyond the table. A summation may skip the
// cosine of a pair once |x| >= CrossTermWeightZeroBeyond in a band.
namespace detail
{
constexpr double CrossTermTaperScale = 2.754466334427; // half the support, in cycles

constexpr double crossTermTaper(double x)
{
    const double t = (x < 0.0 ? -x : x) / CrossTermTaperScale;
    if (t < 1.0)
        return (4.0 - 6.0 * t * t + 3.0 * t * t * t) / 4.0;
    if (t < 2.0)
    {
        const double u = 2.0 - t;
        return u * u * u / 4.0;
    }
    return 0.0;
}

constexpr std::array<double, 601> makeCrossTermWeights()
{
    std::array<double, 601> table{};
    for (std::size_t k = 0; k < table.size(); ++k)
        table[k] = crossTermTaper(static_cast<double>(k) / 100.0);
    return table;
}
} // namespace detail

inline constexpr std::array<double, 601> CrossTermWeights = detail::makeCrossTermWeights();
inline constexpr std::size_t CrossTermWeightZeroFrom = 551;
inline constexpr double CrossTermWeightZeroBeyond = 5.505; // rounds to index 551

static_assert(CrossTermWeights[550] > 0.0 && CrossTermWeights[551] == 0.0,
              "the cross-term weight ends between 5.50 and 5.51 cycles");

// The weight at the index nearest to |x| * 100 (halves away from zero); 0 beyond
// the table, for NaN and for any band resolution other than third octaves (3).
inline double crossTermWeight(double x, int resolution)
{
    if (resolution != 3)
        return 0.0;
    const double scaled = std::fabs(x) * 100.0;
    if (!(scaled < static_cast<double>(CrossTermWeightZeroFrom) - 0.5))
        return 0.0;
    return CrossTermWeights[static_cast<std::size_t>(std::round(scaled))];
}

} // namespace quanvel::acoustics
