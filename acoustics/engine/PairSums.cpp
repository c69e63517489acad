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
class PairTerms
{
public:
    using D = hn::ScalableTag<double>;
    using V = hn::Vec<D>;

    explicit PairTerms(double f)
        : vf(hn::Set(d, f)), hundred(hn::Set(d, 100.0)),
          last(hn::Set(d, static_cast<double>(CrossTermWeights.size() - 1))), zero(hn::Zero(d)),
          one(hn::Set(d, 1.0)), two(hn::Set(d, 2.0)), half(hn::Set(d, 0.5)), quarter(hn::Set(d, 0.25)),
          threeQuarters(hn::Set(d, 0.75)), minusOneAndHalf(hn::Set(d, -1.5)),
          perIndex(hn::Set(d, 1.0 / (100.0 * detail::CrossTermTaperScale)))
    {
        static_assert(HWY_LANES(double) <= pairPadding + 1, "the padding covers a vector");
    }

    std::size_t lanes() const { return hn::Lanes(d); }
    V none() const { return zero; }

    // Adds the terms of arrival j (delay tj, in-phase ij, quadrature qj) with
    // the arrivals [k, end) of t, in and quad to the two running sums; reads up
    // to a vector past end.
    void add(double tj, double ij, double qj, const double* HWY_RESTRICT t, const double* HWY_RESTRICT in,
             const double* HWY_RESTRICT quad, std::size_t k, std::size_t end, V& sum0, V& sum1) const
    {
        const auto vtj = hn::Set(d, tj);
        const auto vij = hn::Set(d, ij);
        const auto vqj = hn::Set(d, qj);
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
        const std::size_t n = lanes();
        for (; k + 2 * n <= end; k += 2 * n)
        {
            sum0 = hn::MulAdd(weight(k), interference(k), sum0);
            sum1 = hn::MulAdd(weight(k + n), interference(k + n), sum1);
        }
        if (k + n <= end)
        {
            sum0 = hn::MulAdd(weight(k), interference(k), sum0);
            k += n;
        }
        if (k < end)
        {
            // The last few pairs in one vector that reaches past the end: the
            // lanes beyond it add an exact 0, whatever they read.
            const auto terms = hn::Mul(weight(k), interference(k));
            sum1 = hn::Add(sum1, hn::IfThenElseZero(hn::FirstN(d, end - k), terms));
        }
    }

    double total(V sum0, V sum1) const { return hn::GetLane(hn::SumOfLanes(d, hn::Add(sum0, sum1))); }

private:
    const D d{};
    const V vf, hundred, last, zero, one, two, half, quarter, threeQuarters, minusOneAndHalf, perIndex;
};

double CrossAllPairs(const double* HWY_RESTRICT t, const double* HWY_RESTRICT in,
                     const double* HWY_RESTRICT quad, std::size_t n, double f, bool sorted)
{
    const double reach = 5.52 / f;
    const PairTerms terms(f);
    // Every pair of the band adds to two running sums, reduced once at the
    // end, so that the additions never wait on one another for long.
    auto sum0 = terms.none();
    auto sum1 = terms.none();
    std::size_t end = 0;
    for (std::size_t j = 0; j + 1 < n; ++j)
    {
        end = pairsEnd(t, n, j, end, reach, sorted);
        terms.add(t[j], in[j], quad[j], t, in, quad, j + 1, end, sum0, sum1);
    }
    return terms.total(sum0, sum1);
}

double CrossBetween(const double* HWY_RESTRICT ta, const double* HWY_RESTRICT ina,
                    const double* HWY_RESTRICT quada, std::size_t na, const double* HWY_RESTRICT tb,
                    const double* HWY_RESTRICT inb, const double* HWY_RESTRICT quadb, std::size_t nb, double f,
                    bool sorted)
{
    const double reach = 5.52 / f;
    const PairTerms terms(f);
    auto sum0 = terms.none();
    auto sum1 = terms.none();
    std::size_t begin = 0, end = 0;
    for (std::size_t j = 0; j < na; ++j)
    {
        if (sorted)
        {
            // The arrivals of b within reach of a's j, a window that only
            // moves on as j does: those outside it weigh exactly 0.
            while (begin < nb && ta[j] - tb[begin] > reach)
                ++begin;
            end = std::max(end, begin);
            while (end < nb && tb[end] - ta[j] <= reach)
                ++end;
        }
        else
            end = nb;
        terms.add(ta[j], ina[j], quada[j], tb, inb, quadb, begin, end, sum0, sum1);
    }
    return terms.total(sum0, sum1);
}

} // namespace HWY_NAMESPACE
} // namespace quanvel::acoustics
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "acoustics/engine/PairSums.h"

namespace quanvel::acoustics {

HWY_EXPORT(CrossAllPairs);
HWY_EXPORT(CrossBetween);

double crossAllPairs(const double* t, const double* in, const double* quad, std::size_t n, double f, bool sorted)
{
    chooseSimdTarget();
    return HWY_DYNAMIC_DISPATCH(CrossAllPairs)(t, in, quad, n, f, sorted);
}

double crossBetween(const double* ta, const double* ina, const double* quada, std::size_t na, const double* tb,
                    const double* inb, const double* quadb, std::size_t nb, double f, bool sorted)
{
    chooseSimdTarget();
    return HWY_DYNAMIC_DISPATCH(CrossBetween)(ta, ina, quada, na, tb, inb, quadb, nb, f, sorted);
}

} // namespace quanvel::acoustics
#endif // HWY_ONCE
