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

// Which part of the cross-term taper a run of pairs lies in.
enum class Part
{
    Inner,
    Outer,
    Any
};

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
    //
    // Where every pair lies within one part of the taper (below one scale, or
    // from one scale on, Inner or Outer), its weight is worked out from that
    // part alone, without the other one and the choice between them: the same
    // weights, bit for bit, at two thirds of the cost.
    template <Part Which>
    void add(double tj, double ij, double qj, const double* HWY_RESTRICT t, const double* HWY_RESTRICT in,
             const double* HWY_RESTRICT quad, std::size_t k, std::size_t end, V& sum0, V& sum1) const
    {
        const auto vtj = hn::Set(d, tj);
        const auto vij = hn::Set(d, ij);
        const auto vqj = hn::Set(d, qj);
        const auto weight = [&](std::size_t at) {
            const auto apart = hn::Mul(vf, hn::Sub(vtj, hn::LoadU(d, t + at)));
            // Min answers its second operand for NaN, as a scalar clamp does.
            // Runs within one part hold no NaN, and beyond the table the
            // outer part is 0 as well.
            const auto magnitude = hn::Mul(hn::Abs(apart), hundred);
            const auto scaled = Which == Part::Any ? hn::Min(magnitude, last) : magnitude;
            // The table's index, (trunc(2 scaled) + 1) / 2 rounded down, in
            // exact double arithmetic.
            const auto index = hn::Floor(hn::Mul(hn::Add(hn::Trunc(hn::Add(scaled, scaled)), one), half));
            // The table's entry there, worked out instead of looked up: the
            // taper at index / 100 cycles, (4 - 6 x^2 + 3 x^3) / 4 below one
            // scale and (2 - x)^3 / 4 up to two, with x in scales.
            const auto x = hn::Mul(index, perIndex);
            const auto near = [&] {
                return hn::MulAdd(hn::Mul(x, x), hn::MulAdd(x, threeQuarters, minusOneAndHalf), one);
            };
            // From two scales on (index 551 and beyond) u is 0.
            const auto far = [&] {
                const auto u = hn::Max(hn::Sub(two, x), zero);
                return hn::Mul(hn::Mul(u, u), hn::Mul(u, quarter));
            };
            if constexpr (Which == Part::Inner)
                return near();
            else if constexpr (Which == Part::Outer)
                return far();
            else
                return hn::IfThenElse(hn::Lt(x, one), near(), far());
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

// A scaled difference up to innerScaled (a whole number) rounds to an index of
// at most innerScaled; one from outerScaled on (a half) to one above it.
static_assert(DelaySpan::innerScaled == static_cast<int>(DelaySpan::innerScaled)
                  && DelaySpan::innerScaled < 100.0 * detail::CrossTermTaperScale,
              "the largest inner index lies within one scale");
static_assert(DelaySpan::outerScaled + 0.5 == static_cast<int>(DelaySpan::outerScaled + 0.5)
                  && DelaySpan::outerScaled + 0.5 >= 100.0 * detail::CrossTermTaperScale,
              "the smallest outer index lies beyond one scale");

// Whether the pair (tj, tk) lies within the inner part.
inline bool innerPair(double f, double tj, double tk)
{
    return scaledApart(f, tj, tk) <= DelaySpan::innerScaled;
}

// Whether it lies within the outer part.
inline bool outerPair(double f, double tj, double tk)
{
    return scaledApart(f, tj, tk) >= DelaySpan::outerScaled;
}

template <bool Inner>
double AllPairs(const double* HWY_RESTRICT t, const double* HWY_RESTRICT in, const double* HWY_RESTRICT quad,
                std::size_t n, double f, bool sorted)
{
    const double reach = 5.52 / f;
    const PairTerms terms(f);
    // Every pair of the band adds to two running sums, reduced once at the
    // end, so that the additions never wait on one another for long.
    auto sum0 = terms.none();
    auto sum1 = terms.none();
    std::size_t end = 0, innerEnd = 0, outerBegin = 0;
    for (std::size_t j = 0; j + 1 < n; ++j)
    {
        end = pairsEnd(t, n, j, end, reach, sorted);
        if (Inner || !sorted)
        {
            terms.template add<Inner ? Part::Inner : Part::Any>(t[j], in[j], quad[j], t, in, quad, j + 1, end, sum0,
                                                                sum1);
            continue;
        }
        // In delay order the pairs of j that lie within the inner part come
        // first, those in the outer part last.
        innerEnd = std::max(innerEnd, j + 1);
        while (innerEnd < end && innerPair(f, t[j], t[innerEnd]))
            ++innerEnd;
        outerBegin = std::max(outerBegin, innerEnd);
        while (outerBegin < end && !outerPair(f, t[j], t[outerBegin]))
            ++outerBegin;
        terms.template add<Part::Inner>(t[j], in[j], quad[j], t, in, quad, j + 1, innerEnd, sum0, sum1);
        terms.template add<Part::Any>(t[j], in[j], quad[j], t, in, quad, innerEnd, outerBegin, sum0, sum1);
        terms.template add<Part::Outer>(t[j], in[j], quad[j], t, in, quad, outerBegin, end, sum0, sum1);
    }
    return terms.total(sum0, sum1);
}

double CrossAllPairs(const double* HWY_RESTRICT t, const double* HWY_RESTRICT in,
                     const double* HWY_RESTRICT quad, std::size_t n, double f, bool sorted)
{
    DelaySpan span;
    span.take(t, n);
    return span.inner(f) ? AllPairs<true>(t, in, quad, n, f, sorted) : AllPairs<false>(t, in, quad, n, f, sorted);
}

template <bool Inner>
double PairsBetween(const double* HWY_RESTRICT ta, const double* HWY_RESTRICT ina,
                    const double* HWY_RESTRICT quada, std::size_t na, const double* HWY_RESTRICT tb,
                    const double* HWY_RESTRICT inb, const double* HWY_RESTRICT quadb, std::size_t nb, double f,
                    bool sorted)
{
    const double reach = 5.52 / f;
    const PairTerms terms(f);
    auto sum0 = terms.none();
    auto sum1 = terms.none();
    std::size_t begin = 0, end = 0, innerBegin = 0, innerEnd = 0;
    for (std::size_t j = 0; j < na; ++j)
    {
        if (Inner || !sorted)
        {
            terms.template add<Inner ? Part::Inner : Part::Any>(ta[j], ina[j], quada[j], tb, inb, quadb, 0, nb, sum0,
                                                                sum1);
            continue;
        }
        // The arrivals of b within reach of a's j, a window that only moves on
        // as j does: those outside it weigh exactly 0. Those within the inner
        // part of the taper lie in the middle of it.
        while (begin < nb && ta[j] - tb[begin] > reach)
            ++begin;
        end = std::max(end, begin);
        while (end < nb && tb[end] - ta[j] <= reach)
            ++end;
        innerBegin = std::max(innerBegin, begin);
        while (innerBegin < end && !innerPair(f, ta[j], tb[innerBegin]))
            ++innerBegin;
        innerEnd = std::max(innerEnd, innerBegin);
        while (innerEnd < end && innerPair(f, ta[j], tb[innerEnd]))
            ++innerEnd;
        terms.template add<Part::Any>(ta[j], ina[j], quada[j], tb, inb, quadb, begin, innerBegin, sum0, sum1);
        terms.template add<Part::Inner>(ta[j], ina[j], quada[j], tb, inb, quadb, innerBegin, innerEnd, sum0, sum1);
        terms.template add<Part::Any>(ta[j], ina[j], quada[j], tb, inb, quadb, innerEnd, end, sum0, sum1);
    }
    return terms.total(sum0, sum1);
}

double CrossBetween(const double* HWY_RESTRICT ta, const double* HWY_RESTRICT ina,
                    const double* HWY_RESTRICT quada, std::size_t na, const double* HWY_RESTRICT tb,
                    const double* HWY_RESTRICT inb, const double* HWY_RESTRICT quadb, std::size_t nb, double f,
                    bool sorted)
{
    DelaySpan span;
    span.take(ta, na);
    span.take(tb, nb);
    return span.inner(f) ? PairsBetween<true>(ta, ina, quada, na, tb, inb, quadb, nb, f, sorted)
                         : PairsBetween<false>(ta, ina, quada, na, tb, inb, quadb, nb, f, sorted);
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
