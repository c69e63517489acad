// A point's sum taken array by array, and kept in parts, must give the levels
// of the plain sum; scaled by new gains, the parts must give the levels of a
// new sum, except where the scaled parts cancel, which must be left to a new sum.

#include "acoustics/core/BandTables.h"
#include "acoustics/engine/ArrivalBlock.h"
#include "acoustics/engine/ArrivalsSum.h"
#include "acoustics/engine/DataSetImpl.h"
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/tests/ArrivalsByArray.h"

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

using onepoint::ArrivalsByArray;
using onepoint::fillByArrays;
using onepoint::plainSumOf;
using onepoint::randomArrivalsOf;
using onepoint::withArrayScaled;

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
    ArrivalsByArray groups;
    for (const std::size_t n : GetParam().sizes)
        groups.push_back(randomArrivalsOf(random, n, GetParam().latest));
    ArrivalBlock block;
    fillByArrays(block, groups);
    const std::size_t count = groups.size();

    const std::vector<double> plain = plainSumOf(groups);
    std::vector<double> grouped(BandCount), parts(BandCount * arrivalGroupSlots(count));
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
    const ArrivalsByArray groups(maxArrivalGroups + 1, randomArrivalsOf(random, 4, 0.01));
    ArrivalBlock block;
    fillByArrays(block, groups);
    const std::vector<double> plain = plainSumOf(groups);
    std::vector<double> grouped(BandCount);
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
    const ArrivalsByArray groups{{{1.0, 0.010, 0.0}}, {{0.5, 0.010, kHalfTurn}}};
    const std::vector<FieldPoint> points{{0.0, 0.0, 0.0, 1}};
    const std::atomic<bool> never{false};
    ArrivalBlock block;
    fillByArrays(block, groups);
    DataSetImpl last;
    last.keepGroupSums(1, 2);
    last.sumBlock(block, points, 0, never, 2);

    std::vector<std::size_t> unsure;
    const auto scaled = last.rescaled({1.0, GetParam().ratio}, unsure);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(unsure.empty(), GetParam().sure);
    if (!GetParam().sure)
        return;
    std::vector<double> expected = plainSumOf(withArrayScaled(groups, 1, GetParam().ratio));
    const auto& level = scaled->getResult(0).spectrum.getLevel();
    for (std::size_t b = 0; b < BandCount; ++b)
        EXPECT_NEAR(level[b], expected[b], 1e-12 * expected[b]) << "band " << b;

    // The new result keeps its own parts: a second change scales those.
    const auto twice = scaled->rescaled({2.0, 1.0}, unsure);
    ASSERT_TRUE(twice);
    EXPECT_TRUE(unsure.empty());
    expected = plainSumOf(withArrayScaled(withArrayScaled(groups, 1, GetParam().ratio), 0, 2.0));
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
    fillByArrays(block, {{{1.0, 0.0, 0.0}}});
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
