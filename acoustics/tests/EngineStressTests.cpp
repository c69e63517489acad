#include "acoustics/beams/LoudspeakerClusterImpl.h"
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "acoustics/engine/ArrivalsSum.h"
#include "acoustics/engine/DataSetImpl.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/Surfaces.h"
#include "acoustics/engine/VelkorAcousticsImpl.h"
#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/tests/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#if defined(__SANITIZE_THREAD__)
#define QUANVEL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUANVEL_TSAN 1
#endif
#endif

namespace quanvel::acoustics {
namespace {

using testing::RecordingListener;
using Kind = RecordingListener::Kind;

std::vector<double> calculateAlone(const std::vector<std::shared_ptr<LoudspeakerCluster>>& arrays,
                                   const std::vector<std::shared_ptr<ISurface>>& surfaces,
                                   const std::shared_ptr<FieldPoints>& points)
{
    auto engine = std::make_shared<VelkorAcousticsImpl>();
    for (const auto& s : surfaces)
        engine->addSurface(s);
    for (const auto& a : arrays)
        engine->addLoudspeakerCluster(a);
    engine->setFieldPoints(1, points);
    engine->recalculate(true);
    auto levels = testing::levels(engine->getResult(1));
    for (const auto& a : arrays)
        engine->removeLoudspeakerCluster(a);
    return levels;
}

// Started and ended calls alternate: every calculation that was announced as
// started is announced as ended once, cancelled or finished.
void expectAlternation(const RecordingListener& listener)
{
    bool running = false;
    for (const auto& call : listener.calls())
    {
        if (call.kind == Kind::Ready)
            continue;
        if (call.kind == Kind::Started)
        {
            EXPECT_FALSE(running) << listener.describe();
            running = true;
        }
        else
        {
            EXPECT_TRUE(running) << listener.describe();
            running = false;
        }
    }
    EXPECT_FALSE(running) << listener.describe();
}

// The user-interface thread edits the scene (modules included) while the
// pipeline's thread hands in points and asks for calculations, with automatic
// calculation switching on and off; at the end the result equals a
// calculation from scratch.
TEST(EngineStress, EditsAndCancellationsWhileCalculatingEndInTheFreshResult)
{
    auto main = testing::standardArray(2, 2, 5.0, -3.0, 4.0);
    auto second = testing::standardArray(1, 1, 12.0, -3.0, 4.0);
    ASSERT_TRUE(main && second);
    auto near = testing::grid(0, 0, 1.2, 24, 16, 0.5, 1);
    auto far = testing::grid(0, 10, 1.2, 16, 24, 0.5, 1000);
    auto wall = std::make_shared<testing::FixedSurface>(0.3);
    // Connected below the main array's two and removed again while the jobs
    // read the array's box and modules.
    auto extra = LoudspeakerRegistry::getInstance().createLoudspeaker("Pyxo10");
    ASSERT_TRUE(extra);

    auto engine = std::make_shared<VelkorAcousticsImpl>();
    RecordingListener listener;
    engine->addCalcListener(&listener);
    engine->addLoudspeakerCluster(main);
    engine->setFieldPoints(1, near);
    engine->setEnabled(true);

    std::atomic<bool> stop{false};
    std::thread pipeline([&] {
        std::mt19937 random(2);
        for (int i = 0; !stop; ++i)
        {
            engine->setFieldPoints(1 + random() % 2, (i % 3) ? near : far);
            if (i % 4 == 0)
                engine->removeFieldPoints(2);
            engine->recalculate(i % 5 == 0);
            engine->getResult(1);
            std::this_thread::yield();
        }
    });
    std::mt19937 random(1);
    for (int i = 0; i < 150; ++i)
    {
        switch (random() % 9)
        {
        case 0: engine->addSurface(wall); break;
        case 1: engine->removeSurface(wall); break;
        case 2: main->setGain(-static_cast<double>(random() % 12)); break;
        case 3: engine->addLoudspeakerCluster(second); break;
        case 4: engine->removeLoudspeakerCluster(second); break;
        case 5: engine->setEnabled(random() % 2 == 0); break;
        case 6:
        case 7:
            if (!main->connectComponent(extra))
                main->removeComponent(extra);
            break;
        default: main->setMuted(random() % 4 == 0); break;
        }
        engine->isCalculating();
        if (i % 10 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop = true;
    pipeline.join();

    // The final scene: both arrays, no wall, the near points.
    engine->setEnabled(false);
    engine->removeSurface(wall);
    main->removeComponent(extra);
    main->setMuted(false);
    main->setGain(-3.0);
    engine->addLoudspeakerCluster(second);
    engine->setFieldPoints(1, near);
    engine->recalculate(true);
    EXPECT_FALSE(engine->isCalculating());

    const auto got = testing::levels(engine->getResult(1));
    ASSERT_EQ(got.size(), 384u);
    EXPECT_EQ(got, calculateAlone({main, second}, {}, near));
    expectAlternation(listener);

    engine->removeLoudspeakerCluster(main);
    engine->removeLoudspeakerCluster(second);
    engine->removeCalcListener(&listener);
}

// The set-up in which an engine used to end without a calculation, as when a
// project opens: the user-interface thread changes a gain and toggles
// automatic calculation, ending enabled with a gain change, while the
// pipeline's thread hands in sets of 64 points and asks for calculations.
// Every burst must end in the result of its final scene. A fresh engine (no
// result yet, as after opening) takes every tenth burst; the others start from
// the previous burst's result, so that enabling must know what is owed.
TEST(EngineStress, EveryBurstOfEditsEndsInTheResultOfItsFinalScene)
{
#ifdef QUANVEL_TSAN
    constexpr int kBursts = 100; // each about ten times slower there
#else
    constexpr int kBursts = 300;
#endif
    constexpr int kBurstsPerEngine = 10;
    constexpr auto kGenerousWait = std::chrono::seconds(20);
    auto array = testing::standardArray(1, 1, 2.0, -3.0, 3.0);
    ASSERT_TRUE(array);
    const double gains[] = {0.0, -3.0, -6.0};
    const std::shared_ptr<FieldPoints> sets[] = {testing::grid(0, 0, 1.2, 8, 8, 0.5, 1),
                                                 testing::grid(0, 5, 1.2, 8, 8, 0.5, 100)};
    std::vector<double> expected[3][2];
    for (int g = 0; g < 3; ++g)
        for (int s = 0; s < 2; ++s)
        {
            array->setGain(gains[g]);
            expected[g][s] = testing::fromScratch({array}, {}, *sets[s]);
        }

    std::shared_ptr<VelkorAcousticsImpl> engine;
    for (int burst = 0; burst < kBursts; ++burst)
    {
        if (burst % kBurstsPerEngine == 0)
        {
            if (engine)
                engine->removeLoudspeakerCluster(array);
            engine = std::make_shared<VelkorAcousticsImpl>();
            // A short quiet period lets the plans of a burst reach every stage.
            engine->setQuietPeriod(std::chrono::milliseconds(1));
            engine->addLoudspeakerCluster(array);
        }
        std::mt19937 random(burst);
        const int finalGain = random() % 3;
        const int finalSet = random() % 2;
        const int steps = 1 + random() % 6;

        std::thread pipeline([&, seed = random()] {
            std::mt19937 own(seed);
            for (int i = 0; i < steps; ++i)
            {
                engine->setFieldPoints(1, sets[own() % 2]);
                engine->recalculate(false);
            }
            engine->setFieldPoints(1, sets[finalSet]);
            engine->recalculate(false);
        });
        for (int i = 0; i < steps; ++i)
        {
            if (random() % 2)
                engine->setEnabled(random() % 2 == 0);
            else
                array->setGain(gains[random() % 3]);
        }
        engine->setEnabled(true);
        array->setGain(gains[finalGain]);
        pipeline.join();

        const auto until = std::chrono::steady_clock::now() + kGenerousWait;
        while (!testing::sameLevels(testing::levels(engine->getResult(1)), expected[finalGain][finalSet])
               && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(testing::sameLevels(testing::levels(engine->getResult(1)), expected[finalGain][finalSet]))
            << "burst " << burst;
    }
    engine->removeLoudspeakerCluster(array);
}

} // namespace
} // namespace quanvel::acoustics
