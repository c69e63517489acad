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

// The arrivals of one point, one band at a time, ready for the pair loop.
//
// The interference of a pair, a_j a_k cos((2 pi f t_j - p_j) - (2 pi f t_k - p_k)),
// equals (a_j cos A_j)(a_k cos A_k) + (a_j sin A_j)(a_k sin A_k) with
// A = 2 pi f t - p: one cosine and one sine per arrival and band instead of one
// cosine per pair and band. The weight of a pair still comes from its own delay
// difference, and it is exactly 0 once the pair is 5.51 cycles apart; so each
// band's arrivals are taken in order of delay, and the pairs of an arrival end
// at the first later one that is that far away.
struct BandLayout
{
    // The arrivals in order of their delay in the current band (equal delays
    // in arrival order). Delays differ little from band to band, so each band
    // starts from the order of the one before and an insertion sort is cheap.
    std::vector<std::uint32_t> order;
    std::vector<double> delay; // seconds, in that order
    std::vector<double> inPhase; // a cos A
    std::vector<double> quadrature; // a sin A
    std::vector<std::uint32_t> masks;

    void start(std::size_t count)
    {
        order.resize(count);
        for (std::size_t j = 0; j < count; ++j)
            order[j] = static_cast<std::uint32_t>(j);
        delay.resize(count);
        inPhase.resize(count);
        quadrature.resize(count);
        masks.resize(count);
    }

    void sortBy(const std::vector<const Arrival*>& arrivals, std::size_t band)
    {
        const auto key = [&](std::uint32_t j) { return arrivals[j]->getDelay()[band]; };
        for (std::size_t i = 1; i < order.size(); ++i)
        {
            const std::uint32_t moving = order[i];
            const double t = key(moving);
            std::size_t at = i;
            while (at > 0 && (key(order[at - 1]) > t || (key(order[at - 1]) == t && order[at - 1] > moving)))
            {
                order[at] = order[at - 1];
                --at;
            }
            order[at] = moving;
        }
    }
};

// Reused from point to point on each worker thread.
thread_local BandLayout layout;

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
    const std::size_t n = taking.size();
    bool allPairs = true; // every pair shares a band-mask bit
    for (const Arrival* a : taking)
        allPairs = allPairs && a->getSpectrum().getMask().getBits() != 0
                && a->getSpectrum().getMask() == taking.front()->getSpectrum().getMask();

    BandLayout& lay = layout;
    lay.start(n);
    const double* weights = CrossTermWeights.data();
    const ValueArray& centres = first.getFrequencies();
    double* out = result.getLevel().data();
    for (std::size_t b = 0; b < bands; ++b)
    {
        const double f = centres[b];
        double power = 0.0;
        for (const Arrival* a : taking)
            power += a->getSpectrum().getLevel()[b] * a->getSpectrum().getLevel()[b];

        lay.sortBy(taking, b);
        for (std::size_t i = 0; i < n; ++i)
        {
            const Arrival& a = *taking[lay.order[i]];
            const double level = a.getSpectrum().getLevel()[b];
            const double angle = kTwoPi * f * a.getDelay()[b] - a.getPhase()[b];
            lay.delay[i] = a.getDelay()[b];
            lay.inPhase[i] = level * std::cos(angle);
            lay.quadrature[i] = level * std::sin(angle);
            lay.masks[i] = a.getSpectrum().getMask().getBits();
        }

        const double* t = lay.delay.data();
        const double* ip = lay.inPhase.data();
        const double* q = lay.quadrature.data();
        double cross = 0.0;
        for (std::size_t j = 0; j + 1 < n; ++j)
        {
            const double tj = t[j];
            const double ij = ip[j];
            const double qj = q[j];
            // Two running sums, so that one pair's addition need not wait for
            // the one before.
            double even = 0.0;
            double odd = 0.0;
            std::size_t k = j + 1;
            for (; k < n; ++k)
            {
                // Later entries lie further away in delay: none of them counts.
                const double scaled = std::fabs(f * (tj - t[k])) * 100.0;
                if (!(scaled < kLastWeightedIndex))
                    break;
                if (!allPairs && (lay.masks[j] & lay.masks[k]) == 0)
                    continue;
                const double term = weights[weightIndex(scaled)] * (ij * ip[k] + qj * q[k]);
                if ((k & 1) == 0)
                    even += term;
                else
                    odd += term;
            }
            cross += even + odd;
        }
        out[b] = power + 2.0 * cross;
    }
    return result;
}

} // namespace quanvel::acoustics
