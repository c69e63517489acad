// Planning that cannot lose a change: plans, cancellations and changes from
// several threads, forced into the interleavings that used to leave an engine
// without a calculation, and jobs that fail.

#include "acoustics/beams/LoudspeakerCluster.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/VelkorAcousticsImpl.h"
#include "acoustics/tests/CapturingLogger.h"
#include "acoustics/tests/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace quanvel::acoustics {
namespace {

using testing::RecordingListener;
using Kind = RecordingListener::Kind;
using PlanStep = VelkorAcousticsImpl::PlanStep;

constexpr auto kGenerousWait = std::chrono::seconds(20);
constexpr auto kShortQuiet = std::chrono::milliseconds(5);

// Holds the first thread that reaches one step of planning until released,
// and notes when another thread finds planning busy meanwhile.
class PlanGate
{
public:
    explicit PlanGate(PlanStep holdAt) : holdAt_(holdAt) {}

    void attach(VelkorAcousticsImpl& engine)
    {
        engine.setPlanningProbe([this](PlanStep step) { onStep(step); });
    }

    bool waitUntilHolding() { return waitUntil([this] { return holding_; }); }

    // Waits until the other thread is done or stuck behind the held plan.
    bool waitForOther(const std::function<bool()>& otherDone)
    {
        return waitUntil([&] { return otherWaiting_ || otherDone(); });
    }

    void release()
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            released_ = true;
        }
        changed_.notify_all();
    }

    void poke() { changed_.notify_all(); }

private:
    void onStep(PlanStep step)
    {
        std::unique_lock<std::mutex> guard(lock_);
        if (step == holdAt_ && !held_)
        {
            held_ = holding_ = true;
            changed_.notify_all();
            changed_.wait(guard, [this] { return released_; });
            holding_ = false;
        }
        else if (step == PlanStep::WaitingForAnother && holding_)
        {
            otherWaiting_ = true;
            changed_.notify_all();
        }
    }

    bool waitUntil(const std::function<bool()>& condition)
    {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, kGenerousWait, condition);
    }

    const PlanStep holdAt_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool held_ = false;
    bool holding_ = false;
    bool released_ = false;
    bool otherWaiting_ = false;
};

// True once the engine's result for set id equals the expected levels.
bool waitForLevels(VelkorAcousticsImpl& engine, std::uint64_t id, const std::vector<double>& expected)
{
    const auto until = std::chrono::steady_clock::now() + kGenerousWait;
    while (!testing::sameLevels(testing::levels(engine.getResult(id)), expected))
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A plan held halfway while another thread disables and enables the engine,
// or changes the scene of a disabled engine and asks for a calculation. The
// other thread's plan must not be cancelled by the held one, nor the held one
// left stale as the only plan: the engine ends with the final scene's result.
TEST(EnginePlanning, PlanHeldBetweenItsStepsLosesNoCalculation)
{
    struct Case
    {
        const char* what;
        PlanStep holdAt;
        std::function<void(VelkorAcousticsImpl&, LoudspeakerCluster&)> other;
    };
    const auto toggle = [](VelkorAcousticsImpl& engine, LoudspeakerCluster&) {
        engine.setEnabled(false);
        engine.setEnabled(true);
    };
    const auto changeAndRecalculate = [](VelkorAcousticsImpl& engine, LoudspeakerCluster& array) {
        array.setGain(-6.0);
        engine.recalculate(false);
    };
    const Case cases[] = {
        {"disable and enable after the new generation", PlanStep::GenerationBumped, toggle},
        {"disable and enable after the cancellation", PlanStep::JobsCancelled, toggle},
        {"change while disabled and recalculate after the new generation", PlanStep::GenerationBumped,
         changeAndRecalculate},
        {"change while disabled and recalculate after the cancellation", PlanStep::JobsCancelled,
         changeAndRecalculate},
    };
    const auto points = testing::grid(0, 0, 1.2, 8, 8, 0.5);
    for (const auto& c : cases)
    {
        auto array = testing::standardArray(1, 1, 2.0, -3.0, 3.0);
        ASSERT_TRUE(array);
        auto engine = std::make_shared<VelkorAcousticsImpl>();
        engine->setQuietPeriod(kShortQuiet);
        engine->addLoudspeakerCluster(array);
        engine->setFieldPoints(1, points);
        PlanGate gate(c.holdAt);
        gate.attach(*engine);

        std::thread planner([&] { engine->recalculate(false); });
        ASSERT_TRUE(gate.waitUntilHolding()) << c.what;
        std::atomic<bool> otherDone{false};
        std::thread other([&] {
            c.other(*engine, *array);
            otherDone = true;
            gate.poke();
        });
        EXPECT_TRUE(gate.waitForOther([&] { return otherDone.load(); })) << c.what;
        gate.release();
        planner.join();
        other.join();

        EXPECT_TRUE(waitForLevels(*engine, 1, testing::fromScratch({array}, {}, *points))) << c.what;
        engine->removeLoudspeakerCluster(array);
    }
}

// A change that comes after the master job has taken the scene and handed in
// its sets, while that job still runs, starts a calculation of its own; it
// used to be absorbed by the running plan, which calculated the old scene.
TEST(EnginePlanning, ChangeAfterTheSceneWasTakenIsCalculated)
{
    struct Case
    {
        const char* what;
        std::function<void(VelkorAcousticsImpl&, LoudspeakerCluster&)> change;
        bool otherPoints;
    };
    const auto near = testing::grid(0, 0, 1.2, 8, 8, 0.5);
    const auto far = testing::grid(0, 6, 1.2, 8, 8, 0.5, 100);
    const Case cases[] = {
        {"new points", [&](VelkorAcousticsImpl& engine, LoudspeakerCluster&) { engine.setFieldPoints(1, far); },
         true},
        {"gain", [](VelkorAcousticsImpl&, LoudspeakerCluster& array) { array.setGain(-9.0); }, false},
    };
    for (const auto& c : cases)
    {
        auto array = testing::standardArray(1, 1, 2.0, -3.0, 3.0);
        ASSERT_TRUE(array);
        auto engine = std::make_shared<VelkorAcousticsImpl>();
        engine->setQuietPeriod(kShortQuiet);
        engine->addLoudspeakerCluster(array);
        engine->setFieldPoints(1, near);
        PlanGate gate(PlanStep::SetsHandedIn);
        gate.attach(*engine);

        engine->setEnabled(true);
        ASSERT_TRUE(gate.waitUntilHolding()) << c.what;
        c.change(*engine, *array);
        gate.release();

        const auto expected = testing::fromScratch({array}, {}, c.otherPoints ? *far : *near);
        EXPECT_TRUE(waitForLevels(*engine, 1, expected)) << c.what;
        engine->setEnabled(false);
        engine->removeLoudspeakerCluster(array);
    }
}

// A calculation cut short after its plan had cleared the collected changes
// is still owed: enabling again calculates it.
TEST(EnginePlanning, EnablingCalculatesWhatADisablingCutShort)
{
    auto array = testing::standardArray(1, 1, 2.0, -3.0, 3.0);
    ASSERT_TRUE(array);
    const auto points = testing::grid(0, 0, 1.2, 8, 8, 0.5);
    auto engine = std::make_shared<VelkorAcousticsImpl>();
    engine->setQuietPeriod(kShortQuiet);
    engine->addLoudspeakerCluster(array);
    engine->setFieldPoints(1, points);
    engine->recalculate(true);
    ASSERT_TRUE(engine->getResult(1));

    PlanGate gate(PlanStep::SceneTaken);
    gate.attach(*engine);
    engine->setEnabled(true); // a result and nothing changed: no plan yet
    array->setGain(-9.0);
    ASSERT_TRUE(gate.waitUntilHolding());
    std::thread disabling([&] { engine->setEnabled(false); });
    gate.release();
    disabling.join();

    engine->setEnabled(true);
    EXPECT_TRUE(waitForLevels(*engine, 1, testing::fromScratch({array}, {}, *points)));
    engine->setEnabled(false);
    engine->removeLoudspeakerCluster(array);
}

// Throws what no surface is expected to throw, out of the line-of-sight test.
class FaultySurface : public ISurface
{
public:
    struct Fault
    {
    };
    bool intersects(const math::Ray&, double) const override { throw Fault{}; }
};

// A job that throws ends its step as failed: the listeners hear that the
// calculation finished, the set keeps what it had, and the engine goes on.
TEST(EnginePlanning, ThrowingJobEndsTheCalculationAsFailed)
{
    struct Case
    {
        const char* what;
        bool surfaceThrows;  // in every job of the set
        bool masterThrows;   // after handing in the sets
        bool resultExpected; // from the jobs that did not throw
        const char* logged;
    };
    const Case cases[] = {
        {"a calculation job", true, false, false, "Unknown exception in engine calculation"},
        {"the master job", false, true, true, "Exception master failed in engine job"},
    };
    for (const auto& c : cases)
    {
        testing::CapturingLogger logger;
        auto array = testing::standardArray(1, 1, 2.0, -3.0, 3.0);
        ASSERT_TRUE(array);
        const auto points = testing::grid(0, 0, 1.2, 16, 16, 0.5);
        auto surface = std::make_shared<FaultySurface>();
        auto engine = std::make_shared<VelkorAcousticsImpl>();
        RecordingListener listener;
        engine->addCalcListener(&listener);
        engine->addLoudspeakerCluster(array);
        engine->setFieldPoints(1, points);
        if (c.surfaceThrows)
            engine->addSurface(surface);
        if (c.masterThrows)
            engine->setPlanningProbe([](PlanStep step) {
                if (step == PlanStep::SetsHandedIn)
                    throw std::runtime_error("master failed");
            });

        engine->recalculate(true);
        EXPECT_TRUE(listener.waitFor(Kind::Finished)) << c.what << ": " << listener.describe();
        engine->setPlanningProbe({});
        EXPECT_EQ(listener.count(Kind::Started), 1u) << c.what << ": " << listener.describe();
        EXPECT_EQ(listener.count(Kind::Finished), 1u) << c.what << ": " << listener.describe();
        EXPECT_EQ(listener.count(Kind::Cancelled), 0u) << c.what << ": " << listener.describe();
        EXPECT_EQ(listener.count(Kind::Ready), c.resultExpected ? 1u : 0u) << c.what << ": " << listener.describe();
        EXPECT_EQ(static_cast<bool>(engine->getResult(1)), c.resultExpected) << c.what;
        EXPECT_TRUE(logger.messages.contains(c.logged)) << c.what << ": " << logger.messages.joinIntoString("\n");
        EXPECT_FALSE(engine->isCalculating()) << c.what;

        // Without the fault the next calculation delivers.
        engine->removeSurface(surface);
        listener.clear();
        engine->recalculate(true);
        EXPECT_EQ(listener.describe(), "S R1 F") << c.what;
        EXPECT_EQ(testing::levels(engine->getResult(1)), testing::fromScratch({array}, {}, *points)) << c.what;

        engine->removeLoudspeakerCluster(array);
        engine->removeCalcListener(&listener);
    }
}

} // namespace
} // namespace quanvel::acoustics
