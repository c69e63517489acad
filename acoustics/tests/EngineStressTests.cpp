#include "acoustics/beams/LoudspeakerClusterImpl.h"
#include "acoustics/engine/ArrivalsSum.h"
#include "acoustics/engine/DataSetImpl.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/SetArrivals.h"
#include "acoustics/engine/Surfaces.h"
#include "acoustics/engine/VelkorAcousticsImpl.h"
#include "acoustics/tests/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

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

// The user-interface thread edits the scene while the pipeline's thread hands
// in points and asks for calculations, with automatic calculation switching on
// and off; at the end the result equals a calculation from scratch.
TEST(EngineStress, EditsAndCancellationsWhileCalculatingEndInTheFreshResult)
{
    auto main = testing::standardArray(2, 2, 5.0, -3.0, 4.0);
    auto second = testing::standardArray(1, 1, 12.0, -3.0, 4.0);
    ASSERT_TRUE(main && second);
    auto near = testing::grid(0, 0, 1.2, 24, 16, 0.5, 1);
    auto far = testing::grid(0, 10, 1.2, 16, 24, 0.5, 1000);
    auto wall = std::make_shared<testing::FixedSurface>(0.3);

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
        switch (random() % 7)
        {
        case 0: engine->addSurface(wall); break;
        case 1: engine->removeSurface(wall); break;
        case 2: main->setGain(-static_cast<double>(random() % 12)); break;
        case 3: engine->addLoudspeakerCluster(second); break;
        case 4: engine->removeLoudspeakerCluster(second); break;
        case 5: engine->setEnabled(random() % 2 == 0); break;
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

} // namespace
} // namespace quanvel::acoustics
