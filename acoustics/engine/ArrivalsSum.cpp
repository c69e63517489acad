#include "acoustics/engine/ArrivalsSum.h"

#include "acoustics/core/BandTables.h"
#include "acoustics/core/CrossTermWeights.h"
#include "acoustics/core/UnitConversions.h"
#include "acoustics/engine/PairSums.h"
#include "acoustics/engine/SinCos.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define QUANVEL_PAIRS_SSE2 1
#endif

namespace quanvel::acoustics {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Cross-term weights are looked up at |x| * 100; from index 551 (5.51 cycles)
// to the table's last entry they are exactly 0.
constexpr double kLastIndex = static_cast<double>(CrossTermWeights.size() - 1);
static_assert(CrossTermWeights.back() == 0.0, "the weights end in exact zeros");
static_assert(BandCount <= 32, "one bit per band");
// Pairs further apart than this (in cycles) weigh 0; a little more than 5.505,
// where the rounded index reaches the zeros, so that rounding never cuts a pair off.
constexpr double kRangeLimit = 5.52;

// The arrivals of one point, band by band, ready for the pair loop.
//
// The interference of a pair, a_j a_k cos((2 pi f t_j - p_j) - (2 pi f t_k - p_k)),
// equals (a_j cos A_j)(a_k cos A_k) + (a_j sin A_j)(a_k sin A_k) with
// A = 2 pi f t - p: one cosine and one sine per arrival and band instead of one
// cosine per pair and band. A is taken relative to the first arrival's delay
// and phase in the band, which changes no difference A_j - A_k but keeps the
// angles small and their rounding as small as that of the pair's own terms.
// The weight of a pair still comes from its own delay difference, and it is
// exactly 0 once the pair is 5.51 cycles apart; with many arrivals each band's
// arrivals are taken in order of delay, so that the pairs of an arrival end
// near the first later one that is that far away.
struct Layout
{
    // Below this many arrivals, ordering each band costs more than the pairs it saves.
    static constexpr std::size_t sortFrom = 24;
    static constexpr std::size_t sortWithOthersFrom = 8;

    // Per band, one value per arrival: [band * count + position], the position
    // in delay order in the bands that are sorted.
    std::vector<double> delay; // seconds
    std::vector<double> inPhase; // a cos A
    std::vector<double> quadrature; // a sin A
    std::vector<std::uint32_t> mask;
    std::vector<double> power; // a^2 per band, summed in arrival order
    // The earliest and latest delay per band (NaN where a delay is not a number).
    std::vector<double> earliest, latest;
    std::size_t count = 0;
    bool allPairs = true; // every pair shares a band-mask bit
    std::uint32_t sorted = 0; // bit b: band b in delay order

    // From band-major input: arrival j's value in band b at [b * stride + j].
    // masks: one per arrival. Angles are taken relative to the first arrival
    // of `reference` (in itself unless given), so that the layouts of several
    // parts of one point's arrivals can be paired with one another. The bands
    // of pairBands are also taken in delay order from a few arrivals on: the
    // arrivals of a part may lie within range of one another but partly out
    // of range of another part's.
    void fill(const BandMajorArrivals& in, const double* centres, std::size_t bands,
              const BandMajorArrivals* reference = nullptr, std::uint32_t pairBands = 0)
    {
        measure(in, centres, bands, pairBands);
        place(in, centres, bands, reference ? *reference : in, ~std::uint32_t(0));
    }

    // The first half of fill: the count, powers, delay spans and which bands
    // are put in delay order, but none of the values the pair loops read.
    void measure(const BandMajorArrivals& in, const double* centres, std::size_t bands, std::uint32_t pairBands)
    {
        count = in.count;
        const std::size_t cells = bands * count;
        // The pair loop reads a little past the last band.
        delay.resize(cells + pairPadding);
        inPhase.resize(cells + pairPadding);
        quadrature.resize(cells + pairPadding);
        angles.resize(cells);
        sines.resize(cells);
        cosines.resize(cells);
        power.assign(bands, 0.0);
        earliest.assign(bands, std::numeric_limits<double>::quiet_NaN());
        latest.assign(bands, std::numeric_limits<double>::quiet_NaN());
        allPairs = true;
        sorted = 0;
        if (count == 0)
            return;
        const std::uint32_t firstMask = in.masks[0];
        for (std::size_t j = 0; j < count; ++j)
        {
            const std::uint32_t m = in.masks[j];
            allPairs = allPairs && m == firstMask && m != 0;
        }
        if (!allPairs)
            mask.resize(cells);
        // A delay that is not a number cannot be put in order. A band whose
        // arrivals all lie within the weighted range of one another gains
        // nothing from the order: every pair counts there.
        bool orderable = true;
        for (std::size_t b = 0; b < bands; ++b)
        {
            const double* level = in.level + b * in.stride;
            const double* t = in.delay + b * in.stride;
            double bandPower = 0.0;
            double first = t[0], last = t[0];
            bool numbers = true;
            for (std::size_t j = 0; j < count; ++j)
            {
                bandPower += level[j] * level[j];
                numbers = numbers && !std::isnan(t[j]);
                first = std::min(first, t[j]);
                last = std::max(last, t[j]);
            }
            orderable = orderable && numbers;
            power[b] = bandPower;
            if (numbers)
            {
                earliest[b] = first;
                latest[b] = last;
            }
            if (b < 32 && count >= sortFrom && !(last - first <= kRangeLimit / centres[b]))
                sorted |= 1u << b;
            if (b < 32 && count >= sortWithOthersFrom && (pairBands & (1u << b)) != 0)
                sorted |= 1u << b;
        }
        if (!orderable)
            sorted = 0;
    }

    // The second half: the values the pair loops read, in the bands of
    // `bands` whose bit is set in placed (all from band 32 on), with angles
    // taken relative to the first arrival of ref. The other bands' values
    // are left as they were: no pair loop may read them.
    void place(const BandMajorArrivals& in, const double* centres, std::size_t bands, const BandMajorArrivals& ref,
               std::uint32_t placed)
    {
        if (count == 0)
            return;
        const auto isPlaced = [placed](std::size_t b) { return b >= 32 || (placed & (1u << b)) != 0; };
        order.resize(count);
        std::iota(order.begin(), order.end(), 0u);
        bool ordered = false;
        for (std::size_t b = 0; b < bands; ++b)
        {
            if (!isPlaced(b))
                continue;
            const double* level = in.level + b * in.stride;
            const double* t = in.delay + b * in.stride;
            const double* p = in.phase + b * in.stride;
            if ((sorted & (1u << b)) != 0)
            {
                sortByDelay(t, ordered);
                ordered = true;
            }
            // Each band's values go straight to their place in delay order.
            const double t0 = ref.delay[b * ref.stride], p0 = ref.phase[b * ref.stride], f = centres[b];
            for (std::size_t i = 0; i < count; ++i)
            {
                const std::uint32_t j = order[i];
                const std::size_t cell = b * count + i;
                angles[cell] = kTwoPi * f * (t[j] - t0) - (p[j] - p0);
                delay[cell] = t[j];
                // The amplitude waits here for its cosine and sine.
                inPhase[cell] = level[j];
            }
            if (!allPairs)
                for (std::size_t i = 0; i < count; ++i)
                    mask[b * count + i] = in.masks[order[i]];
        }
        // The sines and cosines of each run of placed bands at once.
        for (std::size_t b = 0; b < bands;)
        {
            if (!isPlaced(b))
            {
                ++b;
                continue;
            }
            std::size_t end = b + 1;
            while (end < bands && isPlaced(end))
                ++end;
            const std::size_t from = b * count, cells = (end - b) * count;
            detail::sinCos(angles.data() + from, sines.data() + from, cosines.data() + from, cells);
            for (std::size_t i = from; i < from + cells; ++i)
            {
                quadrature[i] = inPhase[i] * sines[i];
                inPhase[i] *= cosines[i];
            }
            b = end;
        }
    }

private:
    // Puts order (arrival indices) in the order of the band's delays t.
    // Equal delays keep arrival order, so that a sum never depends on how the
    // sort broke ties. Delays differ little from band to band, so a band after
    // the first one sorted starts from the order of the one before, and an
    // insertion sort has little to move.
    void sortByDelay(const double* t, bool nearlyOrdered)
    {
        const auto before = [t](std::uint32_t a, std::uint32_t b) { return t[a] < t[b] || (t[a] == t[b] && a < b); };
        if (!nearlyOrdered)
        {
            std::sort(order.begin(), order.end(), before);
            return;
        }
        for (std::size_t i = 1; i < count; ++i)
        {
            const std::uint32_t moving = order[i];
            std::size_t at = i;
            for (; at > 0 && before(moving, order[at - 1]); --at)
                order[at] = order[at - 1];
            order[at] = moving;
        }
    }

    // Scratch space, reused.
    std::vector<double> angles, sines, cosines;
    std::vector<std::uint32_t> order;
};

// The layout buffers are reused from point to point on each worker thread.
thread_local Layout layout;
thread_local std::array<Layout, maxArrivalGroups> groupLayouts;
// One per array of a sum kept by arrays, and one for an edited array's arrivals before.
thread_local std::vector<Layout> arrayLayouts;
thread_local Layout wasLayout;

// The index of the cross-term weight of a pair |x| * 100 = scaled apart (x in
// cycles): the nearest, halves away from zero, as crossTermWeight rounds it,
// computed exactly as (floor(2 scaled) + 1) / 2 since doubling is exact. Pairs
// beyond the table (and NaN) take its last entry, which like every entry from
// 5.51 cycles on is exactly 0: a pair out of range adds an exact 0.
inline int weightIndex(double scaled)
{
    scaled = scaled < kLastIndex ? scaled : kLastIndex;
    return (static_cast<int>(scaled + scaled) + 1) >> 1;
}

// The interference of every pair of arrivals in one band with centre f: the
// sum over j < k of w(f |t_j - t_k|) (a cos A_j * a cos A_k + a sin A_j * a sin A_k),
// where pairs whose band masks share no bit add nothing.
// In delay order (sorted), the arrivals that can still interfere with arrival j
// end before the first one more than the weighted range away (with a margin:
// those in the margin weigh exactly 0), and that end only moves on as j does.
double bandCross(const double* t, const double* in, const double* quad, const std::uint32_t* m, std::size_t n,
                 double f, bool sorted)
{
    const double* weights = CrossTermWeights.data();
    const double reach = kRangeLimit / f;
#ifdef QUANVEL_PAIRS_SSE2
    const __m128d vf = _mm_set1_pd(f), hundred = _mm_set1_pd(100.0), last = _mm_set1_pd(kLastIndex),
                  sign = _mm_set1_pd(-0.0);
    const __m128i one = _mm_set1_epi32(1);
#endif
    double cross = 0.0;
    std::size_t end = 0;
    for (std::size_t j = 0; j + 1 < n; ++j)
    {
        end = pairsEnd(t, n, j, end, reach, sorted);
        const double tj = t[j], ij = in[j], qj = quad[j];
        const std::uint32_t mj = m[j];
        std::size_t k = j + 1;
        double total = 0.0;
#ifdef QUANVEL_PAIRS_SSE2
        // Two pairs per step, the same operations as the scalar term below; two
        // running sums keep the additions from waiting on one another.
        const __m128d vtj = _mm_set1_pd(tj), vij = _mm_set1_pd(ij), vqj = _mm_set1_pd(qj);
        const __m128i vmj = _mm_set1_epi32(static_cast<int>(mj));
        const auto two = [&](std::size_t at) {
            const __m128d apart = _mm_mul_pd(vf, _mm_sub_pd(vtj, _mm_loadu_pd(t + at)));
            // minpd answers its second operand for NaN, as the scalar clamp does.
            const __m128d scaled = _mm_min_pd(_mm_mul_pd(_mm_andnot_pd(sign, apart), hundred), last);
            const __m128i index =
                _mm_srai_epi32(_mm_add_epi32(_mm_cvttpd_epi32(_mm_add_pd(scaled, scaled)), one), 1);
            const __m128d w = _mm_set_pd(weights[_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1))],
                                         weights[_mm_cvtsi128_si32(index)]);
            const __m128d term = _mm_mul_pd(
                w, _mm_add_pd(_mm_mul_pd(vij, _mm_loadu_pd(in + at)), _mm_mul_pd(vqj, _mm_loadu_pd(quad + at))));
            const __m128i masks = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + at));
            const __m128i disjoint = _mm_cmpeq_epi32(_mm_and_si128(masks, vmj), _mm_setzero_si128());
            return _mm_andnot_pd(_mm_castsi128_pd(_mm_unpacklo_epi32(disjoint, disjoint)), term);
        };
        __m128d sum0 = _mm_setzero_pd(), sum1 = _mm_setzero_pd();
        for (; k + 4 <= end; k += 4)
        {
            sum0 = _mm_add_pd(sum0, two(k));
            sum1 = _mm_add_pd(sum1, two(k + 2));
        }
        if (k + 2 <= end)
        {
            sum0 = _mm_add_pd(sum0, two(k));
            k += 2;
        }
        const __m128d sum = _mm_add_pd(sum0, sum1);
        total = _mm_cvtsd_f64(sum) + _mm_cvtsd_f64(_mm_unpackhi_pd(sum, sum));
#endif
        for (; k < end; ++k)
        {
            if ((mj & m[k]) == 0)
                continue;
            const double scaled = std::fabs(f * (tj - t[k])) * 100.0;
            total += weights[weightIndex(scaled)] * (ij * in[k] + qj * quad[k]);
        }
        cross += total;
    }
    return cross;
}

// An arrival takes part only with a full band grid in every array; the
// arrivals of the engine always have one unless their spectrum is empty, and
// an empty one adds neither power nor interference.
bool usable(const Arrival& a, std::uint64_t bands)
{
    return a.getSpectrum().getLevel().getCount() == bands && a.getDelay().getCount() == bands
        && a.getPhase().getCount() == bands;
}

} // namespace

void sumBandMajor(const BandMajorArrivals& arrivals, double* out)
{
    const ValueArray& centres = getBandFrequencies(3);
    const std::size_t bands = centres.getCount();
    layout.fill(arrivals, centres.data(), bands);

    const Layout& lay = layout;
    const std::size_t n = lay.count;
    for (std::size_t b = 0; b < bands; ++b)
    {
        const double f = centres[b];
        const std::size_t at = b * n;
        const double* t = lay.delay.data() + at;
        const double* in = lay.inPhase.data() + at;
        const double* quad = lay.quadrature.data() + at;
        const bool sorted = (lay.sorted & (1u << b)) != 0;
        const double cross = lay.allPairs ? crossAllPairs(t, in, quad, n, f, sorted)
                                          : bandCross(t, in, quad, lay.mask.data() + at, n, f, sorted);
        out[b] = lay.power[b] + 2.0 * cross;
    }
}

bool sumBandMajorGrouped(const BandMajorArrivals& arrivals, const std::uint32_t* groupEnds, std::size_t groups,
                         double* out, double* partials)
{
    bool sameMasks = groups > 0 && groups <= maxArrivalGroups;
    for (std::size_t j = 0; sameMasks && j < arrivals.count; ++j)
        sameMasks = arrivals.masks[j] == arrivals.masks[0] && arrivals.masks[j] != 0;
    if (!sameMasks)
    {
        sumBandMajor(arrivals, out);
        return false;
    }
    const ValueArray& centres = getBandFrequencies(3);
    const std::size_t bands = centres.getCount();
    std::size_t start = 0;
    for (std::size_t g = 0; g < groups; ++g)
    {
        const std::size_t end = std::max<std::size_t>(start, std::min<std::size_t>(groupEnds[g], arrivals.count));
        const BandMajorArrivals part{arrivals.level + start, arrivals.delay + start, arrivals.phase + start,
                                     arrivals.masks + start, end - start, arrivals.stride};
        groupLayouts[g].fill(part, centres.data(), bands, &arrivals);
        start = end;
    }
    const std::size_t slots = arrivalGroupSlots(groups);
    const std::size_t pairs = groups * (groups - 1) / 2;
    for (std::size_t b = 0; b < bands; ++b)
    {
        const double f = centres[b];
        const std::uint32_t bit = 1u << b;
        double* slot = partials + b * slots;
        double total = 0.0;
        for (std::size_t g = 0; g < groups; ++g)
        {
            const Layout& lay = groupLayouts[g];
            const std::size_t at = b * lay.count;
            const double cross = lay.count < 2 ? 0.0
                : crossAllPairs(lay.delay.data() + at, lay.inPhase.data() + at, lay.quadrature.data() + at,
                                lay.count, f, (lay.sorted & bit) != 0);
            slot[g] = lay.power[b] + 2.0 * cross;
            slot[groups + pairs + g] = lay.power[b];
            total += slot[g];
        }
        std::size_t pair = groups;
        for (std::size_t g = 0; g < groups; ++g)
            for (std::size_t h = g + 1; h < groups; ++h, ++pair)
            {
                const Layout& a = groupLayouts[g];
                const Layout& c = groupLayouts[h];
                const std::size_t at = b * a.count, ct = b * c.count;
                const double cross = a.count == 0 || c.count == 0 ? 0.0
                    : crossBetween(a.delay.data() + at, a.inPhase.data() + at, a.quadrature.data() + at, a.count,
                                   c.delay.data() + ct, c.inPhase.data() + ct, c.quadrature.data() + ct, c.count,
                                   f, (a.sorted & c.sorted & bit) != 0);
                slot[pair] = cross;
                total += 2.0 * cross;
            }
        out[b] = total;
    }
    return true;
}

namespace {

bool sameFullMasks(const BandMajorArrivals& arrivals)
{
    for (std::size_t j = 0; j < arrivals.count; ++j)
        if (arrivals.masks[j] != arrivals.masks[0] || arrivals.masks[j] == 0)
            return false;
    return true;
}

// Array a's arrivals, within the point's arrivals (a ends before groupEnds[a]).
BandMajorArrivals arrayPart(const BandMajorArrivals& arrivals, const std::uint32_t* groupEnds, std::size_t a)
{
    const std::size_t start = a == 0 ? 0 : std::min<std::size_t>(groupEnds[a - 1], arrivals.count);
    const std::size_t end = std::max<std::size_t>(start, std::min<std::size_t>(groupEnds[a], arrivals.count));
    return {arrivals.level + start, arrivals.delay + start, arrivals.phase + start, arrivals.masks + start,
            end - start, arrivals.stride};
}

// Whether every arrival of a lies further than the weighted range from every
// arrival of c in band b, so that their interference there is an exact 0
// (not where a delay is not a number).
bool outOfRange(const Layout& a, const Layout& c, std::size_t b, double f)
{
    const double reach = kRangeLimit / f;
    return c.earliest[b] - a.latest[b] > reach || a.earliest[b] - c.latest[b] > reach;
}

// The bands where the point's arrivals spread beyond the weighted range:
// there the pairs of two arrays are taken in delay order.
std::uint32_t spreadBands(const BandMajorArrivals& arrivals, const double* centres, std::size_t bands)
{
    std::uint32_t spread = 0;
    for (std::size_t b = 0; b < bands && b < 32 && arrivals.count > 0; ++b)
    {
        const double* t = arrivals.delay + b * arrivals.stride;
        const auto range = std::minmax_element(t, t + arrivals.count);
        if (!(*range.second - *range.first <= kRangeLimit / centres[b]))
            spread |= 1u << b;
    }
    return spread;
}

// Lays out each array's arrivals apart, all angles taken from the same
// reference arrival, so that any two arrays' layouts can be paired.
void fillArrayLayouts(const BandMajorArrivals& arrivals, const std::uint32_t* groupEnds, std::size_t arrays,
                      const BandMajorArrivals& reference, const double* centres, std::size_t bands)
{
    if (arrayLayouts.size() < arrays)
        arrayLayouts.resize(arrays);
    const std::uint32_t spread = spreadBands(arrivals, centres, bands);
    for (std::size_t g = 0; g < arrays; ++g)
        arrayLayouts[g].fill(arrayPart(arrivals, groupEnds, g), centres, bands, &reference, spread);
}

// An array's power and the interference of its arrivals among themselves in band b.
double ownTerms(const Layout& lay, std::size_t b, double f)
{
    const std::size_t at = b * lay.count;
    const double cross = lay.count < 2 ? 0.0
        : crossAllPairs(lay.delay.data() + at, lay.inPhase.data() + at, lay.quadrature.data() + at, lay.count, f,
                        (lay.sorted & (1u << b)) != 0);
    return lay.power[b] + 2.0 * cross;
}

// The interference of two arrays' arrivals in band b. Arrays whose arrivals
// lie further apart than the weighted range, as those of arrays metres apart
// do in the upper bands, add an exact 0.
double pairTerms(const Layout& a, const Layout& c, std::size_t b, double f)
{
    if (a.count == 0 || c.count == 0)
        return 0.0;
    if (outOfRange(a, c, b, f))
        return 0.0;
    const std::size_t at = b * a.count, ct = b * c.count;
    return crossBetween(a.delay.data() + at, a.inPhase.data() + at, a.quadrature.data() + at, a.count,
                        c.delay.data() + ct, c.inPhase.data() + ct, c.quadrature.data() + ct, c.count, f,
                        (a.sorted & c.sorted & (1u << b)) != 0);
}

} // namespace

bool sumBandMajorByArrays(const BandMajorArrivals& arrivals, const std::uint32_t* groupEnds, std::size_t arrays,
                          const std::size_t* rows, std::size_t rowCount, double* out, double* terms)
{
    if (arrays == 0 || !sameFullMasks(arrivals))
    {
        sumBandMajor(arrivals, out);
        return false;
    }
    const ValueArray& centres = getBandFrequencies(3);
    const std::size_t bands = centres.getCount();
    fillArrayLayouts(arrivals, groupEnds, arrays, arrivals, centres.data(), bands);
    // Where each array's row lies among the slots of a band, if it has one.
    thread_local std::vector<double*> rowOf;
    const std::size_t slots = arrayTermSlots(arrays, rowCount);
    for (std::size_t b = 0; b < bands; ++b)
    {
        const double f = centres[b];
        double* slot = terms + b * slots;
        std::fill(slot, slot + slots, 0.0);
        rowOf.assign(arrays, nullptr);
        for (std::size_t r = 0; r < rowCount; ++r)
            if (rows[r] < arrays)
                rowOf[rows[r]] = slot + arrays * (1 + r);
        double total = 0.0;
        for (std::size_t g = 0; g < arrays; ++g)
        {
            const double own = ownTerms(arrayLayouts[g], b, f);
            slot[g] += own;
            if (rowOf[g])
                rowOf[g][g] = own;
            total += own;
        }
        for (std::size_t g = 0; g < arrays; ++g)
            for (std::size_t h = g + 1; h < arrays; ++h)
            {
                const double cross = pairTerms(arrayLayouts[g], arrayLayouts[h], b, f);
                slot[g] += 2.0 * cross;
                slot[h] += 2.0 * cross;
                if (rowOf[g])
                    rowOf[g][h] = cross;
                if (rowOf[h])
                    rowOf[h][g] = cross;
                total += 2.0 * cross;
            }
        out[b] = total;
    }
    return true;
}

bool sumBandMajorOfOneArray(const BandMajorArrivals& arrivals, const std::uint32_t* groupEnds, std::size_t arrays,
                            std::size_t edited, const BandMajorArrivals* was, double* changed, double* before,
                            double* powers)
{
    if (!sameFullMasks(arrivals) || (was && !sameFullMasks(*was))
        || (was && was->count > 0 && arrivals.count > 0 && was->masks[0] != arrivals.masks[0]))
        return false;
    const ValueArray& centres = getBandFrequencies(3);
    const std::size_t bands = centres.getCount();
    // Any arrival serves as the reference of the angles, so long as every
    // layout paired takes the same one.
    const BandMajorArrivals& reference = arrivals.count > 0 || !was ? arrivals : *was;
    // The edited array's arrivals (now and before) are laid out in every
    // band; every other array's only where they come within range of them:
    // elsewhere its pairs with them add an exact 0 without a loop.
    if (arrayLayouts.size() < arrays)
        arrayLayouts.resize(arrays);
    const std::uint32_t spread = spreadBands(arrivals, centres.data(), bands);
    for (std::size_t h = 0; h < arrays; ++h)
        arrayLayouts[h].measure(arrayPart(arrivals, groupEnds, h), centres.data(), bands, spread);
    if (edited < arrays)
        arrayLayouts[edited].place(arrayPart(arrivals, groupEnds, edited), centres.data(), bands, reference,
                                   ~std::uint32_t(0));
    if (was)
        wasLayout.fill(*was, centres.data(), bands, &reference);
    for (std::size_t h = 0; h < arrays; ++h)
    {
        if (h == edited)
            continue;
        Layout& lay = arrayLayouts[h];
        std::uint32_t needed = 0;
        for (std::size_t b = 0; b < bands && b < 32; ++b)
        {
            const double f = centres[b];
            if ((edited < arrays && arrayLayouts[edited].count > 0 && !outOfRange(arrayLayouts[edited], lay, b, f))
                || (was && wasLayout.count > 0 && !outOfRange(wasLayout, lay, b, f)))
                needed |= 1u << b;
        }
        lay.place(arrayPart(arrivals, groupEnds, h), centres.data(), bands, reference, needed);
    }
    for (std::size_t b = 0; b < bands; ++b)
    {
        const double f = centres[b];
        double power = 0.0;
        for (std::size_t h = 0; h < arrays; ++h)
            power += arrayLayouts[h].power[b];
        powers[b] = power;
        if (edited < arrays)
        {
            const Layout& lay = arrayLayouts[edited];
            double* row = changed + b * arrays;
            for (std::size_t h = 0; h < arrays; ++h)
                row[h] = h == edited ? ownTerms(lay, b, f) : pairTerms(lay, arrayLayouts[h], b, f);
        }
        if (was)
        {
            double* row = before + b * arrays;
            for (std::size_t h = 0; h < arrays; ++h)
                row[h] = h == edited ? 0.0 : pairTerms(wasLayout, arrayLayouts[h], b, f);
        }
    }
    return true;
}

BandSpectrum ArrivalsSumCrossPower::sum(const std::vector<Arrival>& arrivals) const
{
    BandSpectrum result(LevelUnit::Power, PhaseUnit::Delay);
    const std::uint64_t bands = result.getLevel().getCount();
    if (arrivals.empty())
        return result;
    const BandSpectrum& first = arrivals.front().getSpectrum();
    const std::uint64_t c = first.getLevel().getCount();
    if (c == 0 || first.getPhase().getCount() != c || c != bands)
        return result;

    // The usable arrivals, band by band, as the engine's own blocks hold them.
    thread_local std::vector<double> level, delay, phase;
    thread_local std::vector<std::uint32_t> masks;
    std::size_t n = 0;
    for (const auto& a : arrivals)
        n += usable(a, bands) ? 1 : 0;
    level.resize(bands * n);
    delay.resize(bands * n);
    phase.resize(bands * n);
    masks.resize(n);
    std::size_t j = 0;
    for (const auto& a : arrivals)
    {
        if (!usable(a, bands))
            continue;
        const double* l = a.getSpectrum().getLevel().data();
        const double* t = a.getDelay().data();
        const double* p = a.getPhase().data();
        for (std::size_t b = 0; b < bands; ++b)
        {
            level[b * n + j] = l[b];
            delay[b * n + j] = t[b];
            phase[b * n + j] = p[b];
        }
        masks[j] = a.getSpectrum().getMask().getBits();
        ++j;
    }
    sumBandMajor({level.data(), delay.data(), phase.data(), masks.data(), n, n}, result.getLevel().data());
    return result;
}

std::string summationSimdPath()
{
    return simdTargetName(simdTarget());
}

} // namespace quanvel::acoustics
