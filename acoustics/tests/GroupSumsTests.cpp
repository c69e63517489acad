// A point's sum taken array by array, and kept in parts, must give the levels
// of the plain sum; scaled by new gains, the parts must give the levels of a
// new sum, except where the scaled parts cancel, which must be left to a new sum.

#include "acoustics/core/BandTables.h"
#include "acoustics/engine/ArrivalBlock.h"
#include "acoustics/engine/ArrivalsSum.h"
#include "acoustics/engine/DataSetImpl.h"
#include "acoustics/engine/FieldPoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace quanvel::acoustics {
namespace {

constexpr double kHalfTurn = 3.141592653589793; // radians

// One arrival, the same in every band but for its phase there.
struct Arrival1
{
    double level;
    double delay; // seconds
    double phase; // radians
};

// Group g's arrivals follow group g - 1's at the block's one point.
void fill(ArrivalBlock& block, const std::vector<std::vector<Arrival1>>& groups, double levelScale = 1.0,
          std::size_t scaledGroup = 0)
{
    block.reset(1, groups.size());
    std::size_t total = 0;
    for (const auto& g : groups)
        total += g.size();
    block.reserve(total);
    for (std::size_t g = 0; g < groups.size(); ++g)
    {
        for (const Arrival1& a : groups[g])
        {
            const std::size_t j = block.add(0);
            for (std::size_t b = 0; b < BandCount; ++b)
            {
                block.level(0)[b * block.capacity() + j] = a.level * (g == scaledGroup ? levelScale : 1.0);
                block.delay(0)[b * block.capacity() + j] = a.delay;
                block.phase(0)[b * block.capacity() + j] = a.phase;
            }
        }
        block.endGroup(g);
    }
}

std::vector<Arrival1> randomArrivals(std::mt19937& random, std::size_t n, double latest)
{
    std::uniform_real_distribution<double> level(0.01, 1.0), delay(0.0, latest), phase(-kHalfTurn, kHalfTurn);
    std::vector<Arrival1> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back({level(random), delay(random), phase(random)});
    return out;
}

struct Grouping
{
    std::string name;
    std::vector<std::size_t> sizes; // arrivals per array
    double latest;                  // seconds: the spread of their delays
};

void PrintTo(const Grouping& g, std::ostream* out)
{
    *out << g.name;
}

class GroupedSum : public ::testing::TestWithParam<Grouping>
{
};

TEST_P(GroupedSum, EqualsThePlainSumAndItsParts)
{
    std::mt19937 random(7);
    std::vector<std::vector<Arrival1>> groups;
    for (const std::size_t n : GetParam().sizes)
        groups.push_back(randomArrivals(random, n, GetParam().latest));
    ArrivalBlock block;
    fill(block, groups);
    const std::size_t count = groups.size();

    std::vector<double> plain(BandCount), grouped(BandCount), parts(BandCount * arrivalGroupSlots(count));
    sumBandMajor(block.view(0), plain.data());
    ASSERT_TRUE(sumBandMajorGrouped(block.view(0), block.groupEnds(0), count, grouped.data(), parts.data()));
    for (std::size_t b = 0; b < BandCount; ++b)
    {
        ASSERT_NEAR(grouped[b], plain[b], 1e-12 * std::max(1.0, std::abs(plain[b]))) << "band " << b;
        // The parts add up to the sum: each array's own, twice each pair's.
        const double* slot = parts.data() + b * arrivalGroupSlots(count);
        double total = 0.0;
        std::size_t at = 0;
        for (; at < count; ++at)
            total += slot[at];
        for (; at < count + count * (count - 1) / 2; ++at)
            total += 2.0 * slot[at];
        EXPECT_NEAR(total, grouped[b], 1e-12 * std::max(1.0, std::abs(grouped[b]))) << "band " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arrays, GroupedSum,
    ::testing::Values(Grouping{"OneArray", {40}, 0.05}, Grouping{"TwoArraysFewArrivals", {3, 5}, 0.002},
                      // Enough arrivals far enough apart that every band is taken in delay order.
                      Grouping{"TwoArraysInDelayOrder", {60, 48}, 0.2},
                      Grouping{"OneInOrderOneNot", {60, 6}, 0.2},
                      Grouping{"AnArrayUnseen", {30, 0, 30}, 0.1},
                      Grouping{"FourArrays", {30, 25, 40, 12}, 0.1}),
    [](const ::testing::TestParamInfo<Grouping>& info) { return info.param.name; });

TEST(GroupedSum, MoreArraysThanPartsAreKeptForGiveThePlainSumAlone)
{
    std::mt19937 random(3);
    std::vector<std::vector<Arrival1>> groups(maxArrivalGroups + 1, randomArrivals(random, 4, 0.01));
    ArrivalBlock block;
    fill(block, groups);
    std::vector<double> plain(BandCount), grouped(BandCount);
    sumBandMajor(block.view(0), plain.data());
    EXPECT_FALSE(sumBandMajorGrouped(block.view(0), block.groupEnds(0), groups.size(), grouped.data(), nullptr));
    EXPECT_EQ(grouped, plain);
}

// A point whose two arrivals, one per array, meet in opposite phase.
struct Rescaling
{
    std::string name;
    double ratio; // of the second array's amplitude
    bool sure;    // the scaled parts give the level
};

void PrintTo(const Rescaling& r, std::ostream* out)
{
    *out << r.name;
}

class RescaledResult : public ::testing::TestWithParam<Rescaling>
{
};

TEST_P(RescaledResult, GivesANewSumsLevelsOrLeavesThePointToOne)
{
    const std::vector<std::vector<Arrival1>> groups{{{1.0, 0.010, 0.0}}, {{0.5, 0.010, kHalfTurn}}};
    const std::vector<FieldPoint> points{{0.0, 0.0, 0.0, 1}};
    const std::atomic<bool> never{false};
    ArrivalBlock block;
    fill(block, groups);
    DataSetImpl last;
    last.keepGroupSums(1, 2);
    last.sumBlock(block, points, 0, never, 2);

    std::vector<std::size_t> unsure;
    const auto scaled = last.rescaled({1.0, GetParam().ratio}, unsure);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(unsure.empty(), GetParam().sure);
    if (!GetParam().sure)
        return;
    ArrivalBlock fresh;
    fill(fresh, groups, GetParam().ratio, 1);
    std::vector<double> expected(BandCount);
    sumBandMajor(fresh.view(0), expected.data());
    const auto& level = scaled->getResult(0).spectrum.getLevel();
    for (std::size_t b = 0; b < BandCount; ++b)
        EXPECT_NEAR(level[b], expected[b], 1e-12 * expected[b]) << "band " << b;

    // The new result keeps its own parts: a second change scales those.
    const auto twice = scaled->rescaled({2.0, 1.0}, unsure);
    ASSERT_TRUE(twice);
    EXPECT_TRUE(unsure.empty());
    ArrivalBlock again;
    fill(again, {{{2.0, 0.010, 0.0}}, {{0.5 * GetParam().ratio, 0.010, kHalfTurn}}});
    sumBandMajor(again.view(0), expected.data());
    for (std::size_t b = 0; b < BandCount; ++b)
        EXPECT_NEAR(twice->getResult(0).spectrum.getLevel()[b], expected[b], 1e-12 * expected[b]) << "band " << b;
}

INSTANTIATE_TEST_SUITE_P(
    Gains, RescaledResult,
    ::testing::Values(Rescaling{"Louder", 1.5, true}, Rescaling{"Softer", 0.25, true},
                      // 1 and -1 in every band: nothing is left but rounding.
                      Rescaling{"CancellingExactly", 2.0, false}),
    [](const ::testing::TestParamInfo<Rescaling>& info) { return info.param.name; });

TEST(RescaledResult, PartsAreKeptForFewArraysAndUpToTheirSize)
{
    const std::size_t mostPoints = DataSetImpl::maxGroupSumBytes / (BandCount * arrivalGroupSlots(2) * sizeof(double));
    struct Case
    {
        std::size_t points, groups;
        bool kept;
    } cases[] = {{100, 1, true}, {100, maxArrivalGroups, true}, {100, maxArrivalGroups + 1, false},
                 {100, 0, false}, {mostPoints, 2, true}, {mostPoints + 1, 2, false}};
    for (const Case& c : cases)
        EXPECT_EQ(DataSetImpl().keepGroupSums(c.points, c.groups), c.kept)
            << c.points << " points, " << c.groups << " arrays";
}

TEST(RescaledResult, NeedsThePartsOfAsManyArrays)
{
    const std::vector<FieldPoint> points{{0.0, 0.0, 0.0, 1}};
    const std::atomic<bool> never{false};
    ArrivalBlock block;
    fill(block, {{{1.0, 0.0, 0.0}}});
    DataSetImpl plain;
    plain.sumBlock(block, points, 0, never, 1);
    std::vector<std::size_t> unsure;
    EXPECT_FALSE(plain.rescaled({1.0}, unsure)) << "no parts were kept";
    DataSetImpl kept;
    kept.keepGroupSums(1, 1);
    kept.sumBlock(block, points, 0, never, 1);
    EXPECT_FALSE(kept.rescaled({1.0, 1.0}, unsure)) << "parts of one array, ratios of two";
    EXPECT_TRUE(kept.rescaled({1.0}, unsure));
}

} // namespace
} // namespace quanvel::acoustics
