/*
 * Unit tests pin down how a point set and its result-carrying subclass behave. They cover an empty
 * set's defaults and an equality that compares every point within a float tolerance, plus the
 * array filter, while ignoring change times. They also check that assignment and copying carry the
 * change time along, that point access is bounds-checked, and that copying and comparing from
 * several threads at once finishes. A helper builds numbered grids, and a do-nothing result class
 * lets a result be attached.
 */
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/engine/FieldPointsData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <thread>

using namespace quanvel::acoustics;

namespace
{

// Builds n points 0.5 apart along x at fixed y 2.0 and z 1.2, with identifiers from 100 up; for
// example grid(3) puts point 2 at x 1.0 with id 102, which the assignment test checks.
FieldPoints grid(int n)
{
    FieldPoints set;
    for (int i = 0; i < n; ++i)
        set.addPoint({ 0.5 * i, 2.0, 1.2, static_cast<std::uint64_t>(100 + i) });
    return set;
}

// A result set that only has to exist.
class StubDataSet : public DataSet
{
public:
    void getValues(std::vector<ValueEntry>&, int, double) override {}
    void getRange(double& minimum, double& maximum) const override { minimum = maximum = 0.0; }
};

} // namespace

TEST(FieldPoints, NewSetIsEmptyForEveryArray)
{
    const FieldPoints set;
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.size(), 0u);
    EXPECT_EQ(set.getArrayFilter(), FieldPoints::AllArrays);
    // The default filter is the 64-bit mask with every bit set.
    EXPECT_EQ(set.getArrayFilter(), ~std::uint64_t(0));
    EXPECT_GT(set.getChangeTime(), 0);
}

TEST(FieldPoints, EmptySetsAreEqualWhateverTheirChangeTimes)
{
    const FieldPoints a;
    // The pause gives the second set a different change time, so the equality below shows that
    // change times take no part in comparison.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    const FieldPoints b;
    EXPECT_NE(a.getChangeTime(), b.getChangeTime());
    EXPECT_TRUE(a == b);
}

TEST(FieldPoints, ASetEqualsItself)
{
    const FieldPoints set = grid(5);
    // A set compared with itself must neither throw nor report a difference.
    EXPECT_NO_THROW(EXPECT_TRUE(set == set));
    EXPECT_FALSE(set != set);
}

TEST(FieldPoints, EqualityComparesEveryPointAndTheFilter)
{
    const FieldPoints base = grid(5);
    struct Case
    {
        const char* what;
        std::function<void(FieldPoints&)> change;
        bool equal;
    };
    const Case cases[] = {
        { "unchanged copy", [](FieldPoints&) {}, true },
        { "position within the float tolerance",
          [](FieldPoints& s) {
              auto p = s.getPoints();
              // Moving x by one unit in the last place toward 10 stays inside the comparison's
              // tolerance, so the sets still count as equal.
              p[2].x = std::nextafter(p[2].x, 10.0);
              s.setPoints(p);
          },
          true },
        // The copy keeps the change time: a point between the first and the
        // last moved in place must still count as a change.
        { "middle point moved",
          [](FieldPoints& s) {
              auto p = s.getPoints();
              p[2].y += 0.25;
              s.setPoints(p);
          },
          false },
        { "last point moved",
          [](FieldPoints& s) {
              auto p = s.getPoints();
              p[4].z -= 1.0;
              s.setPoints(p);
          },
          false },
        { "point identifier changed",
          [](FieldPoints& s) {
              auto p = s.getPoints();
              p[3].id = 7;
              s.setPoints(p);
          },
          false },
        { "array filter changed", [](FieldPoints& s) { s.setArrayFilter(42); }, false },
        { "one point more", [](FieldPoints& s) { s.addPoint({ 9.0, 9.0, 9.0, 999 }); }, false },
        { "emptied", [](FieldPoints& s) { s.setPoints({}); }, false },
        { "NaN position",
          [](FieldPoints& s) {
              auto p = s.getPoints();
              // NaN compares unequal to everything, so a NaN coordinate must make the sets differ
              // despite the tolerance.
              p[1].x = std::numeric_limits<double>::quiet_NaN();
              s.setPoints(p);
          },
          false },
    };
    for (const auto& c : cases)
    {
        FieldPoints changed;
        // Assigning rather than copy-constructing exercises operator= for every case, and the
        // assert confirms the change time came along, so only the change itself can make the sets
        // differ.
        changed = base;
        ASSERT_EQ(changed.getChangeTime(), base.getChangeTime());
        c.change(changed);
        EXPECT_EQ(changed == base, c.equal) << c.what;
        // Both operand orders are checked because equality must be symmetric.
        EXPECT_EQ(base == changed, c.equal) << c.what;
    }
}

TEST(FieldPoints, EmptySetsWithDifferentFiltersDiffer)
{
    FieldPoints a, b;
    // With no points at all, the filter alone decides equality.
    b.setArrayFilter(3);
    EXPECT_FALSE(a == b);
}

TEST(FieldPoints, AssignmentCopiesChangeTimePointsAndFilter)
{
    FieldPoints source = grid(3);
    source.setArrayFilter(17);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    FieldPoints target;
    ASSERT_NE(target.getChangeTime(), source.getChangeTime());
    target = source;
    EXPECT_EQ(target.getChangeTime(), source.getChangeTime());
    EXPECT_EQ(target.getArrayFilter(), 17u);
    ASSERT_EQ(target.size(), 3u);
    EXPECT_EQ(target.getPoint(2).id, 102u);
    EXPECT_DOUBLE_EQ(target.getPoint(2).x, 1.0);

    const FieldPoints copied(source);
    EXPECT_TRUE(copied == source);
    EXPECT_EQ(copied.getChangeTime(), source.getChangeTime());

    auto& self = target;
    // Self-assignment must leave the points and the filter intact.
    target = self;
    EXPECT_EQ(target.size(), 3u);
    EXPECT_EQ(target.getArrayFilter(), 17u);
}

TEST(FieldPoints, PointBeyondTheSetThrows)
{
    const FieldPoints set = grid(2);
    EXPECT_THROW(set.getPoint(2), std::out_of_range);
}

TEST(FieldPoints, ConcurrentCopiesAndComparisonsDoNotDeadlock)
{
    // One thread keeps rewriting a's filter while two others compare the sets in both operand
    // orders, and one of them also assigns a to b; the test passes only if every thread finishes.
    FieldPoints a = grid(50), b = grid(50);
    std::atomic<bool> stop { false };
    std::thread writer([&] {
        for (int i = 0; !stop.load(); ++i)
            a.setArrayFilter(static_cast<std::uint64_t>(i % 3));
    });
    std::thread forward([&] {
        for (int i = 0; i < 2000; ++i)
            (void)(a == b);
    });
    std::thread backward([&] {
        for (int i = 0; i < 2000; ++i)
        {
            (void)(b == a);
            b = a;
        }
    });
    forward.join();
    backward.join();
    // The writer stops only after both readers have finished, so every comparison and copy
    // overlaps the writes.
    stop = true;
    writer.join();
    // Whichever filter b copied, it must hold a's 50 points.
    EXPECT_EQ(b.size(), 50u);
}

TEST(FieldPointsData, WithoutResultAnswersEmptyAndTimeZero)
{
    const FieldPointsData data;
    EXPECT_EQ(data.getDataSet(), nullptr);
    EXPECT_EQ(data.getResultTime(), 0);
}

TEST(FieldPointsData, CarriesTheCopiedSetAndItsResult)
{
    FieldPoints set = grid(4);
    set.setArrayFilter(5);
    FieldPointsData data;
    // copyPoints takes over the points, the filter and the change time; the cast limits the
    // comparison to the point-set part.
    data.copyPoints(set);
    EXPECT_TRUE(static_cast<const FieldPoints&>(data) == set);
    EXPECT_EQ(data.getChangeTime(), set.getChangeTime());

    auto result = std::make_shared<StubDataSet>();
    data.setDataSet(result);
    EXPECT_EQ(data.getDataSet(), result);
    // The result time is taken from the attached data set's creation time, which is positive.
    EXPECT_EQ(data.getResultTime(), result->getCreationTime());
    EXPECT_GT(data.getResultTime(), 0);
}
