// The engine side of the map pipeline with the real engine: the broker, the
// engine-side handler, the task queue and the tessellation under edits,
// removals, resolution changes and recalculations while results arrive. The
// user-interface side is played by the test as the map adapter plays it: it
// posts tessellated chunks from completions, ignores retired chunks, and
// takes pending results over as current.
#include "acoustics/beams/LoudspeakerCluster.h"
#include "acoustics/engine/VelkorAcousticsImpl.h"
#include "acoustics/tests/EngineTestSupport.h"
#include "src/data/Field/AudioEngineHandler.h"
#include "src/data/Field/FieldManager.h"
#include "src/data/Field/TesselateQuad.h"
#include "src/data/Field/tests/Sides.h"
#include "src/data/Scene/AcousticsEngineHolder.h"
#include "src/data/ThreadedTaskQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace quanvel::field {
namespace {

using math::Vec3;
using Clock = std::chrono::steady_clock;

using quanvel::test::Ui;

struct Map
{
    FieldChunkPtr chunk;
    bool posted = false;
};

// Records which sets a calculation delivered, and whether one ended.
class PassRecorder : public acoustics::CalcListener
{
public:
    void calculationStarted() override {}
    void calculationFinished(bool cancelled) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!cancelled)
            ++finished_;
        changed_.notify_all();
    }
    void resultReady(std::uint64_t id) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        ready_.insert(id);
    }
    void clear()
    {
        std::lock_guard<std::mutex> guard(lock_);
        ready_.clear();
        finished_ = 0;
    }
    bool waitFinished()
    {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(120), [this] { return finished_ > 0; });
    }
    std::set<std::uint64_t> ready()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return ready_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::set<std::uint64_t> ready_;
    int finished_ = 0;
};

class UserInterfaceSide
{
public:
    UserInterfaceSide(IFieldMessenger& messenger, ThreadedTaskQueue& queue) : messenger_(messenger), queue_(queue) {}

    void add(int surface, double resolution)
    {
        auto chunk = std::make_shared<FieldChunk>(FieldChunk::Surface);
        maps_[surface] = Map{chunk, false};
        tessellate(surface, resolution, 0.0);
    }
    void remove(int surface)
    {
        const FieldChunkPtr chunk = maps_.at(surface).chunk;
        messenger_.Post(FieldMessage::ChunksRemoved, FieldChunkList{chunk});
        retired_.insert(chunk->id);
        maps_.erase(surface);
    }
    // Surface n is a 6 x 4 m floor at listener height, shifted along x.
    void tessellate(int surface, double resolution, double shift)
    {
        const FieldChunkPtr chunk = maps_.at(surface).chunk;
        const double x = surface * 7.0 + shift;
        const bool first = !maps_.at(surface).posted;
        maps_.at(surface).posted = true;
        queue_.Post([=] { TesselateQuad(chunk, resolution, {x, 2, 1.2}, {x + 6, 2, 1.2}, {x + 6, 6, 1.2}, {x, 6, 1.2}); },
                    [this, chunk, first] {
                        if (retired_.count(chunk->id) == 0)
                            messenger_.Post(first ? FieldMessage::ChunksAdded : FieldMessage::ChunksUpdated,
                                            FieldChunkList{chunk});
                    });
    }
    void recalculate()
    {
        queue_.Post(nullptr, [this] { messenger_.Post(FieldMessage::Recalculate); });
    }
    // One poll: completions, then every message that can be taken.
    void poll()
    {
        queue_.ProcessCompleted(100);
        while (FieldMessagePtr message = messenger_.Receive()) {
            if (message->kind != FieldMessage::ChunksUpdated)
                continue;
            for (const FieldChunkPtr& chunk : message->chunks) {
                if (retired_.count(chunk->id) != 0)
                    continue;
                std::lock_guard<std::recursive_timed_mutex> guard(chunk->lock);
                if (chunk->pendingResult) {
                    chunk->currentResult = chunk->pendingResult;
                    chunk->pendingResult.reset();
                }
            }
        }
    }

    const std::map<int, Map>& maps() const { return maps_; }
    const std::set<std::uint64_t>& retired() const { return retired_; }

private:
    IFieldMessenger& messenger_;
    ThreadedTaskQueue& queue_;
    std::map<int, Map> maps_;
    std::set<std::uint64_t> retired_;
};

// What a map shows: the levels of its current result when that result was
// computed for its current grid, else nothing.
std::vector<double> shown(const FieldChunk& chunk)
{
    std::lock_guard<std::recursive_timed_mutex> guard(chunk.lock);
    if (!chunk.currentResult || !chunk.ResultFits(*chunk.currentResult))
        return {};
    return acoustics::testing::levels(chunk.currentResult);
}

TEST(PipelineStress, EditsRemovalsAndResolutionChangesEndWithEveryMapAsComputedFromScratch)
{
    auto array = acoustics::testing::standardArray(1, 1, 10.0, -3.0, 2.0);
    ASSERT_TRUE(array);
    AcousticsEngineHolder holder;
    auto engine = std::make_shared<acoustics::VelkorAcousticsImpl>();
    holder.setEngine(engine);
    engine->addLoudspeakerCluster(array);
    PassRecorder passes;
    engine->addCalcListener(&passes);

    auto handler = std::make_unique<AudioEngineHandler>(engine);
    auto broker = std::make_unique<FieldManager>();
    handler->Start(&broker->messenger(FieldManager::AudioSide));
    ThreadedTaskQueue queue;
    queue.Start();
    UserInterfaceSide ui(broker->messenger(Ui), queue);

    const double resolutions[] = {0.5, 1.0, 2.0};
    for (int surface = 0; surface < 4; ++surface)
        ui.add(surface, 1.0);
    ui.recalculate();

    std::mt19937 random(15);
    int nextSurface = 4;
    for (int step = 0; step < 60; ++step) {
        switch (random() % 5) {
        case 0: {
            const int surface = ui.maps().begin()->first;
            ui.remove(surface);
            ui.add(nextSurface++, resolutions[random() % 3]);
            break;
        }
        case 1:
        case 2: {
            auto it = ui.maps().begin();
            std::advance(it, random() % ui.maps().size());
            ui.tessellate(it->first, resolutions[random() % 3], 0.5 * double(random() % 3));
            break;
        }
        default:
            array->setGain(-double(random() % 7));
            break;
        }
        if (step % 3 == 0)
            ui.recalculate();
        ui.poll();
        // The adapter polls every 50 ms; faster here, so edits meet results in flight.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // The last request: every map must end showing the scene as it stands.
    ui.recalculate();
    std::map<std::uint64_t, std::vector<double>> expected;
    bool settled = false;
    for (const auto until = Clock::now() + std::chrono::seconds(120); !settled && Clock::now() < until;) {
        ui.poll();
        settled = true;
        for (const auto& [surface, map] : ui.maps()) {
            const std::vector<double> levels = shown(*map.chunk);
            if (levels.empty()) {
                settled = false;
                break;
            }
            auto& scratch = expected[map.chunk->id];
            if (scratch.size() != levels.size())
                scratch = acoustics::testing::fromScratch({array}, {}, map.chunk->points);
            if (levels != scratch) {
                settled = false;
                break;
            }
        }
        if (!settled)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(settled) << "a map shows a result of an earlier grid or scene";

    // No removed map is left in the engine: a full pass computes the live ones only.
    passes.clear();
    engine->recalculate(true);
    ASSERT_TRUE(passes.waitFinished());
    std::set<std::uint64_t> live;
    for (const auto& [surface, map] : ui.maps())
        live.insert(map.chunk->id);
    EXPECT_EQ(passes.ready(), live);
    EXPECT_FALSE(ui.retired().empty());

    // Shut-down as a calculation ends: stop the handler, drop the broker (the
    // adapter goes with it), then release the handler.
    ui.recalculate();
    ui.poll();
    array->setGain(-1.0);
    engine->recalculate(false);
    handler->Stop();
    queue.Stop();
    broker.reset();
    handler.reset();
    engine->removeCalcListener(&passes);
    engine->removeLoudspeakerCluster(array);
    holder.setEngine(nullptr);
}

} // namespace
} // namespace quanvel::field
