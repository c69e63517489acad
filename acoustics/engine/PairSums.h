#pragma once

#include "acoustics/core/SimdTarget.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace quanvel::acoustics {

// The interference of every pair of arrivals in one band with centre f, for
// arrivals whose band masks all overlap: the sum over j < k of
// w(f |t_j - t_k|) (in_j in_k + quad_j quad_k), with w the cross-term weight.
// When sorted (delays ascending), the pairs of j end before the first arrival
// more than 5.52 cycles away, where the weights are exactly 0.
//
// Vector code for the best instruction set of this processor, chosen at run
// time (AVX-512, AVX2, SSE4, SSSE3, or a portable baseline). Reads up to
// pairPadding values past the n of each array (whatever they hold), which
// must be readable.
constexpr std::size_t pairPadding = 8;

// The end of the arrivals after j that can still interfere with arrival j,
// moved on from `end`, where it stood for j - 1: in delay order (sorted), the
// first one more than reach away; otherwise all n.
inline std::size_t pairsEnd(const double* t, std::size_t n, std::size_t j, std::size_t end, double reach,
                            bool sorted)
{
    if (!sorted)
        return n;
    end = end > j + 1 ? end : j + 1;
    while (end < n && t[end] - t[j] <= reach)
        ++end;
    return end;
}

// A pair's delay difference as the pair loop scales it, |f (tj - tk)| * 100,
// in the loop's own order of operations: the runs that lie within one part of
// the taper are found by this very arithmetic.
inline double scaledApart(double f, double tj, double tk)
{
    return std::fabs(f * (tj - tk)) * 100.0;
}

// The delays of one band's arrivals, from the earliest to the latest: whether
// every pair among them lies within the cross-term taper's inner part, below
// one scale, at band centre f. The pair loop's arithmetic on a pair's delay
// difference never decreases as the difference grows, so the widest pair
// bounds every other; a delay that is not a number answers no.
class DelaySpan
{
public:
    // A scaled difference (|f dt| * 100) up to this rounds to an index of 275
    // at most, and 2.75 cycles lie within one scale.
    static constexpr double innerScaled = 275.0;
    // From this on a pair rounds to an index of 276 or more, beyond one scale.
    static constexpr double outerScaled = 275.5;

    void take(const double* t, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
        {
            numbers_ = numbers_ && !std::isnan(t[i]);
            earliest_ = std::min(earliest_, t[i]);
            latest_ = std::max(latest_, t[i]);
        }
    }

    bool inner(double f) const
    {
        if (!numbers_)
            return false;
        if (earliest_ > latest_)
            return true; // no delay at all
        return scaledApart(f, latest_, earliest_) <= innerScaled;
    }

private:
    double earliest_ = std::numeric_limits<double>::infinity();
    double latest_ = -std::numeric_limits<double>::infinity();
    bool numbers_ = true;
};

double crossAllPairs(const double* t, const double* in, const double* quad, std::size_t n, double f,
                     bool sorted);

// The interference of every pair of one arrival of a with one of b, in one band
// with centre f: the sum over j of a and k of b of
// w(f |ta_j - tb_k|) (ina_j inb_k + quada_j quadb_k). When sorted (both in
// delay order), the pairs of each j are only those of b within the weighted
// range. Reads up to pairPadding values past nb in b's arrays.
double crossBetween(const double* ta, const double* ina, const double* quada, std::size_t na, const double* tb,
                    const double* inb, const double* quadb, std::size_t nb, double f, bool sorted);

} // namespace quanvel::acoustics
