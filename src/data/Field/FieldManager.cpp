#include "src/data/Field/FieldManager.h"

#include <set>
#include <utility>

namespace quanvel::field {

namespace {
using Guard = std::lock_guard<std::recursive_mutex>;

int otherSide(int side)
{
    return side == FieldManager::UiSide ? FieldManager::AudioSide : FieldManager::UiSide;
}
} // namespace

FieldManager::Messenger::Messenger(FieldManager* manager, int side)
    : manager_(manager)
    , side_(side)
    , release_([manager, receiver = otherSide(side)](FieldMessage* message) {
        manager->Release(receiver, message->chunks);
    })
{
}

FieldMessagePtr FieldManager::Messenger::Receive()
{
    return manager_->Receive(side_);
}

void FieldManager::Messenger::Post(std::int32_t kind, const NodeList& nodes)
{
    manager_->Post(side_, std::make_shared<FieldMessage>(kind, nodes, FieldChunkList{}, release_));
}

void FieldManager::Messenger::Post(std::int32_t kind, const FieldChunkList& chunks)
{
    manager_->Post(side_, std::make_shared<FieldMessage>(kind, NodeList{}, chunks, release_));
}

FieldMessagePtr FieldManager::Messenger::Checkout(const FieldChunkList& chunks)
{
    return manager_->Checkout(side_, chunks);
}

FieldManager::FieldManager() : uiMessenger_(this, UiSide), audioMessenger_(this, AudioSide) {}

FieldManager::~FieldManager()
{
    // Queued messages go first, while the sets their release callables use
    // still exist. Moved out so that the releases run without a queue in flux.
    std::deque<FieldMessagePtr> ui;
    std::deque<FieldMessagePtr> audio;
    {
        Guard guard(lock_);
        ui.swap(uiMessages_);
        audio.swap(audioMessages_);
        queuedChunks_.clear();
        uiCount_ = 0;
        audioCount_ = 0;
    }
    ui.clear();
    audio.clear();
}

bool FieldManager::knows(const FieldChunkPtr& chunk) const
{
    return unownedChunks_.count(chunk) != 0 || uiOwnedChunks_.count(chunk) != 0
           || audioOwnedChunks_.count(chunk) != 0;
}

void FieldManager::SetArrivalNotice(int side, std::function<void()> notice)
{
    Guard guard(lock_);
    (side == UiSide ? uiNotice_ : audioNotice_) = std::move(notice);
}

void FieldManager::Post(int side, const FieldMessagePtr& message)
{
    if (!message)
        return;
    std::function<void()> notice;
    {
        Guard guard(lock_);
        Queue(side, message);
        notice = side == UiSide ? audioNotice_ : uiNotice_;
    }
    // Outside the lock, which is always the last one taken.
    if (notice)
        notice();
}

void FieldManager::Queue(int side, const FieldMessagePtr& message)
{
    // A removal leaves a chunk with its owner: it returns to the pool when the
    // owner drops its message, and the removal is then claimed in its turn,
    // after every earlier message for the same chunk. Taking the chunk away
    // from its owner here would leave it nowhere, and the removal could never
    // be claimed, so the engine would go on computing a deleted map.
    if (FieldMessage::CarriesChunks(message->kind)) {
        for (const FieldChunkPtr& chunk : message->chunks) {
            if (!chunk || knows(chunk))
                continue;
            // A message that comes late for a chunk already let go is still
            // handed out, and the chunk let go again once it is dropped.
            const bool forgotten = forgottenIds_.count(chunk->id) != 0;
            if (forgotten)
                removedChunks_.insert(chunk);
            if (forgotten || message->kind != FieldMessage::ChunksUpdated)
                unownedChunks_.insert(chunk);
        }
    }
    if (message->kind == FieldMessage::ChunksRemoved)
        for (const FieldChunkPtr& chunk : message->chunks)
            if (chunk)
                removedChunks_.insert(chunk);
    countQueued(*message, 1);
    if (side == UiSide) {
        audioMessages_.push_back(message);
        ++audioCount_;
    } else {
        uiMessages_.push_back(message);
        ++uiCount_;
    }
}

FieldMessagePtr FieldManager::Receive(int side)
{
    Guard guard(lock_);
    std::deque<FieldMessagePtr>& queue = side == UiSide ? uiMessages_ : audioMessages_;
    std::atomic<std::int32_t>& count = side == UiSide ? uiCount_ : audioCount_;
    if (count == 0)
        return nullptr;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        const FieldMessagePtr& candidate = *it;
        if (FieldMessage::CarriesChunks(candidate->kind) && !Claim(side, candidate->chunks))
            continue;
        FieldMessagePtr taken = candidate;
        it = queue.erase(it);
        --count;
        countQueued(*taken, -1);
        return Gather(side, taken, queue, it);
    }
    return nullptr;
}

FieldMessagePtr FieldManager::Gather(int side, const FieldMessagePtr& first, std::deque<FieldMessagePtr>& queue,
                                     std::deque<FieldMessagePtr>::iterator next)
{
    if (first->kind != FieldMessage::ChunksAdded && first->kind != FieldMessage::ChunksUpdated)
        return first;
    std::atomic<std::int32_t>& count = side == UiSide ? uiCount_ : audioCount_;
    std::vector<FieldMessagePtr> gathered{first};
    std::size_t chunks = first->chunks.size();
    // Only the messages right behind: one further back may concern a chunk
    // of a message that waits in between, and must not overtake it.
    while (next != queue.end()) {
        const FieldMessagePtr& candidate = *next;
        if (candidate->kind != first->kind || chunks + candidate->chunks.size() > kChunksPerMessage
            || !Claim(side, candidate->chunks))
            break;
        chunks += candidate->chunks.size();
        gathered.push_back(candidate);
        next = queue.erase(next);
        --count;
        countQueued(*gathered.back(), -1);
    }
    if (gathered.size() == 1)
        return first;
    FieldChunkList all;
    all.reserve(chunks);
    std::set<FieldChunk*> seen;
    for (const FieldMessagePtr& message : gathered)
        for (const FieldChunkPtr& chunk : message->chunks)
            if (chunk && seen.insert(chunk.get()).second)
                all.push_back(chunk);
    // The gathered messages go with the one that carries their chunks, and
    // hand the chunks back as they would have one by one.
    return std::make_shared<FieldMessage>(first->kind, NodeList{}, std::move(all),
                                          [held = std::move(gathered)](FieldMessage*) {});
}

bool FieldManager::Claim(int side, const FieldChunkList& chunks)
{
    Guard guard(lock_);
    ChunkSet& own = ownedBy(side);
    FieldChunkList moved;
    for (const FieldChunkPtr& chunk : chunks) {
        if (own.count(chunk) != 0)
            continue;
        auto free = unownedChunks_.find(chunk);
        if (free == unownedChunks_.end()) {
            for (const FieldChunkPtr& back : moved) {
                own.erase(back);
                unownedChunks_.insert(back);
            }
            return false;
        }
        unownedChunks_.erase(free);
        own.insert(chunk);
        moved.push_back(chunk);
    }
    return true;
}

void FieldManager::Release(int side, const FieldChunkList& chunks)
{
    Guard guard(lock_);
    ChunkSet& own = ownedBy(side);
    for (const FieldChunkPtr& chunk : chunks) {
        auto owned = own.find(chunk);
        if (owned == own.end())
            continue;
        own.erase(owned);
        unownedChunks_.insert(chunk);
        forgetIfDone(chunk);
    }
}

void FieldManager::countQueued(const FieldMessage& message, int change)
{
    for (const FieldChunkPtr& chunk : message.chunks) {
        if (!chunk)
            continue;
        int& count = queuedChunks_[chunk.get()];
        count += change;
        if (count <= 0)
            queuedChunks_.erase(chunk.get());
    }
}

bool FieldManager::queued(const FieldChunkPtr& chunk) const
{
    return queuedChunks_.count(chunk.get()) != 0;
}

void FieldManager::forgetIfDone(const FieldChunkPtr& chunk)
{
    // A result posted back before the removal was handled is still queued
    // for the user-interface side: it must stay claimable, or it would wait
    // in the queue for ever.
    if (removedChunks_.count(chunk) == 0 || unownedChunks_.count(chunk) == 0 || queued(chunk))
        return;
    unownedChunks_.erase(chunk);
    removedChunks_.erase(chunk);
    forgottenIds_.insert(chunk->id);
}

FieldMessagePtr FieldManager::Checkout(int side, const FieldChunkList& chunks)
{
    Guard guard(lock_);
    if (!Claim(side, chunks))
        return nullptr;
    return std::make_shared<FieldMessage>(FieldMessage::Checkout, NodeList{}, chunks,
                                          [this, side](FieldMessage* message) { Release(side, message->chunks); });
}

std::int32_t FieldManager::queuedFor(int side) const
{
    Guard guard(lock_);
    return side == UiSide ? uiCount_.load() : audioCount_.load();
}

bool FieldManager::isUnowned(const FieldChunkPtr& chunk) const
{
    Guard guard(lock_);
    return unownedChunks_.count(chunk) != 0;
}

std::size_t FieldManager::chunkCount() const
{
    Guard guard(lock_);
    return unownedChunks_.size() + uiOwnedChunks_.size() + audioOwnedChunks_.size();
}

bool FieldManager::isOwnedBy(int side, const FieldChunkPtr& chunk) const
{
    Guard guard(lock_);
    return (side == UiSide ? uiOwnedChunks_ : audioOwnedChunks_).count(chunk) != 0;
}

} // namespace quanvel::field
