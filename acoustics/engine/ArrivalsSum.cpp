#include "acoustics/engine/ArrivalsSum.h"

#include "acoustics/core/BandTables.h"
#include "acoustics/core/CrossTermWeights.h"
#include "acoustics/core/UnitConversions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace quanvel::acoustics {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Cross-term weights are looked up at |x| * 100; from this index on they are 0.
constexpr double kLastWeightedIndex = static_cast<double>(CrossTermWeightZeroFrom) - 0.5;

// The arrivals of one point, band by band, ready for the pair loop.
//
// The interference of a pair, a_j a_k cos((2 pi f t_j - p_j) - (2 pi f t_k - p_k)),
// equals (a_j cos A_j)(a_k cos A_k) + (a_j sin A_j)(a_k sin A_k) with
// A = 2 pi f t - p: one cosine and one sine per arrival and band instead of one
// cosine per pair and band. The weight of a pair still comes from its own delay
// difference, and it is exactly 0 once the pair is 5.51 cycles apart; so each
// band's arrivals are taken in order of delay, and the pairs of an arrival end
// at the first later one that is that far away.
struct Layout
{
    struct Entry
    {
        double delay; // seconds
        double inPhase; // a cos A
        double quadrature; // a sin A
        std::uint32_t mask;
        std::uint32_t order; // position among the arrivals
    };

    std::vector<Entry> entries; // [band * count + position in delay order]
    std::vector<double> power; // a^2 per band, summed in arrival order
    std::size_t count = 0;
    bool allPairs = true; // every pair shares a band-mask bit

    void fill(const std::vector<const Arrival*>& usable, const ValueArray& centres, std::size_t bands)
    {
        count = usable.size();
        entries.resize(bands * count);
        power.assign(bands, 0.0);
        allPairs = true;
        const std::uint32_t firstMask = count ? usable[0]->getSpectrum().getMask().getBits() : 0;
        for (std::size_t j = 0; j < count; ++j)
        {
            const Arrival& a = *usable[j];
            const double* level = a.getSpectrum().getLevel().data();
            const double* t = a.getDelay().data();
            const double* p = a.getPhase().data();
            const std::uint32_t mask = a.getSpectrum().getMask().getBits();
            allPairs = allPairs && mask == firstMask && mask != 0;
            for (std::size_t b = 0; b < bands; ++b)
            {
                const double angle = kTwoPi * centres[b] * t[b] - p[b];
                entries[b * count + j] = {t[b], level[b] * std::cos(angle), level[b] * std::sin(angle), mask,
                                          static_cast<std::uint32_t>(j)};
                power[b] += level[b] * level[b];
            }
        }
        // Equal delays keep arrival order, so that a sum never depends on how
        // the sort broke ties.
        for (std::size_t b = 0; b < bands; ++b)
            std::sort(entries.begin() + static_cast<std::ptrdiff_t>(b * count),
                      entries.begin() + static_cast<std::ptrdiff_t>((b + 1) * count),
                      [](const Entry& x, const Entry& y) {
                          return x.delay < y.delay || (x.delay == y.delay && x.order < y.order);
                      });
    }
};

// The layout buffers are reused from point to point on each worker thread.
thread_local Layout layout;

// The index of the cross-term weight of a pair |x| * 100 apart (x in cycles):
// the nearest, halves away from zero, as crossTermWeight rounds it. Exact for
// the non-negative values below the table's end that reach it.
std::size_t weightIndex(double scaled)
{
    const auto whole = static_cast<std::size_t>(scaled);
    return whole + ((scaled - static_cast<double>(whole)) >= 0.5 ? 1 : 0);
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

    std::vector<const Arrival*> taking;
    taking.reserve(arrivals.size());
    for (const auto& a : arrivals)
        if (usable(a, bands))
            taking.push_back(&a);
    layout.fill(taking, first.getFrequencies(), bands);

    Layout& lay = layout;
    const std::size_t n = lay.count;
    const bool allPairs = lay.allPairs;
    const double* weights = CrossTermWeights.data();
    double* out = result.getLevel().data();
    for (std::size_t b = 0; b < bands; ++b)
    {
        const double f = first.getFrequencies()[b];
        const Layout::Entry* e = lay.entries.data() + b * n;
        double cross = 0.0;
        for (std::size_t j = 0; j + 1 < n; ++j)
        {
            const double tj = e[j].delay;
            const double ij = e[j].inPhase;
            const double qj = e[j].quadrature;
            const std::uint32_t mj = e[j].mask;
            double partial = 0.0;
            for (std::size_t k = j + 1; k < n; ++k)
            {
                // Later entries lie further away in delay: none of them counts.
                const double scaled = std::fabs(f * (tj - e[k].delay)) * 100.0;
                if (!(scaled < kLastWeightedIndex))
                    break;
                if (!allPairs && (mj & e[k].mask) == 0)
                    continue;
                partial += weights[weightIndex(scaled)] * (ij * e[k].inPhase + qj * e[k].quadrature);
            }
            cross += partial;
        }
        out[b] = lay.power[b] + 2.0 * cross;
    }
    return result;
}

} // namespace quanvel::acoustics
