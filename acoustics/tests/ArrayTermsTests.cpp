// A point's sum kept by arrays must give the levels of the plain sum, and
// after one array changed, came or went, the terms kept must give the level
// of a new sum of the arrivals now, and terms of their own equal to those a
// new sum by arrays keeps, so that the next edit is right too; where the
// level is a cancellation too deep for the terms' rounding, the point is left
// to a new sum.

#include "acoustics/core/BandTables.h"
#include "acoustics/engine/ArrayTerms.h"
#include "acoustics/engine/ArrivalBlock.h"
#include "acoustics/engine/ArrivalsSum.h"
#include "acoustics/engine/BlockArrivals.h"
#include "acoustics/engine/DataSetImpl.h"
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/tests/ArrivalsByArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace quanvel::acoustics {
namespace {

constexpr double kOpposite = 3.141592653589793; // radians

using onepoint::ArrivalsByArray;
using onepoint::TestArrival;
using onepoint::fillByArrays;
using onepoint::plainSumOf;
using onepoint::powersOf;
using onepoint::randomArrivalsOf;

const std::vector<FieldPoint> kTheOnePoint{{0.0, 0.0, 0.0, 1}};

// A result of the one point, summed by arrays with rows for the arrays named.
std::shared_ptr<DataSetImpl> summedByArrays(const ArrivalsByArray& arrays, std::vector<std::size_t> rows,
                                            const std::shared_ptr<TermsBudget>& budget)
{
    const std::atomic<bool> never{false};
    ArrivalBlock block;
    fillByArrays(block, arrays);
    auto result = std::make_shared<DataSetImpl>();
    result->keepArrayTerms(ArrayTerms::make(1, arrays.size(), std::move(rows), budget));
    result->sumBlock(block, kTheOnePoint, 0, never, block.count(0));
    return result;
}

struct ArraysAndRows
{
    std::string name;
    std::vector<std::size_t> sizes; // arrivals per array
    double latest;                  // seconds: the spread of their delays
    std::vector<std::size_t> rows;
};

void PrintTo(const ArraysAndRows& c, std::ostream* out)
{
    *out << c.name;
}

class SumByArrays : public ::testing::TestWithParam<ArraysAndRows>
{
};

TEST_P(SumByArrays, EqualsThePlainSumAndItsTermsAddUp)
{
    std::mt19937 random(11);
    ArrivalsByArray arrays;
    for (const std::size_t n : GetParam().sizes)
        arrays.push_back(randomArrivalsOf(random, n, GetParam().latest));
    ArrivalBlock block;
    fillByArrays(block, arrays);
    const std::size_t count = arrays.size();
    const std::size_t slots = arrayTermSlots(count, GetParam().rows.size());
    std::vector<double> byArrays(BandCount), terms(BandCount * slots);
    ASSERT_TRUE(sumBandMajorByArrays(block.view(0), block.groupEnds(0), count, GetParam().rows.data(),
                                     GetParam().rows.size(), byArrays.data(), terms.data()));
    const std::vector<double> plain = plainSumOf(arrays);
    const std::vector<double> scale = powersOf(arrays);
    for (std::size_t b = 0; b < BandCount; ++b)
    {
        const double tolerance = 1e-12 * scale[b];
        ASSERT_NEAR(byArrays[b], plain[b], tolerance) << "band " << b;
        const double* slot = terms.data() + b * slots;
        for (std::size_t q = 0; q < GetParam().rows.size(); ++q)
        {
            const std::size_t r = GetParam().rows[q];
            const double* row = slot + count * (1 + q);
            if (r >= count)
            {
                EXPECT_TRUE(std::all_of(row, row + count, [](double v) { return v == 0.0; })) << "band " << b;
                continue;
            }
            // An array's terms are its own and twice its interference with each other array.
            double terms = row[r];
            for (std::size_t h = 0; h < count; ++h)
                terms += h == r ? 0.0 : 2.0 * row[h];
            EXPECT_NEAR(slot[r], terms, tolerance) << "array " << r << ", band " << b;
            // Only array r changed: the sum less its terms is that of the others.
            ArrivalsByArray others = arrays;
            others.erase(others.begin() + static_cast<std::ptrdiff_t>(r));
            EXPECT_NEAR(byArrays[b] - slot[r], plainSumOf(others)[b], tolerance) << "array " << r << ", band " << b;
            // Its own terms are those of its arrivals alone.
            EXPECT_NEAR(row[r], plainSumOf({arrays[r]})[b], tolerance) << "array " << r << ", band " << b;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arrays, SumByArrays,
    ::testing::Values(ArraysAndRows{"ThreeArraysNoRow", {5, 8, 3}, 0.004, {noArray, noArray}},
                      ArraysAndRows{"ThreeArraysTwoRows", {5, 8, 3}, 0.004, {2, 0}},
                      ArraysAndRows{"AnArrayUnseen", {6, 0, 7, 4}, 0.01, {1, 3}},
                      // Enough arrivals far enough apart that every band is taken in delay order.
                      ArraysAndRows{"SixArraysInDelayOrder", {30, 26, 48, 24, 30, 25}, 0.2, {4, noArray}},
                      ArraysAndRows{"ARowForEveryArray", {5, 8, 0, 3}, 0.004, {2, 0, 3, 1}}),
    [](const ::testing::TestParamInfo<ArraysAndRows>& info) { return info.param.name; });

// A change of one array: the arrays before, the rows kept with them, and
// which array changed, came or went.
struct OneArrayStep
{
    std::string name;
    std::vector<std::size_t> sizes; // arrivals per array before
    std::vector<std::size_t> rows;
    OneArrayChange change;
    std::size_t changedSize; // arrivals of the changed or new array now
    double latest;
    // Seconds by which each array's arrivals come after the one's before:
    // far enough, arrays lie beyond one another's weighted range in the upper
    // bands and within it in the lower ones.
    double apart = 0.0;
};

// Array g's arrivals come g times apart later than those drawn.
std::vector<TestArrival> arrivalsOfArray(std::mt19937& random, std::size_t n, double latest, std::size_t g,
                                         double apart)
{
    auto arrivals = randomArrivalsOf(random, n, latest);
    for (auto& a : arrivals)
        a.delay += static_cast<double>(g) * apart;
    return arrivals;
}

void PrintTo(const OneArrayStep& c, std::ostream* out)
{
    *out << c.name;
}

class FollowingOneArray : public ::testing::TestWithParam<OneArrayStep>
{
};

// Follows the change from the result `last` of the arrays before; checks the
// level and the terms after against a sum by arrays of the arrays now.
void expectFollowed(DataSetImpl& last, const ArrivalsByArray& before, const ArrivalsByArray& now, const OneArrayChange& change,
                    const std::shared_ptr<TermsBudget>& budget, const std::string& what)
{
    const std::atomic<bool> never{false};
    const auto rowsBefore = last.arrayTermRows();
    const bool everyRowBefore = std::all_of(rowsBefore.begin(), rowsBefore.end(), [&](std::size_t r) {
        return r < before.size();
    }) && rowsBefore.size() == before.size();
    DataSetImpl next;
    const auto step = next.followOneArray(last, change, now.size(), budget);
    ASSERT_TRUE(step) << what;
    if (everyRowBefore)
    {
        EXPECT_FALSE(step->needsArrivalsBefore()) << what << ": every array's row was kept";
        EXPECT_EQ(step->terms()->rowCount(), now.size()) << what << ": every array keeps a row";
    }
    ArrivalBlock block, was;
    fillByArrays(block, now);
    BandMajorArrivals wasView{};
    if (step->needsArrivalsBefore())
    {
        fillByArrays(was, {before[change.before]});
        wasView = was.view(0);
    }
    double level[BandCount];
    const auto& lastLevel = last.getResult(0).spectrum.getLevel();
    std::copy(lastLevel.data(), lastLevel.data() + BandCount, level);
    EXPECT_TRUE(step->update(0, block.view(0), block.groupEnds(0), step->needsArrivalsBefore() ? &wasView : nullptr,
                             level))
        << what << ": the level is sure";

    const std::vector<double> expected = plainSumOf(now);
    const std::vector<double> scale = powersOf(now);
    const auto& terms = *step->terms();
    ASSERT_EQ(terms.arrays(), now.size()) << what;
    if (change.now != noArray)
    {
        EXPECT_EQ(terms.rows().front(), change.now) << what << ": the edited array keeps its row";
    }
    const std::size_t slots = terms.slotCount();
    std::vector<double> fresh(BandCount), freshTerms(BandCount * slots);
    ASSERT_TRUE(sumBandMajorByArrays(block.view(0), block.groupEnds(0), now.size(), terms.rows().data(),
                                     terms.rows().size(), fresh.data(), freshTerms.data()));
    for (std::size_t b = 0; b < BandCount; ++b)
    {
        EXPECT_LE(std::abs(level[b] - expected[b]), 1e-9 * std::abs(expected[b])) << what << ", band " << b;
        for (std::size_t s = 0; s < slots; ++s)
            EXPECT_NEAR(terms.at(0)[b * slots + s], freshTerms[b * slots + s], 1e-12 * scale[b])
                << what << ", band " << b << ", slot " << s;
    }
}

TEST_P(FollowingOneArray, GivesTheLevelAndTermsOfANewSum)
{
    const OneArrayStep& c = GetParam();
    std::mt19937 random(5);
    ArrivalsByArray before;
    for (const std::size_t n : c.sizes)
        before.push_back(arrivalsOfArray(random, n, c.latest, before.size(), c.apart));
    ArrivalsByArray now = before;
    const auto changed = arrivalsOfArray(random, c.changedSize, c.latest, c.change.now, c.apart);
    if (c.change.before == noArray)
        now.insert(now.begin() + static_cast<std::ptrdiff_t>(c.change.now), changed);
    else if (c.change.now == noArray)
        now.erase(now.begin() + static_cast<std::ptrdiff_t>(c.change.before));
    else
        now[c.change.now] = changed;
    const auto budget = std::make_shared<TermsBudget>(std::size_t(1) << 20);
    const auto last = summedByArrays(before, c.rows, budget);
    // A worker sums other points between: nothing of this one's may stay
    // behind in its scratch space to be taken for the edit's.
    ArrivalsByArray elsewhere;
    for (const auto& a : now)
        elsewhere.push_back(arrivalsOfArray(random, a.size() + 1, c.latest, elsewhere.size(), c.apart));
    summedByArrays(elsewhere, {}, budget);
    expectFollowed(*last, before, now, c.change, budget, "the change");

    // That step's result was never stored, as when the next edit cuts a
    // calculation short: the last result's terms are as they were, and the
    // next step from them gives a new sum's level and terms again.
    expectFollowed(*last, before, now, c.change, budget, "the change after a step cut short");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FollowingOneArray,
    ::testing::Values(
        OneArrayStep{"EditedWithoutItsRow", {5, 8, 3}, {noArray, noArray}, {1, 1}, 6, 0.004},
        OneArrayStep{"EditedFromItsRow", {5, 8, 3}, {0, 1}, {1, 1}, 6, 0.004},
        OneArrayStep{"EditedBesideTheRows", {5, 8, 3, 4}, {0, 3}, {2, 2}, 9, 0.004},
        OneArrayStep{"EditedIntoSight", {5, 0, 3}, {noArray, noArray}, {1, 1}, 4, 0.004},
        OneArrayStep{"EditedOutOfSight", {5, 8, 3}, {2, noArray}, {0, 0}, 0, 0.004},
        OneArrayStep{"Came", {5, 8, 3}, {2, 0}, {noArray, 1}, 7, 0.004},
        OneArrayStep{"WentWithItsRow", {5, 8, 3, 6}, {2, 0}, {2, noArray}, 0, 0.004},
        OneArrayStep{"WentWithoutItsRow", {5, 8, 3, 6}, {3, noArray}, {0, noArray}, 0, 0.004},
        OneArrayStep{"ManyArrivalsInDelayOrder", {30, 26, 48, 24, 30}, {noArray, noArray}, {2, 2}, 40, 0.2},
        // A row for every array: any edit needs only the pairs of the
        // edited array now.
        OneArrayStep{"EditedWithEveryRow", {5, 8, 3}, {2, 0, 1}, {1, 1}, 6, 0.004},
        OneArrayStep{"CameWithEveryRow", {5, 8, 3}, {0, 1, 2}, {noArray, 1}, 7, 0.004},
        OneArrayStep{"WentWithEveryRow", {5, 8, 3, 6}, {3, 2, 1, 0}, {2, noArray}, 0, 0.004},
        // Only the bands where the other arrays come within range of the
        // edited one are laid out and paired with it.
        OneArrayStep{"ArraysApartWithoutItsRow", {6, 7, 5, 6}, {noArray, noArray}, {1, 1}, 8, 0.0005, 0.002},
        OneArrayStep{"ArraysApartWithEveryRow", {6, 7, 5, 6}, {0, 1, 2, 3}, {2, 2}, 4, 0.0005, 0.002},
        OneArrayStep{"ArraysApartInDelayOrder", {30, 26, 28}, {noArray, noArray}, {0, 0}, 30, 0.003, 0.002}),
    [](const ::testing::TestParamInfo<OneArrayStep>& info) { return info.param.name; });

// Where the budget has no room for new terms beside the last result's, the
// step updates those where they lie: still a new sum's level and terms, and
// the last result keeps none.
TEST(FollowingOneArray, UpdatesTheTermsWhereTheyLieWhenNewOnesDoNotFit)
{
    std::mt19937 random(11);
    ArrivalsByArray before;
    for (const std::size_t n : {5, 8, 3})
        before.push_back(randomArrivalsOf(random, n, 0.004));
    ArrivalsByArray now = before;
    now[1] = randomArrivalsOf(random, 6, 0.004);
    const std::size_t bytes = ArrayTerms::bytesPerPoint(3, 3);
    const auto budget = std::make_shared<TermsBudget>(bytes);
    const auto last = summedByArrays(before, {0, 1, 2}, budget);
    ASSERT_EQ(budget->used(), bytes) << "the last result's terms fill the budget";
    expectFollowed(*last, before, now, {1, 1}, budget, "in place");
    DataSetImpl again;
    EXPECT_FALSE(again.followOneArray(*last, {1, 1}, now.size(), budget)) << "the terms went on with the step";
}

// Edits one after the other, each from the terms the one before left: the
// level stays that of a new sum, and the step after the last one the terms
// take is refused.
TEST(FollowingOneArray, StepAfterStepUntilTheTermsAreSummedAnew)
{
    std::mt19937 random(9);
    ArrivalsByArray arrays;
    for (const std::size_t n : {6, 4, 7, 5})
        arrays.push_back(randomArrivalsOf(random, n, 0.006));
    const auto budget = std::make_shared<TermsBudget>(std::size_t(1) << 20);
    auto last = summedByArrays(arrays, {}, budget);
    const std::size_t edited[] = {1, 1, 3, 1, 0, 3, 2, 2};
    static_assert(sizeof(edited) / sizeof(edited[0]) == ArrayTermsStep::maxUpdates, "every step the terms take");
    const std::atomic<bool> never{false};
    for (std::size_t s = 0; s < ArrayTermsStep::maxUpdates; ++s)
    {
        const ArrivalsByArray before = arrays;
        arrays[edited[s]] = randomArrivalsOf(random, arrays[edited[s]].size() + s % 3, 0.006);
        const OneArrayChange change{edited[s], edited[s]};
        auto next = std::make_shared<DataSetImpl>();
        const auto step = next->followOneArray(*last, change, arrays.size(), budget);
        ASSERT_TRUE(step) << "step " << s;
        ArrivalBlock block, was;
        fillByArrays(block, arrays);
        fillByArrays(was, {before[edited[s]]});
        const std::uint8_t seen = 1;
        next->followBlock(*step, block, step->needsArrivalsBefore() ? &was : nullptr, &seen, kTheOnePoint, 0, never,
                          block.count(0));
        const std::vector<double> expected = plainSumOf(arrays);
        for (std::size_t b = 0; b < BandCount; ++b)
            ASSERT_LE(std::abs(next->getResult(0).spectrum.getLevel()[b] - expected[b]), 1e-9 * std::abs(expected[b]))
                << "step " << s << ", band " << b;
        last = next;
    }
    DataSetImpl refused;
    EXPECT_FALSE(refused.followOneArray(*last, {0, 0}, arrays.size(), budget));
}

// One edit of a sequence: the change, the edited array's arrivals now (none
// when it went), and whether the point's level follows from the last one's
// rather than being summed anew.
struct EditOfOneArray
{
    OneArrayChange change;
    std::vector<TestArrival> now;
    bool followed;
};

struct EditsOfOneArray
{
    std::string name;
    ArrivalsByArray first;
    std::vector<std::size_t> rows; // kept with the first sum
    std::vector<EditOfOneArray> edits;
};

void PrintTo(const EditsOfOneArray& c, std::ostream* out)
{
    *out << c.name;
}

class FollowingEditsOneAfterTheOther : public ::testing::TestWithParam<EditsOfOneArray>
{
};

// Each edit follows from the result the one before left. A level that fell
// far over earlier steps still carries the rounding of the largest sums it
// came through: it must be summed anew even where this step's own sizes are
// small, and once it is, the edits after it are followed again.
TEST_P(FollowingEditsOneAfterTheOther, EachLevelIsANewSums)
{
    ArrivalsByArray arrays = GetParam().first;
    const auto budget = std::make_shared<TermsBudget>(std::size_t(1) << 20);
    auto last = summedByArrays(arrays, GetParam().rows, budget);
    const std::atomic<bool> never{false};
    for (std::size_t e = 0; e < GetParam().edits.size(); ++e)
    {
        const EditOfOneArray& edit = GetParam().edits[e];
        const ArrivalsByArray before = arrays;
        if (edit.change.now == noArray)
            arrays.erase(arrays.begin() + static_cast<std::ptrdiff_t>(edit.change.before));
        else
            arrays[edit.change.now] = edit.now;
        auto next = std::make_shared<DataSetImpl>();
        const auto step = next->followOneArray(*last, edit.change, arrays.size(), budget);
        ASSERT_TRUE(step) << "edit " << e;
        ArrivalBlock block, was;
        fillByArrays(block, arrays);
        fillByArrays(was, {before[edit.change.before]});
        const BandMajorArrivals wasView = was.view(0);
        const BandMajorArrivals* wasHere = step->needsArrivalsBefore() ? &wasView : nullptr;
        // Asked of a copy of the last level: the step writes new terms, which
        // the block's follow-up writes again.
        double level[BandCount];
        const auto& lastLevel = last->getResult(0).spectrum.getLevel();
        std::copy(lastLevel.data(), lastLevel.data() + BandCount, level);
        EXPECT_EQ(step->update(0, block.view(0), block.groupEnds(0), wasHere, level), edit.followed) << "edit " << e;
        const std::uint8_t seen = 1;
        next->followBlock(*step, block, wasHere ? &was : nullptr, &seen, kTheOnePoint, 0, never, block.count(0));
        const std::vector<double> expected = plainSumOf(arrays);
        for (std::size_t b = 0; b < BandCount; ++b)
            ASSERT_LE(std::abs(next->getResult(0).spectrum.getLevel()[b] - expected[b]), 1e-9 * std::abs(expected[b]))
                << "edit " << e << ", band " << b;
        last = next;
    }
}

// The first array is 1e10 times louder than the others (in power). Moved
// away, it leaves a level 1e5 below the last one, and again when it is muted
// or moved further: each step alone is sure, the two together are not.
const ArrivalsByArray kOneArrayLoud{
    {{1e5, 0.010, 0.0}}, {{1.0, 0.011, 0.5}}, {{0.8, 0.012, 1.9}}, {{0.6, 0.013, -2.2}}};

INSTANTIATE_TEST_SUITE_P(
    Sequences, FollowingEditsOneAfterTheOther,
    ::testing::Values(
        EditsOfOneArray{"ALoudArrayMovedAwayThenMuted",
                        kOneArrayLoud,
                        {},
                        {{{0, 0}, {{300.0, 0.030, 1.0}}, true},
                         {{0, noArray}, {}, false},
                         {{1, 1}, {{0.5, 0.0115, 0.3}}, true}}},
        EditsOfOneArray{"ALoudArrayMovedAwayTwiceWithEveryRow",
                        kOneArrayLoud,
                        {0, 1, 2, 3},
                        {{{0, 0}, {{300.0, 0.030, 1.0}}, true},
                         {{0, 0}, {{1.0, 0.020, 2.5}}, false},
                         {{3, 3}, {{0.4, 0.0125, 1.2}}, true}}}),
    [](const ::testing::TestParamInfo<EditsOfOneArray>& info) { return info.param.name; });

// The third array comes to cancel the first two exactly: nothing is left of
// the level but rounding, which the terms cannot be trusted with.
TEST(FollowingOneArray, LeavesADeepCancellationToANewSum)
{
    const ArrivalsByArray before{{{1.0, 0.010, 0.0}}, {{0.5, 0.010, kOpposite}}, {{0.25, 0.010, kOpposite}}};
    ArrivalsByArray now = before;
    now[2] = {{0.5, 0.010, kOpposite}};
    const auto budget = std::make_shared<TermsBudget>(std::size_t(1) << 20);
    const auto last = summedByArrays(before, {}, budget);
    DataSetImpl next;
    const auto step = next.followOneArray(*last, {2, 2}, now.size(), budget);
    ASSERT_TRUE(step);
    ArrivalBlock block, was;
    fillByArrays(block, now);
    fillByArrays(was, {before[2]});
    double level[BandCount];
    const auto& lastLevel = last->getResult(0).spectrum.getLevel();
    std::copy(lastLevel.data(), lastLevel.data() + BandCount, level);
    const BandMajorArrivals wasView = was.view(0);
    EXPECT_FALSE(step->update(0, block.view(0), block.groupEnds(0), &wasView, level));
    EXPECT_TRUE(std::equal(level, level + BandCount, lastLevel.data())) << "an unsure level is left as it was";

    // Followed as a block, the point is summed anew.
    const std::atomic<bool> never{false};
    const std::uint8_t seen = 1;
    next.followBlock(*step, block, &was, &seen, kTheOnePoint, 0, never, 3);
    const std::vector<double> expected = plainSumOf(now);
    const std::vector<double> scale = powersOf(now);
    for (std::size_t b = 0; b < BandCount; ++b)
        EXPECT_NEAR(next.getResult(0).spectrum.getLevel()[b], expected[b], 1e-15 * scale[b]) << "band " << b;
}

// Terms are made only within the engine's budget, which they give back.
TEST(ArrayTermsBudget, TakesWhatFitsAndGivesItBack)
{
    const std::size_t perPoint = ArrayTerms::bytesPerPoint(5, ArrayTerms::fewRows);
    const auto budget = std::make_shared<TermsBudget>(150 * perPoint);
    auto first = ArrayTerms::make(100, 5, {}, budget);
    ASSERT_TRUE(first);
    EXPECT_EQ(budget->used(), 100 * perPoint);
    EXPECT_FALSE(ArrayTerms::make(51, 5, {}, budget));
    auto second = ArrayTerms::make(50, 5, {}, budget);
    EXPECT_TRUE(second);
    first.reset();
    second.reset();
    EXPECT_EQ(budget->used(), 0u);
    EXPECT_TRUE(ArrayTerms::make(150, 5, {}, budget));
}

// Rows for every array are kept where they fit, those named first; else
// rows for the first arrays named, as few as ever.
TEST(ArrayTermsBudget, KeepsARowForEveryArrayWhereItFits)
{
    const auto bytesOf = [](std::size_t points, std::size_t rows) {
        return points * ArrayTerms::bytesPerPoint(5, rows);
    };
    struct Case
    {
        std::size_t budget;
        std::vector<std::size_t> rows; // expected, empty for none
    } cases[] = {{bytesOf(10, 5), {3, 1, 0, 2, 4}},
                 {bytesOf(10, 5) - 1, {3, 1}},
                 {bytesOf(10, ArrayTerms::fewRows), {3, 1}},
                 {bytesOf(10, ArrayTerms::fewRows) - 1, {}}};
    for (const Case& c : cases)
    {
        const auto budget = std::make_shared<TermsBudget>(c.budget);
        const auto terms = ArrayTerms::makeWithEveryRow(10, 5, {3, 1, 3, noArray}, budget);
        ASSERT_EQ(static_cast<bool>(terms), !c.rows.empty()) << c.budget << " bytes";
        if (!terms)
            continue;
        EXPECT_EQ(terms->rows(), c.rows) << c.budget << " bytes";
        EXPECT_EQ(budget->used(), bytesOf(10, c.rows.size())) << c.budget << " bytes";
    }
    const std::size_t many = ArrayTerms::everyRowUpTo + 1;
    const auto ample = std::make_shared<TermsBudget>(std::size_t(1) << 30);
    const auto terms = ArrayTerms::makeWithEveryRow(10, many, {4}, ample);
    ASSERT_TRUE(terms);
    EXPECT_EQ(terms->rows(), (std::vector<std::size_t>{4, 0})) << many << " arrays keep few rows";
}

// A spare of the same size, held by nothing else, serves as the new terms
// within the bytes it already holds, with nothing of it taken as kept; any
// other spare is passed over for new memory.
TEST(ArrayTermsBudget, WritesIntoASpareOfTheSameSize)
{
    const auto budget = std::make_shared<TermsBudget>(std::size_t(1) << 24);
    const auto otherBudget = std::make_shared<TermsBudget>(std::size_t(1) << 24);
    struct Case
    {
        std::string name;
        std::size_t points, arrays, rows;
        bool heldElsewhere;
        const std::shared_ptr<TermsBudget>* of;
        bool taken;
    } cases[] = {{"TheSameSize", 10, 4, 4, false, &budget, true},
                 {"HeldElsewhere", 10, 4, 4, true, &budget, false},
                 {"OtherPoints", 11, 4, 4, false, &budget, false},
                 {"OtherArrays", 10, 3, 4, false, &budget, false},
                 {"OtherRows", 10, 4, 2, false, &budget, false},
                 {"AnotherEnginesBudget", 10, 4, 4, false, &otherBudget, false}};
    for (const Case& c : cases)
    {
        std::vector<std::size_t> rows(c.rows);
        std::iota(rows.begin(), rows.end(), 0);
        auto spare = ArrayTerms::make(c.points, c.arrays, rows, *c.of);
        ASSERT_TRUE(spare) << c.name;
        spare->setKept(3, true);
        spare->updates = 5;
        const ArrayTerms* const raw = spare.get();
        const auto holder = c.heldElsewhere ? spare : nullptr;
        const std::size_t used = budget->used();
        const auto terms = ArrayTerms::make(10, 4, {2, 1, 0, 3}, budget, std::move(spare));
        ASSERT_TRUE(terms) << c.name;
        EXPECT_EQ(terms.get() == raw, c.taken) << c.name;
        EXPECT_EQ(budget->used() == used, c.taken) << c.name << ": a spare holds its bytes already";
        EXPECT_EQ(terms->rows(), (std::vector<std::size_t>{2, 1, 0, 3})) << c.name;
        EXPECT_FALSE(terms->kept(3)) << c.name << ": no point of the new terms is written yet";
        EXPECT_EQ(terms->updates, 0u) << c.name;
    }
    EXPECT_EQ(budget->used(), 0u);
    EXPECT_EQ(otherBudget->used(), 0u);
}

// Readings of arrays told apart by their gain alone.
std::vector<ArraySnapshot> readings(std::vector<double> gains)
{
    std::vector<ArraySnapshot> out;
    for (const double gain : gains)
    {
        ArraySnapshot s;
        s.gain = gain;
        out.push_back(s);
    }
    return out;
}

TEST(OneArrayChangeBetweenReadings, IsFoundWhereExactlyOneArrayChangedCameOrWent)
{
    struct Case
    {
        const char* name;
        std::vector<double> before, now;
        bool found;
        OneArrayChange change;
    } cases[] = {
        {"the second changed", {1, 2, 3}, {1, 5, 3}, true, {1, 1}},
        {"the last changed", {1, 2, 3}, {1, 2, 5}, true, {2, 2}},
        {"one came second", {1, 2, 3}, {1, 5, 2, 3}, true, {noArray, 1}},
        {"one came last", {1, 2, 3}, {1, 2, 3, 5}, true, {noArray, 3}},
        {"the first went", {1, 2, 3}, {2, 3}, true, {0, noArray}},
        {"the last went", {1, 2, 3}, {1, 2}, true, {2, noArray}},
        {"none changed", {1, 2, 3}, {1, 2, 3}, false, {}},
        {"two changed", {1, 2, 3}, {4, 2, 5}, false, {}},
        {"two swapped", {1, 2, 3}, {2, 1, 3}, false, {}},
        {"one went, one changed", {1, 2, 3}, {1, 5}, false, {}},
        {"two came", {1, 2}, {1, 2, 3, 4}, false, {}},
    };
    for (const Case& c : cases)
    {
        OneArrayChange change;
        ASSERT_EQ(findOneArrayChange(readings(c.before), readings(c.now), change), c.found) << c.name;
        if (!c.found)
            continue;
        EXPECT_EQ(change.before, c.change.before) << c.name;
        EXPECT_EQ(change.now, c.change.now) << c.name;
    }
}

} // namespace
} // namespace quanvel::acoustics
