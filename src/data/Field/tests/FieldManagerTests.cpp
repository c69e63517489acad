#include "src/data/Field/FieldManager.h"
#include "src/data/Field/tests/Sides.h"

#include <gtest/gtest.h>

#include <functional>

namespace quanvel::field {
namespace {

using quanvel::test::Ui;
using quanvel::test::Audio;

FieldChunkPtr newChunk()
{
    return std::make_shared<FieldChunk>(FieldChunk::Surface);
}

struct Broker : ::testing::Test
{
    FieldManager broker;
    IFieldMessenger& ui = broker.messenger(Ui);
    IFieldMessenger& audio = broker.messenger(Audio);

    // Posts kind 1 from the user-interface side and lets the engine side take
    // it; the engine side owns the chunk while it keeps the message.
    FieldMessagePtr addedAndHeldByAudio(const FieldChunkPtr& chunk)
    {
        ui.Post(FieldMessage::ChunksAdded, FieldChunkList{chunk});
        FieldMessagePtr held = audio.Receive();
        EXPECT_TRUE(held && held->kind == FieldMessage::ChunksAdded);
        EXPECT_TRUE(broker.isOwnedBy(Audio, chunk));
        return held;
    }
};

TEST_F(Broker, EmptyQueueGivesNothingAndLeavesTheChunksAlone)
{
    const FieldChunkPtr chunk = newChunk();
    ui.Post(FieldMessage::ChunksAdded, FieldChunkList{chunk});
    EXPECT_FALSE(ui.Receive());
    EXPECT_TRUE(broker.isUnowned(chunk));
    EXPECT_EQ(broker.queuedFor(Audio), 1);
}

// A chunk message waits while the other side holds its chunk; messages behind
// it overtake; dropping the holding message frees the chunk for the waiting one.
TEST_F(Broker, BusyChunkMessagesWaitAndOthersOvertake)
{
    const FieldChunkPtr chunk = newChunk();
    FieldMessagePtr held = addedAndHeldByAudio(chunk);

    audio.Post(FieldMessage::ChunksUpdated, FieldChunkList{chunk});
    audio.Post(FieldMessage::CalculationFinished);
    FieldMessagePtr first = ui.Receive();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, FieldMessage::CalculationFinished);
    EXPECT_FALSE(ui.Receive());
    EXPECT_EQ(broker.queuedFor(Ui), 1);

    held.reset();
    EXPECT_TRUE(broker.isUnowned(chunk));
    FieldMessagePtr update = ui.Receive();
    ASSERT_TRUE(update);
    EXPECT_EQ(update->kind, FieldMessage::ChunksUpdated);
    EXPECT_TRUE(broker.isOwnedBy(Ui, chunk));
    update.reset();
    EXPECT_TRUE(broker.isUnowned(chunk));
    EXPECT_EQ(broker.queuedFor(Ui), 0);
}

TEST_F(Broker, ClaimsAreAllOrNothing)
{
    const FieldChunkPtr free = newChunk();
    const FieldChunkPtr alreadyMine = newChunk();
    const FieldChunkPtr theirs = newChunk();
    const FieldChunkPtr unknown = newChunk();
    ui.Post(FieldMessage::ChunksAdded, FieldChunkList{free, alreadyMine, theirs});
    ASSERT_TRUE(broker.Claim(Ui, {alreadyMine}));
    ASSERT_TRUE(broker.Claim(Audio, {theirs}));

    struct Case
    {
        const char* name;
        FieldChunkList list;
        bool claimed;
    };
    const Case cases[] = {
        {"third chunk held by the other side", {free, alreadyMine, theirs}, false},
        {"chunk the broker never saw", {free, unknown}, false},
        {"empty list", {}, true},
        {"free and own chunks", {free, alreadyMine}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(broker.Claim(Ui, c.list), c.claimed);
        const bool tookFree = c.claimed && !c.list.empty();
        EXPECT_EQ(broker.isOwnedBy(Ui, free), tookFree);
        EXPECT_EQ(broker.isUnowned(free), !tookFree);
        EXPECT_TRUE(broker.isOwnedBy(Ui, alreadyMine));
        EXPECT_TRUE(broker.isOwnedBy(Audio, theirs));
        broker.Release(Ui, {free});
    }

    // Releasing what the side does not own changes nothing.
    broker.Release(Ui, {theirs, unknown});
    EXPECT_TRUE(broker.isOwnedBy(Audio, theirs));
    EXPECT_FALSE(broker.isUnowned(unknown));

    // Checkout holds the chunks until the message goes.
    {
        FieldMessagePtr checkout = ui.Checkout({free});
        ASSERT_TRUE(checkout);
        EXPECT_EQ(checkout->kind, FieldMessage::Checkout);
        EXPECT_TRUE(broker.isOwnedBy(Ui, free));
        EXPECT_FALSE(audio.Checkout({free}));
    }
    EXPECT_TRUE(broker.isUnowned(free));
}

// Chunk messages posted one by one, one per map, are handed out together, so
// that a side taking a few messages per pass takes the maps of a large venue
// in a few passes: in the order posted, each chunk once, never past a message
// of another kind or one that has to wait, and no more than the bound at once.
TEST_F(Broker, ChunkMessagesRightBehindEachOtherComeInOne)
{
    const std::size_t bound = FieldManager::kChunksPerMessage;
    FieldChunkList chunks;
    for (std::size_t i = 0; i < bound + 3; ++i)
        chunks.push_back(newChunk());
    const FieldChunkPtr busy = newChunk();
    ui.Post(FieldMessage::ChunksAdded, FieldChunkList{busy});
    ASSERT_TRUE(audio.Receive());
    // Held on the posting side, as a chunk being tessellated again is.
    FieldMessagePtr busyHeld = ui.Checkout({busy});
    ASSERT_TRUE(busyHeld);

    // bound + 3 additions, a repeated update, a busy update, two updates, a
    // recalculation, an update.
    for (const FieldChunkPtr& chunk : chunks)
        ui.Post(FieldMessage::ChunksAdded, FieldChunkList{chunk});
    ui.Post(FieldMessage::ChunksUpdated, FieldChunkList{chunks[0]});
    ui.Post(FieldMessage::ChunksUpdated, FieldChunkList{chunks[0], chunks[1]});
    ui.Post(FieldMessage::ChunksUpdated, FieldChunkList{busy});
    ui.Post(FieldMessage::ChunksUpdated, FieldChunkList{chunks[bound + 1]});
    ui.Post(FieldMessage::ChunksUpdated, FieldChunkList{chunks[bound + 2]});
    ui.Post(FieldMessage::Recalculate, FieldChunkList{});
    ui.Post(FieldMessage::ChunksUpdated, FieldChunkList{chunks[2]});

    struct Expected
    {
        std::int32_t kind;
        FieldChunkList chunks;
    };
    const std::vector<Expected> expected = {
        {FieldMessage::ChunksAdded, FieldChunkList(chunks.begin(), chunks.begin() + long(bound))},
        {FieldMessage::ChunksAdded, {chunks[bound], chunks[bound + 1], chunks[bound + 2]}},
        {FieldMessage::ChunksUpdated, {chunks[0], chunks[1]}},
        // The busy update waits; those behind it overtake it as before, but
        // are not gathered past it into the message ahead.
        {FieldMessage::ChunksUpdated, {chunks[bound + 1], chunks[bound + 2]}},
        {FieldMessage::Recalculate, {}},
        {FieldMessage::ChunksUpdated, {chunks[2]}},
    };
    std::vector<FieldMessagePtr> taken;
    for (const Expected& e : expected) {
        FieldMessagePtr message = audio.Receive();
        ASSERT_TRUE(message);
        EXPECT_EQ(message->kind, e.kind);
        EXPECT_EQ(message->chunks, e.chunks);
        for (const FieldChunkPtr& chunk : message->chunks)
            EXPECT_TRUE(broker.isOwnedBy(Audio, chunk));
        taken.push_back(message);
        // A gathered message's chunks go back to the broker once it is dropped.
        if (message->kind == FieldMessage::ChunksAdded) {
            message.reset();
            taken.clear();
            for (const FieldChunkPtr& chunk : e.chunks)
                EXPECT_TRUE(broker.isUnowned(chunk));
        }
    }
    EXPECT_FALSE(audio.Receive());
    EXPECT_EQ(broker.queuedFor(Audio), 1);
    taken.clear();
    busyHeld.reset();
    FieldMessagePtr last = audio.Receive();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->chunks, FieldChunkList{busy});
    last.reset();
    for (const FieldChunkPtr& chunk : chunks)
        EXPECT_TRUE(broker.isUnowned(chunk));
    EXPECT_EQ(broker.queuedFor(Audio), 0);
}

TEST_F(Broker, PostsLeaveOwnedChunksWithTheirOwnerAndEmptyChunkMessagesAlwaysPass)
{
    const FieldChunkPtr chunk = newChunk();
    FieldMessagePtr held = addedAndHeldByAudio(chunk);
    ui.Post(FieldMessage::ChunksAdded, FieldChunkList{chunk});
    EXPECT_TRUE(broker.isOwnedBy(Audio, chunk));
    EXPECT_FALSE(broker.isUnowned(chunk));

    for (std::int32_t kind : {FieldMessage::ChunksAdded, FieldMessage::ChunksRemoved, FieldMessage::ChunksUpdated}) {
        audio.Post(kind, FieldChunkList{});
        FieldMessagePtr message = ui.Receive();
        ASSERT_TRUE(message);
        EXPECT_EQ(message->kind, kind);
    }
}

// A removal must reach the engine side whatever the chunk's state when it was
// posted, and after the messages posted before it for the same chunk.
TEST_F(Broker, EveryRemovalIsHandedOutInItsTurn)
{
    // Posted while the engine side holds the chunk: handed out after the
    // update posted before it.
    const FieldChunkPtr busy = newChunk();
    FieldMessagePtr held = addedAndHeldByAudio(busy);
    ui.Post(FieldMessage::ChunksUpdated, FieldChunkList{busy});
    ui.Post(FieldMessage::ChunksRemoved, FieldChunkList{busy});
    FieldMessagePtr update = audio.Receive();
    ASSERT_TRUE(update);
    EXPECT_EQ(update->kind, FieldMessage::ChunksUpdated);
    FieldMessagePtr removal = audio.Receive();
    ASSERT_TRUE(removal);
    EXPECT_EQ(removal->kind, FieldMessage::ChunksRemoved);
    held.reset();
    update.reset();
    removal.reset();
    EXPECT_FALSE(broker.isUnowned(busy));
    EXPECT_EQ(broker.chunkCount(), 0u);

    // Posted while the posting side itself holds the chunk: handed out once
    // it lets go.
    const FieldChunkPtr mine = newChunk();
    ui.Post(FieldMessage::ChunksAdded, FieldChunkList{mine});
    audio.Receive().reset();
    FieldMessagePtr checkout = ui.Checkout({mine});
    ASSERT_TRUE(checkout);
    ui.Post(FieldMessage::ChunksRemoved, FieldChunkList{mine});
    EXPECT_FALSE(audio.Receive());
    checkout.reset();
    removal = audio.Receive();
    ASSERT_TRUE(removal);
    EXPECT_EQ(removal->kind, FieldMessage::ChunksRemoved);
    removal.reset();

    // Posted for a free chunk, and for one never posted as added.
    const FieldChunkPtr free = newChunk();
    const FieldChunkPtr neverAdded = newChunk();
    ui.Post(FieldMessage::ChunksAdded, FieldChunkList{free});
    audio.Receive().reset();
    ui.Post(FieldMessage::ChunksRemoved, FieldChunkList{free});
    ui.Post(FieldMessage::ChunksRemoved, FieldChunkList{neverAdded});
    for (const FieldChunkPtr& chunk : {free, neverAdded}) {
        FieldMessagePtr message = audio.Receive();
        ASSERT_TRUE(message);
        EXPECT_EQ(message->kind, FieldMessage::ChunksRemoved);
        EXPECT_EQ(message->chunks.front(), chunk);
    }
    EXPECT_EQ(broker.queuedFor(Audio), 0);
}

// After its removal has been handed out and dropped, and once no side owns it
// and no queued message carries it, the broker lets a chunk go, so that its
// points and results are freed; a result that was on its way back when the
// chunk was removed is still handed out first.
TEST_F(Broker, ARemovedChunkIsFreedOnceNoSideAndNoMessageHoldsIt)
{
    using Steps = std::function<void(Broker&, const FieldChunkPtr&)>;
    const auto takeAndDrop = [](IFieldMessenger& side, std::int32_t kind) {
        FieldMessagePtr message = side.Receive();
        ASSERT_TRUE(message);
        EXPECT_EQ(message->kind, kind);
    };
    const struct
    {
        const char* name;
        Steps steps;
    } cases[] = {
        {"free when removed",
         [&](Broker& b, const FieldChunkPtr& chunk) {
             b.addedAndHeldByAudio(chunk).reset();
             b.ui.Post(FieldMessage::ChunksRemoved, FieldChunkList{chunk});
             takeAndDrop(b.audio, FieldMessage::ChunksRemoved);
         }},
        {"a result on its way back",
         [&](Broker& b, const FieldChunkPtr& chunk) {
             b.addedAndHeldByAudio(chunk).reset();
             b.audio.Post(FieldMessage::ChunksUpdated, FieldChunkList{chunk});
             b.ui.Post(FieldMessage::ChunksRemoved, FieldChunkList{chunk});
             takeAndDrop(b.audio, FieldMessage::ChunksRemoved);
             EXPECT_EQ(b.broker.chunkCount(), 1u);
             takeAndDrop(b.ui, FieldMessage::ChunksUpdated);
         }},
        {"held by the engine side",
         [&](Broker& b, const FieldChunkPtr& chunk) {
             FieldMessagePtr held = b.addedAndHeldByAudio(chunk);
             b.ui.Post(FieldMessage::ChunksRemoved, FieldChunkList{chunk});
             held.reset();
             takeAndDrop(b.audio, FieldMessage::ChunksRemoved);
         }},
        {"checked out by the posting side",
         [&](Broker& b, const FieldChunkPtr& chunk) {
             b.addedAndHeldByAudio(chunk).reset();
             FieldMessagePtr checkout = b.ui.Checkout({chunk});
             ASSERT_TRUE(checkout);
             b.ui.Post(FieldMessage::ChunksRemoved, FieldChunkList{chunk});
             checkout.reset();
             takeAndDrop(b.audio, FieldMessage::ChunksRemoved);
         }},
        {"never added",
         [&](Broker& b, const FieldChunkPtr& chunk) {
             b.ui.Post(FieldMessage::ChunksRemoved, FieldChunkList{chunk});
             takeAndDrop(b.audio, FieldMessage::ChunksRemoved);
         }},
        {"a message after it was let go",
         [&](Broker& b, const FieldChunkPtr& chunk) {
             b.addedAndHeldByAudio(chunk).reset();
             b.ui.Post(FieldMessage::ChunksRemoved, FieldChunkList{chunk});
             takeAndDrop(b.audio, FieldMessage::ChunksRemoved);
             EXPECT_EQ(b.broker.chunkCount(), 0u);
             b.audio.Post(FieldMessage::ChunksUpdated, FieldChunkList{chunk});
             b.ui.Post(FieldMessage::ChunksUpdated, FieldChunkList{chunk});
             takeAndDrop(b.ui, FieldMessage::ChunksUpdated);
             takeAndDrop(b.audio, FieldMessage::ChunksUpdated);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FieldChunkPtr chunk = newChunk();
        const std::weak_ptr<FieldChunk> watch = chunk;
        c.steps(*this, chunk);
        chunk.reset();
        EXPECT_TRUE(watch.expired());
        EXPECT_EQ(broker.chunkCount(), 0u);
        EXPECT_EQ(broker.queuedFor(Ui), 0);
        EXPECT_EQ(broker.queuedFor(Audio), 0);
    }

    // A chunk that is only updated stays known, and a removal still queued
    // keeps its chunk.
    const FieldChunkPtr live = newChunk();
    addedAndHeldByAudio(live).reset();
    ui.Post(FieldMessage::ChunksUpdated, FieldChunkList{live});
    audio.Receive().reset();
    EXPECT_TRUE(broker.isUnowned(live));
    const FieldChunkPtr leaving = newChunk();
    addedAndHeldByAudio(leaving).reset();
    ui.Post(FieldMessage::ChunksRemoved, FieldChunkList{leaving});
    EXPECT_EQ(broker.chunkCount(), 2u);
}

TEST(FieldManager, DestructionReleasesQueuedMessagesWhileItsSetsExist)
{
    const FieldChunkPtr chunk = newChunk();
    {
        FieldManager broker;
        broker.messenger(Ui).Post(FieldMessage::ChunksAdded, FieldChunkList{chunk});
        broker.messenger(Ui).Post(FieldMessage::ChunksRemoved, FieldChunkList{chunk});
        broker.messenger(Audio).Post(FieldMessage::ChunksUpdated, FieldChunkList{chunk});
        EXPECT_GT(chunk.use_count(), 3);
    }
    EXPECT_EQ(chunk.use_count(), 1);
}

} // namespace
} // namespace quanvel::field
