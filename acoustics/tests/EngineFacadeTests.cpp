#include "acoustics/beams/LoudspeakerClusterImpl.h"
#include "acoustics/core/PropChangeCollection.h"
#include "acoustics/engine/AcousticsRegistry.h"
#include "acoustics/engine/ArrivalsSum.h"
#include "acoustics/engine/DataSetImpl.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/Surfaces.h"
#include "acoustics/engine/VelkorAcousticsImpl.h"
#include "acoustics/tests/EngineTestSupport.h"
#include "acoustics/tests/SetArrivals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace quanvel::acoustics {
namespace {

using testing::RecordingListener;
using Kind = RecordingListener::Kind;

// A disabled engine with one listener; removes it before the engine goes.
struct Engine
{
    std::shared_ptr<VelkorAcousticsImpl> engine = std::make_shared<VelkorAcousticsImpl>();
    RecordingListener listener;

    Engine() { engine->addCalcListener(&listener); }
    ~Engine()
    {
        engine->removeCalcListener(&listener);
        engine.reset();
    }
    VelkorAcousticsImpl* operator->() { return engine.get(); }
};

// The levels of a set summed straight from its arrivals, without the engine's
// jobs: what every calculation of that scene must give.
std::vector<double> fromScratch(const Clusters::List& arrays, const std::vector<std::shared_ptr<ISurface>>& blockers,
                                const FieldPoints& points)
{
    Surfaces surfaces;
    for (const auto& s : blockers)
        surfaces.add(s);
    ArrivalsList list(points.size());
    const std::atomic<bool> running{false};
    computeSetArrivals(arrays, surfaces, points, list, 0, list.size(), running);
    auto result = std::make_shared<FieldPointsData>();
    result->copyPoints(points);
    auto data = std::make_shared<DataSetImpl>();
    const std::atomic<bool> notCancelled{false};
    data->sumChunk(list, 0, list.size(), notCancelled, 1);
    result->setDataSet(data);
    return testing::levels(result);
}

TEST(EngineRegistry, SameIdSameEngineUntilReleased)
{
    auto first = getAcousticsInstance(7);
    EXPECT_EQ(first, getAcousticsInstance(7));
    EXPECT_NE(first, getAcousticsInstance(8));
    releaseAcousticsInstance(7);
    auto second = getAcousticsInstance(7);
    EXPECT_NE(first, second);
    // The old holder keeps a working engine.
    EXPECT_EQ(first->getVersion(), (IVelkorAcoustics::Version{1, 0, 2, 0}));
    first->recalculate(true);
    EXPECT_FALSE(first->isCalculating());
    releaseAcousticsInstance(7);
    releaseAcousticsInstance(8);
    releaseAcousticsInstance(99); // absent: ignored
}

TEST(EngineFacade, NewEngineIsDisabledIdleAndHasNoResults)
{
    Engine e;
    EXPECT_FALSE(e->isEnabled());
    EXPECT_FALSE(e->isCalculating());
    EXPECT_FALSE(e->getResult(1));
    EXPECT_EQ(e->getVersion(), (IVelkorAcoustics::Version{1, 0, 2, 0}));
}

TEST(EngineFacade, WithoutArraysNothingIsPlanned)
{
    Engine e;
    e->setFieldPoints(1, testing::grid(0, 0, 1, 4, 4, 1.0));
    e->recalculate(true);
    e->setEnabled(true);
    e->setEnabled(false);
    EXPECT_FALSE(e->getResult(1));
    EXPECT_TRUE(e.listener.calls().empty()) << e.listener.describe();
}

TEST(EngineFacade, RecalculateAndWaitDeliversEverySetOnceThenFinishes)
{
    auto array = testing::standardArray(1, 1, 5.0, -2.0, 3.0);
    ASSERT_TRUE(array);
    Engine e;
    e->addLoudspeakerCluster(array);
    // Sets large enough to be split over every worker thread, and small ones.
    e->setFieldPoints(1, testing::grid(0, 0, 1.2, 40, 30, 0.5, 1));
    e->setFieldPoints(2, testing::grid(0, 20, 1.2, 3, 1, 0.5, 5000));
    e->setFieldPoints(3, testing::grid(0, 25, 1.2, 25, 20, 0.5, 6000));
    for (int round = 0; round < 3; ++round)
    {
        e.listener.clear();
        e->recalculate(true);
        ASSERT_TRUE(e.listener.waitFor(Kind::Finished)) << e.listener.describe();
        const auto calls = e.listener.calls();
        // started, each set's result once, finished: a chunk that ends early
        // neither publishes a partial result nor ends the calculation.
        ASSERT_EQ(calls.size(), 5u) << e.listener.describe();
        EXPECT_EQ(calls.front().kind, Kind::Started);
        EXPECT_EQ(calls.back().kind, Kind::Finished);
        EXPECT_EQ(e.listener.count(Kind::Ready), 3u) << e.listener.describe();
        for (std::uint64_t id : {1u, 2u, 3u})
            ASSERT_TRUE(e->getResult(id)) << id;
    }
    EXPECT_FALSE(e->isCalculating());
    EXPECT_EQ(testing::levels(e->getResult(1)).size(), 1200u);
    e->removeLoudspeakerCluster(array);
}

TEST(EngineFacade, ResultEqualsTheArrivalsSummedDirectly)
{
    auto left = testing::standardArray(2, 2, 4.0, -2.0, 4.0);
    auto right = testing::standardArray(1, 1, 12.0, -2.0, 4.0);
    ASSERT_TRUE(left && right);
    auto blocker = std::make_shared<testing::FixedSurface>(1e9);
    Engine e;
    e->addSurface(blocker);
    e->addLoudspeakerCluster(left);
    e->addLoudspeakerCluster(right);
    auto points = testing::grid(0, 0, 1.2, 20, 15, 0.7);
    e->setFieldPoints(4, points);
    e->recalculate(true);
    const auto expected = fromScratch({left, right}, {blocker}, *points);
    const auto got = testing::levels(e->getResult(4));
    ASSERT_EQ(got.size(), 300u);
    EXPECT_TRUE(testing::sameLevels(got, expected));
    EXPECT_GT(*std::min_element(got.begin(), got.end()), 40.0); // sound everywhere
    e->removeLoudspeakerCluster(left);
    e->removeLoudspeakerCluster(right);
}

TEST(EngineFacade, BlockedPointsHearNothingAndFailingSurfacesBlockNothing)
{
    auto array = testing::standardArray(1, 1, 0.0, -3.0, 2.0);
    ASSERT_TRUE(array);
    Engine e;
    e->addLoudspeakerCluster(array);
    e->setFieldPoints(1, testing::grid(0, 0, 1.2, 5, 5, 1.0));
    auto failing = std::make_shared<testing::FixedSurface>(0.5, true);
    e->addSurface(failing);
    e->recalculate(true);
    const auto open = testing::levels(e->getResult(1));
    ASSERT_EQ(open.size(), 25u);
    EXPECT_GT(*std::min_element(open.begin(), open.end()), 40.0);

    // Hit half a metre from every point: nearer than the array, so it blocks.
    auto wall = std::make_shared<testing::FixedSurface>(0.5);
    e->addSurface(wall);
    e->recalculate(true);
    const auto blocked = testing::levels(e->getResult(1));
    ASSERT_EQ(blocked.size(), 25u);
    for (double level : blocked)
        EXPECT_EQ(level, 0.0);

    // Dropped by its owner: it no longer blocks.
    wall.reset();
    e->recalculate(true);
    EXPECT_EQ(testing::levels(e->getResult(1)), open);
    e->removeLoudspeakerCluster(array);
}

TEST(EngineFacade, FieldPointsAreKeptUntilReplacedAndResultsGoWithTheirSet)
{
    auto array = testing::standardArray(1, 0, 0.0, -3.0, 2.0);
    ASSERT_TRUE(array);
    Engine e;
    e->addLoudspeakerCluster(array);
    e->setFieldPoints(1, testing::grid(0, 0, 1.2, 4, 4, 1.0));
    e->setFieldPoints(2, std::make_shared<FieldPoints>());
    e->setFieldPoints(3, nullptr);
    e->recalculate(true);
    ASSERT_TRUE(e->getResult(1));
    EXPECT_EQ(testing::levels(e->getResult(1)).size(), 16u);
    EXPECT_FALSE(e->getResult(2));

    // Removing a set, or handing in an empty one for it, takes its points out
    // of every later calculation. An emptied set keeps its last result; a
    // removed one, whose id is never handed in again, takes it along, so that
    // maps rebuilt over a long session leave no results behind.
    for (const bool byEmptySet : {false, true})
    {
        SCOPED_TRACE(byEmptySet);
        e->setFieldPoints(1, testing::grid(0, 0, 1.2, 4, 4, 1.0 + byEmptySet));
        e->recalculate(true);
        const auto kept = e->getResult(1);
        ASSERT_TRUE(kept);
        if (byEmptySet)
            e->setFieldPoints(1, std::make_shared<FieldPoints>());
        else
            e->removeFieldPoints(1);
        const auto expected = byEmptySet ? kept : nullptr;
        EXPECT_EQ(e->getResult(1), expected);
        e.listener.clear();
        e->recalculate(true);
        EXPECT_EQ(e->getResult(1), expected); // no new calculation of the set
        EXPECT_EQ(e.listener.count(Kind::Ready), 0u) << e.listener.describe();
    }

    // A set removed while it is being calculated gets no result.
    e->setFieldPoints(3, testing::grid(0, 0, 1.2, 60, 60, 0.25));
    e.listener.clear();
    e->recalculate(false);
    ASSERT_TRUE(e.listener.waitFor(Kind::Started)) << e.listener.describe();
    e->removeFieldPoints(3);
    ASSERT_TRUE(e.listener.waitFor(Kind::Finished)) << e.listener.describe();
    EXPECT_FALSE(e->getResult(3));
    e->removeLoudspeakerCluster(array);
}

// Counts the changes that reach the engine from its collector.
class CountingEngine : public VelkorAcousticsImpl
{
public:
    void propsChanged(PropChangeCollection& collection) override
    {
        ++changes;
        VelkorAcousticsImpl::propsChanged(collection);
    }
    std::atomic<int> changes{0};
};

std::shared_ptr<FieldPoints> copyOf(const std::shared_ptr<FieldPoints>& points)
{
    auto copy = std::make_shared<FieldPoints>();
    *copy = *points;
    return copy;
}

TEST(EngineFacade, OnlyRealChangesOfAFieldPointSetAreRaised)
{
    const auto points = testing::grid(0, 0, 1.2, 3, 3, 1.0);
    auto otherFilter = copyOf(points);
    otherFilter->setArrayFilter(42);
    const auto otherIds = testing::grid(0, 0, 1.2, 3, 3, 1.0, 100);
    auto middleMoved = copyOf(points);
    auto moved = middleMoved->getPoints();
    moved[4].z += 0.5;
    middleMoved->setPoints(moved);

    struct Case
    {
        const char* what;
        std::uint64_t id;
        std::shared_ptr<FieldPoints> set;
        int raised;
    };
    const Case cases[] = {
        {"first set", 1, points, 1},
        {"the same content again", 1, copyOf(points), 0},
        {"another array filter", 1, otherFilter, 1},
        {"back to every array", 1, points, 1},
        {"other point identifiers", 1, otherIds, 1},
        {"back to the first identifiers", 1, points, 1},
        {"a point between first and last moved", 1, middleMoved, 1},
        {"empty set replacing points", 1, std::make_shared<FieldPoints>(), 1},
        {"empty set again, nothing stored", 1, std::make_shared<FieldPoints>(), 0},
        {"empty set for an unknown id", 2, std::make_shared<FieldPoints>(), 0},
        {"null", 3, nullptr, 0},
    };
    auto engine = std::make_shared<CountingEngine>();
    for (const auto& c : cases)
    {
        const int before = engine->changes;
        engine->setFieldPoints(c.id, c.set);
        EXPECT_EQ(engine->changes - before, c.raised) << c.what;
    }
}

TEST(EngineFacade, SameArrayTwiceIsListedOnceButRaisedTwice)
{
    auto array = testing::standardArray(1, 0, 0.0, -3.0, 2.0);
    ASSERT_TRUE(array);
    auto engine = std::make_shared<CountingEngine>();
    RecordingListener listener;
    engine->addCalcListener(&listener);
    engine->addLoudspeakerCluster(array);
    engine->addLoudspeakerCluster(array);
    EXPECT_EQ(engine->changes, 2);
    engine->setFieldPoints(1, testing::grid(0, 0, 1.2, 2, 2, 1.0));
    engine->removeLoudspeakerCluster(array);
    // Listed once: after one removal there is nothing left to calculate.
    engine->recalculate(true);
    EXPECT_FALSE(engine->getResult(1));
    EXPECT_TRUE(listener.calls().empty()) << listener.describe();
    engine->removeCalcListener(&listener);
}

TEST(EngineFacade, EnablingPlansOnlyWithoutResultsOrWithCollectedChanges)
{
    auto array = testing::standardArray(1, 0, 0.0, -3.0, 2.0);
    ASSERT_TRUE(array);
    auto engine = std::make_shared<CountingEngine>();
    RecordingListener listener;
    engine->addCalcListener(&listener);
    engine->addLoudspeakerCluster(array);
    engine->setFieldPoints(1, testing::grid(0, 0, 1.2, 2, 2, 1.0));
    engine->recalculate(true); // a result, and the collected changes cleared
    ASSERT_TRUE(engine->getResult(1));

    int before = engine->changes;
    engine->setEnabled(true);
    EXPECT_EQ(engine->changes, before) << "result present, nothing changed";
    engine->setEnabled(false);

    array->setGain(-4.0); // collected while disabled
    before = engine->changes;
    listener.clear();
    engine->setEnabled(true);
    EXPECT_EQ(engine->changes, before + 1) << "a change was collected";
    EXPECT_TRUE(listener.waitFor(Kind::Ready)) << listener.describe();
    engine->setEnabled(false);
    engine->removeLoudspeakerCluster(array);
    engine->removeCalcListener(&listener);
}

using Clock = std::chrono::steady_clock;
// The engine's quiet period as it comes.
constexpr auto quiet = std::chrono::milliseconds(300);

// One array heard at one point, calculated once: the first calculation also
// designs the filters, which a test of timing leaves out.
void calculateOnePoint(Engine& e, std::shared_ptr<LoudspeakerCluster>& array)
{
    array = testing::standardArray(1, 0, 0.0, -3.0, 2.0);
    ASSERT_TRUE(array);
    e->addLoudspeakerCluster(array);
    e->setFieldPoints(1, testing::grid(0, 0, 1.2, 1, 1, 1.0));
    e->recalculate(true);
    ASSERT_TRUE(e->getResult(1));
}

// An enabled engine calculates only once its scene has been quiet for a
// whole period; a recalculate of a disabled engine starts at once.
TEST(EnginePlanning, QuietPeriodBeforeEnabledCalculations)
{
    Engine e;
    std::shared_ptr<LoudspeakerCluster> array;
    ASSERT_NO_FATAL_FAILURE(calculateOnePoint(e, array));

    // From the call to the start of the calculation.
    const auto startDelay = [&e] {
        e.listener.clear();
        const auto called = Clock::now();
        e->recalculate(true);
        const auto calls = e.listener.calls();
        return calls.empty() ? Clock::duration::max() : calls.front().at - called;
    };
    EXPECT_LT(startDelay(), quiet) << "disabled: no waiting for quiet";
    e->setEnabled(true); // result present, nothing changed: no plan
    EXPECT_GE(startDelay(), quiet) << "enabled: waits for quiet";
    EXPECT_EQ(e.listener.calls().front().kind, Kind::Started) << e.listener.describe();

    // A burst of changes 100 ms apart: the calculation that delivers the
    // result starts a whole quiet period after the last of them.
    e.listener.clear();
    Clock::time_point lastChange;
    for (int i = 0; i < 6; ++i)
    {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        lastChange = Clock::now();
        array->setGain(-static_cast<double>(i));
    }
    ASSERT_TRUE(e.listener.waitFor(Kind::Ready)) << e.listener.describe();
    const auto calls = e.listener.calls();
    const auto started = std::find_if(calls.rbegin(), calls.rend(), [](const auto& c) { return c.kind == Kind::Started; });
    ASSERT_NE(started, calls.rend()) << e.listener.describe();
    EXPECT_GE(started->at - lastChange, quiet);
    e->setEnabled(false);
    e->removeLoudspeakerCluster(array);
}

// The quiet period runs from the change, however late its plan got under way:
// a change that has already been quiet for most of a period waits only for
// the rest of it, not for a whole period more.
TEST(EnginePlanning, QuietPeriodCountsFromTheChange)
{
    Engine e;
    std::shared_ptr<LoudspeakerCluster> array;
    ASSERT_NO_FATAL_FAILURE(calculateOnePoint(e, array));
    e->setEnabled(true);

    std::atomic<Clock::rep> taken{0};
    e->setPlanningProbe([&taken](VelkorAcousticsImpl::PlanStep step) {
        if (step == VelkorAcousticsImpl::PlanStep::SceneTaken)
            taken = Clock::now().time_since_epoch().count();
    });
    const auto changed = Clock::now();
    PropChangeCollection change; // stamped with the time it was made
    // The plan of that change starts most of a period later.
    std::this_thread::sleep_for(quiet - std::chrono::milliseconds(20));
    e->planCalculation(change, true);
    e->setPlanningProbe({});
    ASSERT_NE(taken.load(), 0) << "the plan took the scene";
    const auto waited = Clock::time_point(Clock::duration(taken.load())) - changed;
    // The change's time is kept in whole milliseconds.
    EXPECT_GE(waited, quiet - std::chrono::milliseconds(1));
    EXPECT_LT(waited, quiet + std::chrono::milliseconds(200)) << "a whole period was waited after the plan began";
    e->setEnabled(false);
    e->removeLoudspeakerCluster(array);
}

// A plan cancelled by a change just after it took the scene must not forget
// that change, nor the ones that come while the newer plan waits: the
// calculation that delivers the result starts a whole quiet period after the
// last of them, however late the cancelled plan gets to clearing.
TEST(EnginePlanning, QuietPeriodFollowsTheChangesThatCancelledAPlan)
{
    Engine e;
    std::shared_ptr<LoudspeakerCluster> array;
    ASSERT_NO_FATAL_FAILURE(calculateOnePoint(e, array));
    e->setEnabled(true);

    std::atomic<bool> held{false};
    std::atomic<Clock::rep> lastChange{0};
    std::atomic<Clock::rep> taken{0};
    e->setPlanningProbe([&](VelkorAcousticsImpl::PlanStep step) {
        if (step == VelkorAcousticsImpl::PlanStep::ClearingChanges && !held.exchange(true))
        {
            // The first plan, held before it clears: a change cancels it and
            // plans anew; another comes halfway through the newer plan's wait.
            array->setGain(-2.0);
            std::this_thread::sleep_for(quiet / 2);
            lastChange = Clock::now().time_since_epoch().count();
            array->setGain(-3.0);
        }
        else if (step == VelkorAcousticsImpl::PlanStep::SceneTaken)
            taken = Clock::now().time_since_epoch().count();
    });
    e.listener.clear();
    array->setGain(-1.0);
    ASSERT_TRUE(e.listener.waitFor(Kind::Ready)) << e.listener.describe();
    e->setPlanningProbe({});
    ASSERT_TRUE(held.load());
    const auto waited = Clock::time_point(Clock::duration(taken.load()))
        - Clock::time_point(Clock::duration(lastChange.load()));
    // The change's time is kept in whole milliseconds.
    EXPECT_GE(waited, quiet - std::chrono::milliseconds(1))
        << "started " << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()
        << " ms after the last change";
    EXPECT_EQ(testing::levels(e->getResult(1)), fromScratch({array}, {}, *e->getResult(1)))
        << "the result is that of the last change";
    e->setEnabled(false);
    e->removeLoudspeakerCluster(array);
}

TEST(EngineFacade, ArrayFilterAndMuteChooseTheContributingArrays)
{
    auto a = testing::standardArray(1, 1, 0.0, -3.0, 2.0);
    auto b = testing::standardArray(1, 1, 6.0, -3.0, 2.0);
    ASSERT_TRUE(a && b);
    auto points = testing::grid(0, 0, 1.2, 6, 4, 1.0);
    auto onlyA = std::make_shared<FieldPoints>();
    *onlyA = *points;
    onlyA->setArrayFilter(std::dynamic_pointer_cast<LoudspeakerClusterImpl>(a)->getId());

    Engine e;
    e->addLoudspeakerCluster(a);
    e->addLoudspeakerCluster(b);
    e->setFieldPoints(1, onlyA);
    e->recalculate(true);
    EXPECT_EQ(testing::levels(e->getResult(1)), fromScratch({a}, {}, *points));

    b->setMuted(true);
    e->setFieldPoints(2, points);
    e->recalculate(true);
    EXPECT_EQ(testing::levels(e->getResult(2)), fromScratch({a}, {}, *points));
    e->removeLoudspeakerCluster(a);
    e->removeLoudspeakerCluster(b);
}

TEST(EngineFacade, EnablingWithPointsAndNoResultCalculates)
{
    auto array = testing::standardArray(1, 1, 0.0, -3.0, 2.0);
    ASSERT_TRUE(array);
    Engine e;
    e->addLoudspeakerCluster(array);
    e->setFieldPoints(1, testing::grid(0, 0, 1.2, 4, 4, 1.0));
    EXPECT_TRUE(e.listener.calls().empty());
    e->setEnabled(true);
    EXPECT_TRUE(e->isEnabled());
    ASSERT_TRUE(e.listener.waitFor(Kind::Ready)) << e.listener.describe();
    EXPECT_TRUE(e->getResult(1));
    e->setEnabled(false);
    e->removeLoudspeakerCluster(array);
}

// A change while disabled cancels the running calculation; the listeners
// must hear that it ended, or "calculating" would stay on.
TEST(EngineFacade, ChangeWhileDisabledEndsTheRunningCalculationForListeners)
{
    auto array = testing::standardArray(3, 2, 10.0, -3.0, 4.0);
    ASSERT_TRUE(array);
    Engine e;
    e->addLoudspeakerCluster(array);
    e->setFieldPoints(1, testing::grid(0, 0, 1.2, 60, 40, 0.5));
    e->recalculate(false);
    ASSERT_TRUE(e.listener.waitFor(Kind::Started));
    auto surface = std::make_shared<testing::FixedSurface>(1e9);
    e->addSurface(surface);
    const auto calls = e.listener.calls();
    ASSERT_FALSE(calls.empty());
    const Kind last = calls.back().kind;
    EXPECT_TRUE(last == Kind::Cancelled || last == Kind::Finished) << e.listener.describe();

    // The next calculation is announced from its start again.
    e.listener.clear();
    e->recalculate(true);
    EXPECT_EQ(e.listener.count(Kind::Started), 1u) << e.listener.describe();
    EXPECT_EQ(e.listener.count(Kind::Finished), 1u) << e.listener.describe();
    e->removeLoudspeakerCluster(array);
}

TEST(EngineFacade, RemovingTheLastArrayOrDisablingCancelsAndAnnounces)
{
    auto array = testing::standardArray(3, 2, 10.0, -3.0, 4.0);
    ASSERT_TRUE(array);
    for (const bool byRemoval : {true, false})
    {
        Engine e;
        e->addLoudspeakerCluster(array);
        e->setFieldPoints(1, testing::grid(0, 0, 1.2, 60, 40, 0.5));
        e->recalculate(false);
        ASSERT_TRUE(e.listener.waitFor(Kind::Started));
        if (byRemoval)
            e->removeLoudspeakerCluster(array);
        else
            e->setEnabled(false);
        EXPECT_FALSE(e->isCalculating());
        const auto calls = e.listener.calls();
        const Kind last = calls.back().kind;
        EXPECT_TRUE(last == Kind::Cancelled || last == Kind::Finished) << e.listener.describe();
        if (!byRemoval)
            e->removeLoudspeakerCluster(array);
    }
}

TEST(EngineFacade, DestroyedWhileCalculatingOrPausedReturns)
{
    auto array = testing::standardArray(3, 2, 10.0, -3.0, 4.0);
    ASSERT_TRUE(array);
    for (const bool paused : {false, true})
    {
        auto e = std::make_shared<VelkorAcousticsImpl>();
        RecordingListener listener;
        e->addCalcListener(&listener);
        e->addLoudspeakerCluster(array);
        e->setFieldPoints(1, testing::grid(0, 0, 1.2, 60, 40, 0.5));
        e->recalculate(false);
        ASSERT_TRUE(listener.waitFor(Kind::Started));
        if (paused)
            e->pause();
        e->removeCalcListener(&listener);
        e.reset(); // must not hang (the test's timeout would end it)
    }
}

} // namespace
} // namespace quanvel::acoustics
