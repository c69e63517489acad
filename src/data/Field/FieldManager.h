#pragma once

#include "src/data/Field/IFieldMessenger.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

namespace quanvel::field {

// The broker between the two sides of the map pipeline: side 0 is the map
// adapter on the user-interface thread, side 1 the engine-side handler. Each
// side posts and receives through its own messenger. Messages that carry
// chunks are handed to a side only when it can claim all of their chunks, and
// the chunks become free again when that side drops the message, so no chunk
// is worked on by both sides at once and neither side waits for the other.
//
// The broker's lock is always the last one taken: nothing here calls out
// while holding it, except the release of a dropped message, which only
// comes back into the broker.
class FieldManager
{
public:
    enum Side : int
    {
        UiSide = 0,
        AudioSide = 1,
    };

    class Messenger : public IFieldMessenger
    {
    public:
        Messenger(FieldManager* manager, int side);

        FieldMessagePtr Receive() override;
        using IFieldMessenger::Post;
        void Post(std::int32_t kind, const NodeList& nodes) override;
        void Post(std::int32_t kind, const FieldChunkList& chunks) override;
        FieldMessagePtr Checkout(const FieldChunkList& chunks) override;

    private:
        FieldManager* manager_;
        int side_;
        // Hands a received message's chunks back from the receiving side.
        FieldMessage::Release release_;
    };

    FieldManager();
    ~FieldManager();
    FieldManager(const FieldManager&) = delete;
    FieldManager& operator=(const FieldManager&) = delete;

    IFieldMessenger& messenger(int side) { return side == UiSide ? uiMessenger_ : audioMessenger_; }

    // Queues message for the other side. A removal (kind 2) of a chunk the
    // broker has never seen makes the chunk claimable, so that it is handed out.
    void Post(int side, const FieldMessagePtr& message);
    // Called, on the posting thread and outside the broker's lock, each time
    // a message has been queued for the side: its owner can take it at once
    // instead of at its next round. Empty for none.
    void SetArrivalNotice(int side, std::function<void()> notice);
    // The first queued message this side may take, or empty. Later messages
    // overtake earlier ones whose chunks are busy. Chunk additions or updates
    // queued right behind it, of its kind and claimable, come along in the
    // same message, up to kChunksPerMessage chunks: each side takes a bounded
    // number of messages per pass, and one message per map would make a venue
    // of many maps wait a pass for every few of them.
    FieldMessagePtr Receive(int side);
    static constexpr std::size_t kChunksPerMessage = 32;
    // All or nothing: true when the side owns every chunk afterwards; on
    // failure the chunks this call took are free again.
    bool Claim(int side, const FieldChunkList& chunks);
    // Frees the chunks this side owns; others are left alone.
    void Release(int side, const FieldChunkList& chunks);
    // A kind-0 message holding the claimed chunks for this side, or empty.
    FieldMessagePtr Checkout(int side, const FieldChunkList& chunks);

    // Queue lengths and chunk whereabouts, for checks.
    std::int32_t queuedFor(int side) const;
    bool isUnowned(const FieldChunkPtr& chunk) const;
    bool isOwnedBy(int side, const FieldChunkPtr& chunk) const;
    // Chunks the broker holds in any of its sets.
    std::size_t chunkCount() const;

private:
    // Under the lock: first, with the messages that follow it at next as
    // Receive describes, as one message.
    FieldMessagePtr Gather(int side, const FieldMessagePtr& first, std::deque<FieldMessagePtr>& queue,
                           std::deque<FieldMessagePtr>::iterator next);
    using ChunkSet = std::set<FieldChunkPtr>;

    ChunkSet& ownedBy(int side) { return side == UiSide ? uiOwnedChunks_ : audioOwnedChunks_; }
    bool knows(const FieldChunkPtr& chunk) const;
    bool queued(const FieldChunkPtr& chunk) const;
    // Drops a removed chunk that is free and that no queued message carries.
    void forgetIfDone(const FieldChunkPtr& chunk);
    // Under lock_: queues the message for the side other than the poster's.
    void Queue(int side, const FieldMessagePtr& message);
    // Under lock_: counts the message's chunks in or out of the queues.
    void countQueued(const FieldMessage& message, int change);

    mutable std::recursive_mutex lock_;
    Messenger uiMessenger_;
    Messenger audioMessenger_;
    std::deque<FieldMessagePtr> uiMessages_;
    std::atomic<std::int32_t> uiCount_{0};
    std::deque<FieldMessagePtr> audioMessages_;
    std::atomic<std::int32_t> audioCount_{0};
    // How many queued messages carry each chunk: a removal of many maps
    // releases many chunks while many messages wait, and each release asks.
    std::unordered_map<const FieldChunk*, int> queuedChunks_;
    ChunkSet unownedChunks_;
    ChunkSet uiOwnedChunks_;
    ChunkSet audioOwnedChunks_;
    // Chunks whose removal has been posted. Once no side owns one and no
    // queued message carries it, nobody can ask for it again: the broker lets
    // go, and the chunk, with its points and results, goes with the last
    // message that still holds it.
    ChunkSet removedChunks_;
    // The ids of the chunks let go (ids are never used again).
    std::set<std::uint64_t> forgottenIds_;
    std::function<void()> uiNotice_;
    std::function<void()> audioNotice_;
};

} // namespace quanvel::field
