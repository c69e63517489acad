// The pair loop of the summation in vector code, compiled once per instruction
// set and dispatched at run time (the build itself targets plain x86-64).

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "acoustics/engine/PairSums.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "acoustics/core/CrossTermWeights.h"
#include "acoustics/engine/PairSums.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

HWY_BEFORE_NAMESPACE();
namespace quanvel::acoustics {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Cross-term weights are looked up at |x| * 100 (x in cycles), rounded to the
// nearest index, halves away from zero; from index 551 on they are exactly 0,
// and anything beyond the table (NaN too) takes its last entry.
double CrossAllPairs(const double* HWY_RESTRICT t, const double* HWY_RESTRICT in,
                     const double* HWY_RESTRICT quad, std::size_t n, double f, bool sorted)
{
    const double lastIndex = static_cast<double>(CrossTermWeights.size() - 1);
    const double reach = 5.52 / f;
    const hn::ScalableTag<double> d;
    const std::size_t lanes = hn::Lanes(d);
    static_assert(HWY_LANES(double) <= pairPadding + 1, "the padding covers a vector");
    const auto vf = hn::Set(d, f);
    const auto hundred = hn::Set(d, 100.0);
    const auto last = hn::Set(d, lastIndex);
    const auto zero = hn::Zero(d);
    const auto one = hn::Set(d, 1.0);
    const auto two = hn::Set(d, 2.0);
    const auto half = hn::Set(d, 0.5);
    const auto quarter = hn::Set(d, 0.25);
    const auto threeQuarters = hn::Set(d, 0.75);
    const auto minusOneAndHalf = hn::Set(d, -1.5);
    const auto perIndex = hn::Set(d, 1.0 / (100.0 * detail::CrossTermTaperScale));

    // Every pair of the band adds to two running sums, reduced once at the
    // end, so that the additions never wait on one another for long.
    auto sum0 = hn::Zero(d);
    auto sum1 = hn::Zero(d);
    std::size_t end = 0;
    for (std::size_t j = 0; j + 1 < n; ++j)
    {
        if (sorted)
        {
            end = std::max(end, j + 1);
            while (end < n && t[end] - t[j] <= reach)
                ++end;
        }
        else
            end = n;
        const auto vtj = hn::Set(d, t[j]);
        const auto vij = hn::Set(d, in[j]);
        const auto vqj = hn::Set(d, quad[j]);
        const auto weight = [&](std::size_t at) {
            const auto apart = hn::Mul(vf, hn::Sub(vtj, hn::LoadU(d, t + at)));
            // Min answers its second operand for NaN, as a scalar clamp does.
            const auto scaled = hn::Min(hn::Mul(hn::Abs(apart), hundred), last);
            // The table's index, (trunc(2 scaled) + 1) / 2 rounded down, in
            // exact double arithmetic.
            const auto index = hn::Floor(hn::Mul(hn::Add(hn::Trunc(hn::Add(scaled, scaled)), one), half));
            // The table's entry there, worked out instead of looked up: the
            // taper at index / 100 cycles, (4 - 6 x^2 + 3 x^3) / 4 below one
            // scale and (2 - x)^3 / 4 up to two, with x in scales.
            const auto x = hn::Mul(index, perIndex);
            const auto near = hn::MulAdd(hn::Mul(x, x), hn::MulAdd(x, threeQuarters, minusOneAndHalf), one);
            const auto u = hn::Max(hn::Sub(two, x), zero);
            const auto far = hn::Mul(hn::Mul(u, u), hn::Mul(u, quarter));
            return hn::IfThenElse(hn::Lt(x, one), near, far);
        };
        const auto interference = [&](std::size_t at) {
            return hn::MulAdd(vij, hn::LoadU(d, in + at), hn::Mul(vqj, hn::LoadU(d, quad + at)));
        };
        std::size_t k = j + 1;
        for (; k + 2 * lanes <= end; k += 2 * lanes)
        {
            sum0 = hn::MulAdd(weight(k), interference(k), sum0);
            sum1 = hn::MulAdd(weight(k + lanes), interference(k + lanes), sum1);
        }
        if (k + lanes <= end)
        {
            sum0 = hn::MulAdd(weight(k), interference(k), sum0);
            k += lanes;
        }
        if (k < end)
        {
            // The last few pairs in one vector that reaches past the end: the
            // lanes beyond it add an exact 0, whatever they read.
            const auto terms = hn::Mul(weight(k), interference(k));
            sum1 = hn::Add(sum1, hn::IfThenElseZero(hn::FirstN(d, end - k), terms));
        }
    }
    return hn::GetLane(hn::SumOfLanes(d, hn::Add(sum0, sum1)));
}

} // namespace HWY_NAMESPACE
} // namespace quanvel::acoustics
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "acoustics/engine/PairSums.h"

namespace quanvel::acoustics {

HWY_EXPORT(CrossAllPairs);

double crossAllPairs(const double* t, const double* in, const double* quad, std::size_t n, double f, bool sorted)
{
    chooseSimdTarget();
    return HWY_DYNAMIC_DISPATCH(CrossAllPairs)(t, in, quad, n, f, sorted);
}

} // namespace quanvel::acoustics
#endif // HWY_ONCE
