#include "src/data/Field/AudioEngineHandler.h"
#include "src/data/Field/FieldManager.h"
#include "src/data/Field/tests/ResultTestSupport.h"
#include "src/data/Field/tests/ScriptedEngine.h"
#include "src/data/Field/tests/Sides.h"
#include "src/data/Scene/AcousticsEngineHolder.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

namespace quanvel::field {
namespace {

using quanvel::test::Ui;
using quanvel::test::Audio;

FieldChunkPtr chunkWithPoints(std::int64_t clusterId = -1)
{
    auto chunk = std::make_shared<FieldChunk>(FieldChunk::Surface);
    chunk->clusterId = clusterId;
    FieldChunk::Grid grid;
    for (int i = 0; i < 4; ++i) {
        grid.points.push_back({double(i % 2), double(i / 2), 1.0, 900000u + chunk->id * 10 + std::uint64_t(i)});
        grid.columnIndices.push_back(i % 2);
        grid.rowIndices.push_back(i / 2);
    }
    grid.gridColumns = 2;
    grid.gridRows = 2;
    chunk->SwapInGrid(std::move(grid));
    return chunk;
}

// Counts what reaches the engine-side messenger, and what reaches it after
// the test declared it gone.
class WatchedMessenger : public IFieldMessenger
{
public:
    explicit WatchedMessenger(IFieldMessenger& inner) : inner_(inner) {}
    FieldMessagePtr Receive() override
    {
        touch();
        return inner_.Receive();
    }
    using IFieldMessenger::Post;
    void Post(std::int32_t kind, const NodeList& nodes) override
    {
        touch();
        inner_.Post(kind, nodes);
    }
    void Post(std::int32_t kind, const FieldChunkList& chunks) override
    {
        touch();
        inner_.Post(kind, chunks);
    }
    FieldMessagePtr Checkout(const FieldChunkList& chunks) override
    {
        touch();
        return inner_.Checkout(chunks);
    }

    std::atomic<bool> gone{false};
    std::atomic<int> touchedWhenGone{0};

private:
    void touch()
    {
        if (gone)
            ++touchedWhenGone;
    }
    IFieldMessenger& inner_;
};

struct Handler : ::testing::Test
{
    Handler()
    {
        holder.setEngine(engine);
        handler = std::make_unique<AudioEngineHandler>(engine);
        handler->Start(&broker.messenger(Audio));
    }
    ~Handler() override
    {
        handler->Stop();
        handler.reset();
    }

    // Waits until the engine side has taken every message queued for it.
    bool drained()
    {
        return engine->waitUntil([this] { return broker.queuedFor(Audio) == 0; });
    }
    // Waits until the engine side has dropped its message for the chunk.
    bool released(const FieldChunkPtr& chunk)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!broker.isUnowned(chunk) && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        return broker.isUnowned(chunk);
    }
    std::size_t submittedCount()
    {
        return engine->read([this] { return engine->submitted.size(); });
    }

    AcousticsEngineHolder holder;
    std::shared_ptr<test::ScriptedEngine> engine = std::make_shared<test::ScriptedEngine>();
    FieldManager broker;
    IFieldMessenger& ui = broker.messenger(Ui);
    std::unique_ptr<AudioEngineHandler> handler;
};

TEST_F(Handler, TurnsEachMessageIntoItsEngineCall)
{
    const FieldChunkPtr chunk = chunkWithPoints(7);
    EXPECT_TRUE(engine->listensTo(handler.get()));

    ui.Post(FieldMessage::ChunksAdded, FieldChunkList{chunk});
    ASSERT_TRUE(engine->waitUntil([&] { return engine->submitted.size() == 1; }));
    const auto first = engine->read([&] { return engine->submitted.front(); });
    EXPECT_EQ(first.id, chunk->id);
    EXPECT_TRUE(*first.points == [&] {
        acoustics::FieldPoints expected(chunk->points);
        expected.setArrayFilter(7);
        return expected;
    }());
    EXPECT_NE(first.points.get(), &chunk->points);
    EXPECT_TRUE(handler->HoldsChunk(chunk->id));

    // Kinds 4 to 8 are taken and have no effect; 3 submits again; 9 recalculates.
    for (std::int32_t kind : {FieldMessage::SpeakerAdded, FieldMessage::SpeakerRemoved, FieldMessage::SpeakerChanged})
        ui.Post(kind, NodeList{});
    ui.Post(FieldMessage::MapShown);
    ui.Post(FieldMessage::MapHidden);
    ui.Post(FieldMessage::ChunksUpdated, FieldChunkList{chunk});
    ui.Post(FieldMessage::Recalculate);
    ASSERT_TRUE(engine->waitUntil([&] { return engine->recalculations.size() == 1; }));
    EXPECT_TRUE(drained());
    EXPECT_EQ(submittedCount(), 2u);
    EXPECT_FALSE(engine->read([&] { return bool(engine->recalculations.front()); }));
    EXPECT_TRUE(engine->read([&] { return engine->removed.empty(); }));

    ui.Post(FieldMessage::ChunksRemoved, FieldChunkList{chunk});
    ASSERT_TRUE(engine->waitUntil([&] { return engine->removed.size() == 1; }));
    EXPECT_EQ(engine->read([&] { return engine->removed.front(); }), chunk->id);
    EXPECT_FALSE(handler->HoldsChunk(chunk->id));

    // A late update of a removed map never brings its points back.
    ui.Post(FieldMessage::ChunksUpdated, FieldChunkList{chunk});
    ui.Post(FieldMessage::Recalculate);
    ASSERT_TRUE(engine->waitUntil([&] { return engine->recalculations.size() == 2; }));
    EXPECT_EQ(submittedCount(), 2u);
    // Taken and dropped: the broker keeps nothing of the removed map.
    EXPECT_EQ(broker.queuedFor(Audio), 0);
    EXPECT_EQ(broker.chunkCount(), 0u);
}

TEST_F(Handler, KeepsNewerResultsAndPostsTheChunkBack)
{
    const FieldChunkPtr chunk = chunkWithPoints();
    const FieldChunkPtr unknown = chunkWithPoints();
    ui.Post(FieldMessage::ChunksAdded, FieldChunkList{chunk});
    ASSERT_TRUE(engine->waitUntil([&] { return engine->submitted.size() == 1; }));
    ASSERT_TRUE(released(chunk));

    auto receiveKind = [&]() -> std::int32_t {
        FieldMessagePtr message = ui.Receive();
        return message ? message->kind : -1;
    };

    engine->deliver(unknown->id, test::makeResult(unknown->points));
    EXPECT_EQ(receiveKind(), -1);

    engine->deliver(chunk->id, test::makeResult(chunk->points, false));
    EXPECT_FALSE(chunk->pendingResult);
    FieldMessagePtr back = ui.Receive();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind, FieldMessage::ChunksUpdated);
    EXPECT_EQ(back->chunks, FieldChunkList{chunk});
    back.reset();

    const auto result = test::makeResult(chunk->points);
    engine->deliver(chunk->id, result);
    EXPECT_EQ(chunk->pendingResult, result);
    EXPECT_EQ(receiveKind(), FieldMessage::ChunksUpdated);

    engine->finish(true);
    EXPECT_EQ(receiveKind(), -1);
    engine->finish(false);
    EXPECT_EQ(receiveKind(), FieldMessage::CalculationFinished);
    EXPECT_EQ(receiveKind(), -1);
}

// The engine calls its listener with its result store locked, and handing it
// points can need that lock: so the handler must not hold its own lock while
// it calls the engine, or a worker reporting a result waits for ever.
TEST_F(Handler, CallsTheEngineWithoutHoldingItsLock)
{
    const FieldChunkPtr chunk = chunkWithPoints();
    const auto result = test::makeResult(chunk->points);
    std::future<void> worker;
    std::atomic<bool> workerDone{false};
    engine->onSetFieldPoints = [&](std::uint64_t id) {
        worker = std::async(std::launch::async, [&, id] { engine->deliver(id, result); });
        workerDone = worker.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    };
    ui.Post(FieldMessage::ChunksAdded, FieldChunkList{chunk});
    ASSERT_TRUE(engine->waitUntil([&] { return engine->submitted.size() == 1; }));
    worker.wait();
    EXPECT_TRUE(workerDone);
    EXPECT_EQ(chunk->pendingResult, result);
}

// Shut-down order: Stop, then the broker goes (with the map adapter), then the
// handler. Once Stop has returned, nothing may touch the messenger again, not
// the message thread (a running pass ends first) nor a calculation ending.
TEST_F(Handler, AfterStopNoThreadReachesTheMessenger)
{
    WatchedMessenger watched(broker.messenger(Audio));
    handler->Start(&watched);
    const FieldChunkPtr chunk = chunkWithPoints();

    std::promise<void> entered;
    std::promise<void> proceed;
    std::shared_future<void> proceeding = proceed.get_future().share();
    engine->onSetFieldPoints = [&](std::uint64_t) {
        entered.set_value();
        proceeding.wait();
    };
    ui.Post(FieldMessage::ChunksAdded, FieldChunkList{chunk});
    entered.get_future().wait();
    EXPECT_TRUE(broker.isOwnedBy(Audio, chunk));

    std::atomic<bool> ending{true};
    std::thread calculations([&] {
        while (ending) {
            engine->deliver(chunk->id, test::makeResult(chunk->points));
            engine->finish(false);
        }
    });

    auto stopping = std::async(std::launch::async, [&] { handler->Stop(); });
    EXPECT_EQ(stopping.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    proceed.set_value();
    stopping.get();
    watched.gone = true;
    // The pass dropped its message before Stop returned.
    EXPECT_TRUE(broker.isUnowned(chunk));
    EXPECT_GE(engine->read([&] { return engine->pauses; }), 1);

    for (int i = 0; i < 200; ++i) {
        engine->deliver(chunk->id, test::makeResult(chunk->points));
        engine->finish(false);
    }
    ending = false;
    calculations.join();
    EXPECT_EQ(watched.touchedWhenGone, 0);
}

// The application has one handler; each map adapter starts it on its own
// broker and stops it when it goes, so that the next one starts it again.
TEST_F(Handler, StartedAgainAfterStopTakesTheNewBrokersMessages)
{
    handler->Stop();
    for (int round = 0; round < 2; ++round) {
        FieldManager next;
        handler->Start(&next.messenger(Audio));
        const FieldChunkPtr chunk = chunkWithPoints();
        next.messenger(Ui).Post(FieldMessage::ChunksAdded, FieldChunkList{chunk});
        EXPECT_TRUE(engine->waitUntil([&] {
            return std::any_of(engine->submitted.begin(), engine->submitted.end(),
                               [&](const auto& s) { return s.id == chunk->id; });
        })) << "round " << round;
        handler->Stop();
        EXPECT_TRUE(next.isUnowned(chunk));
    }
}

// A pass takes a bounded share of the queue; what it leaves, already queued,
// is taken by the next pass at once rather than after the pause, which no
// new message would end. The pause is made very long here, so that a pass
// that waited for it would never come.
TEST_F(Handler, APassThatTakesItsFullShareIsFollowedAtOnceByTheNext)
{
    handler->Stop();
    handler->SetPassInterval(std::chrono::hours(1));
    const FieldChunkPtr chunk = chunkWithPoints();
    for (int i = 0; i < 10; ++i)
        ui.Post(FieldMessage::MapShown);
    ui.Post(FieldMessage::ChunksAdded, FieldChunkList{chunk});
    handler->Start(&broker.messenger(Audio));
    EXPECT_TRUE(engine->waitUntil([&] {
        return std::any_of(engine->submitted.begin(), engine->submitted.end(),
                           [&](const auto& s) { return s.id == chunk->id; });
    }));
}

TEST_F(Handler, APassThatThrowsIsLoggedAndTheLoopGoesOn)
{
    test::LogCapture log;
    const FieldChunkPtr failing = chunkWithPoints();
    const FieldChunkPtr next = chunkWithPoints();
    engine->onSetFieldPoints = [&](std::uint64_t id) {
        if (id == failing->id)
            throw std::runtime_error("scripted failure");
    };
    // Posted one by one, handed over in one message: the failing map must not
    // keep the next one's points from the engine.
    ui.Post(FieldMessage::ChunksAdded, FieldChunkList{failing});
    ui.Post(FieldMessage::ChunksAdded, FieldChunkList{next});
    ASSERT_TRUE(engine->waitUntil([&] { return engine->submitted.size() == 1; }));
    EXPECT_EQ(engine->read([&] { return engine->submitted.front().id; }), next->id);

    // The failure is logged once the pass has ended.
    const auto logged = [&] {
        const auto texts = log.texts();
        return std::count(texts.begin(), texts.end(),
                          "Exception scripted failure occurred @ "
                          "'src/data/Field/AudioEngineHandler::MessageProcessor() Line 175'");
    };
    const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (logged() == 0 && std::chrono::steady_clock::now() < give)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(logged(), 1);
    EXPECT_TRUE(broker.isUnowned(failing));
}

TEST_F(Handler, FollowsTheEngineItIsAttachedTo)
{
    auto second = std::make_shared<test::ScriptedEngine>();
    holder.setEngine(second);
    handler->AttachToEngine();
    EXPECT_FALSE(engine->listensTo(handler.get()));
    EXPECT_TRUE(second->listensTo(handler.get()));

    const AudioEngineHandler* gone = handler.get();
    handler->Stop();
    handler.reset();
    EXPECT_FALSE(second->listensTo(gone));
    handler = std::make_unique<AudioEngineHandler>(nullptr);
}

} // namespace
} // namespace quanvel::field
