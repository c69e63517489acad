// The vector pair loop on every instruction set this processor runs, against
// a plain loop over the same pairs.

#include "acoustics/engine/PairSums.h"

#include "acoustics/core/CrossTermWeights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

namespace quanvel::acoustics {
namespace {

double plainCross(const std::vector<double>& t, const std::vector<double>& in, const std::vector<double>& quad,
                  std::size_t n, double f)
{
    double cross = 0.0;
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t k = j + 1; k < n; ++k)
            cross += crossTermWeight(f * (t[j] - t[k]), 3) * (in[j] * in[k] + quad[j] * quad[k]);
    return cross;
}

class ResetTarget : public ::testing::Test
{
protected:
    void TearDown() override { forceSimdTarget(0); }
};

TEST_F(ResetTarget, EveryInstructionSetAgreesWithAPlainLoop)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> delay(0.0, 0.004), level(-1.0, 1.0);
    const auto targets = simdTargets();
    ASSERT_FALSE(targets.empty());
    for (const auto target : targets)
    {
        forceSimdTarget(target);
        ASSERT_EQ(simdTarget(), target) << simdTargetName(target);
        // Counts around every vector width, delays spread over several cycles
        // at the higher bands so that the weights fall to 0 within a set.
        for (const std::size_t n : {0u, 1u, 2u, 3u, 7u, 8u, 9u, 17u, 40u, 144u})
            for (const double f : {31.5, 1000.0, 16000.0})
            {
                // The padding the loop may read holds what must not reach the sum.
                std::vector<double> t(n + pairPadding, nan), in(n + pairPadding, nan), quad(n + pairPadding, nan);
                for (std::size_t i = 0; i < n; ++i)
                {
                    t[i] = delay(random);
                    in[i] = level(random);
                    quad[i] = level(random);
                }
                const double expected = plainCross(t, in, quad, n, f);
                EXPECT_NEAR(crossAllPairs(t.data(), in.data(), quad.data(), n, f, false), expected,
                            1e-12 * std::max(1.0, std::fabs(expected)))
                    << simdTargetName(target) << " n " << n << " f " << f;
                std::vector<std::size_t> order(n);
                for (std::size_t i = 0; i < n; ++i)
                    order[i] = i;
                std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return t[a] < t[b]; });
                std::vector<double> ts(n + pairPadding, nan), is(n + pairPadding, nan), qs(n + pairPadding, nan);
                for (std::size_t i = 0; i < n; ++i)
                {
                    ts[i] = t[order[i]];
                    is[i] = in[order[i]];
                    qs[i] = quad[order[i]];
                }
                EXPECT_NEAR(crossAllPairs(ts.data(), is.data(), qs.data(), n, f, true), expected,
                            1e-12 * std::max(1.0, std::fabs(expected)))
                    << simdTargetName(target) << " sorted, n " << n << " f " << f;
            }
    }
}

// Arrivals of two arrays: every pair of one of each, in any order and in
// delay order, against a plain loop over those pairs.
TEST_F(ResetTarget, EveryInstructionSetAgreesWithAPlainLoopBetweenTwoSets)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> delay(0.0, 0.004), level(-1.0, 1.0);
    struct Arrivals
    {
        std::vector<double> t, in, quad;
    };
    // n arrivals, in delay order when sorted, and the padding the loop may
    // read holding what must not reach the sum.
    const auto make = [&](std::size_t n, bool sorted) {
        Arrivals a{std::vector<double>(n + pairPadding, nan), std::vector<double>(n + pairPadding, nan),
                   std::vector<double>(n + pairPadding, nan)};
        for (std::size_t i = 0; i < n; ++i)
            a.t[i] = delay(random);
        if (sorted)
            std::sort(a.t.begin(), a.t.begin() + static_cast<std::ptrdiff_t>(n));
        for (std::size_t i = 0; i < n; ++i)
        {
            a.in[i] = level(random);
            a.quad[i] = level(random);
        }
        return a;
    };
    for (const auto target : simdTargets())
    {
        forceSimdTarget(target);
        ASSERT_EQ(simdTarget(), target) << simdTargetName(target);
        for (const auto& [na, nb] : {std::pair<std::size_t, std::size_t>{0, 5}, {5, 0}, {1, 1}, {3, 9}, {17, 8},
                                     {40, 72}, {72, 72}})
            for (const double f : {31.5, 1000.0, 16000.0})
                for (const bool sorted : {false, true})
                {
                    const Arrivals a = make(na, sorted), b = make(nb, sorted);
                    double expected = 0.0;
                    for (std::size_t j = 0; j < na; ++j)
                        for (std::size_t k = 0; k < nb; ++k)
                            expected += crossTermWeight(f * (a.t[j] - b.t[k]), 3)
                                * (a.in[j] * b.in[k] + a.quad[j] * b.quad[k]);
                    EXPECT_NEAR(crossBetween(a.t.data(), a.in.data(), a.quad.data(), na, b.t.data(), b.in.data(),
                                             b.quad.data(), nb, f, sorted),
                                expected, 1e-12 * std::max(1.0, std::fabs(expected)))
                        << simdTargetName(target) << (sorted ? " sorted" : "") << ", " << na << " and " << nb
                        << " arrivals, f " << f;
                }
    }
}

// The loop takes a band whose pairs all lie within the taper's inner part, and
// the pairs of a row in delay order that lie within one part, without the
// other part's formula: pairs either side of that boundary (one scale, 2.754
// cycles), of the table's end and of the range keep their own weights.
TEST_F(ResetTarget, PairsEitherSideOfThePartsOfTheTaperKeepTheirWeights)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double f = 1000.0;
    // Delay differences as the loop scales them, |f dt| * 100.
    const double widths[] = {0.0, 100.0, 274.9, 275.0, 275.2, 275.5, 275.7, 276.0, 400.0, 550.9, 551.2, 600.0};
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> level(-1.0, 1.0);
    for (const auto target : simdTargets())
    {
        forceSimdTarget(target);
        for (const double width : widths)
            // Two arrivals that far apart, then 40 spread evenly over that width.
            for (const std::size_t n : {2u, 40u})
            {
                std::vector<double> t(n + pairPadding, nan), in(n + pairPadding, nan), quad(n + pairPadding, nan);
                for (std::size_t i = 0; i < n; ++i)
                {
                    t[i] = 0.01 + width / (100.0 * f) * static_cast<double>(i) / static_cast<double>(n - 1);
                    in[i] = level(random);
                    quad[i] = level(random);
                }
                const double expected = plainCross(t, in, quad, n, f);
                const double tolerance = 1e-12 * std::max(1.0, std::fabs(expected));
                for (const bool sorted : {false, true})
                    EXPECT_NEAR(crossAllPairs(t.data(), in.data(), quad.data(), n, f, sorted), expected, tolerance)
                        << simdTargetName(target) << " width " << width << ", " << n << " arrivals"
                        << (sorted ? ", sorted" : "");
                // The same arrivals as two sets, every other one in each.
                std::vector<double> ta, ia, qa, tb, ib, qb;
                double between = 0.0;
                for (std::size_t i = 0; i < n; ++i)
                {
                    auto [ts, is, qs] = i % 2 == 0 ? std::tie(ta, ia, qa) : std::tie(tb, ib, qb);
                    ts.push_back(t[i]);
                    is.push_back(in[i]);
                    qs.push_back(quad[i]);
                    for (std::size_t k = i % 2 == 0 ? 1 : 0; k < n; k += 2)
                        if (i % 2 == 0)
                            between += crossTermWeight(f * (t[i] - t[k]), 3) * (in[i] * in[k] + quad[i] * quad[k]);
                }
                const std::size_t na = ta.size(), nb = tb.size();
                for (auto* v : {&ta, &ia, &qa, &tb, &ib, &qb})
                    v->resize(v->size() + pairPadding, nan);
                for (const bool sorted : {false, true})
                    EXPECT_NEAR(crossBetween(ta.data(), ia.data(), qa.data(), na, tb.data(), ib.data(), qb.data(), nb,
                                             f, sorted),
                                between, 1e-12 * std::max(1.0, std::fabs(between)))
                        << simdTargetName(target) << " width " << width << ", " << n << " arrivals in two sets"
                        << (sorted ? ", sorted" : "");
            }
    }
}

TEST_F(ResetTarget, APairOutOfRangeOrNotANumberWeighsNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto target : simdTargets())
    {
        forceSimdTarget(target);
        // Eight arrivals one second apart at 1 kHz: every pair is far out of range.
        std::vector<double> t = {0, 1, 2, 3, 4, 5, 6, 7}, in(8 + pairPadding, 1.0), quad(8 + pairPadding, 1.0);
        t.resize(8 + pairPadding, 0.0);
        EXPECT_EQ(crossAllPairs(t.data(), in.data(), quad.data(), 8, 1000.0, false), 0.0)
            << simdTargetName(target);
        t = {0, nan, 0, 0, nan, 0, 0, 0};
        t.resize(8 + pairPadding, 0.0);
        // The pairs without NaN: 6 arrivals at delay 0, 15 pairs of weight 1 and term 2.
        EXPECT_EQ(crossAllPairs(t.data(), in.data(), quad.data(), 8, 1000.0, false), 30.0)
            << simdTargetName(target);
    }
}

} // namespace
} // namespace quanvel::acoustics
