#pragma once

#include "acoustics/engine/CalcListener.h"
#include "acoustics/engine/IVelkorAcoustics.h"
#include "src/data/Field/IFieldMessenger.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace quanvel::field {

// The engine-side end of the map pipeline. Its thread takes the messages the
// map adapter posts through the broker and turns them into engine calls
// (points to compute or forget, a recalculation); as the engine's calculation
// listener it keeps each finished result in its chunk and posts the chunk
// back to the user-interface side.
//
// Locks, in the order they may be taken: `lock_` (the chunks handed to the
// engine), a chunk's lock or its points' lock, `messengerLock_`, the broker's
// lock. The engine is never called with `lock_` or `messengerLock_` held: it
// calls the listener with its result store locked, and its planning takes
// that lock too.
class AudioEngineHandler : public acoustics::CalcListener
{
public:
    // Registers with engine when there is one.
    explicit AudioEngineHandler(std::shared_ptr<acoustics::IVelkorAcoustics> engine);
    // Unregisters, stops and joins the thread.
    ~AudioEngineHandler() override;
    AudioEngineHandler(const AudioEngineHandler&) = delete;
    AudioEngineHandler& operator=(const AudioEngineHandler&) = delete;

    void calculationStarted() override;
    void calculationFinished(bool cancelled) override;
    void resultReady(std::uint64_t id) override;

    // Listens to the current engine (after the application made a new one).
    void AttachToEngine();

    // Installs the broker's engine-side messenger and starts the thread unless
    // it runs; a later call only replaces the messenger. After Stop, the
    // stopped thread is joined and a new one started.
    void Start(IFieldMessenger* messenger);

    // Raises the stop flag and pauses the engine. The thread is joined by the
    // destructor or the next Start, but once Stop returns no thread of this
    // handler, nor an engine callback, reaches the messenger any more: a
    // message pass that runs is finished first, and the messenger is forgotten.
    void Stop();

    // Whether the engine was handed the points of the chunk with this id and
    // not told to forget them.
    bool HoldsChunk(std::uint64_t id) const;
    // A message waits for the handler: its pause ends now, so that the
    // message is taken at once. Any thread.
    void Wake();
    // The pause after a pass (100 ms unless set), which a waiting message ends.
    void SetPassInterval(std::chrono::milliseconds interval) { passInterval_ = interval; }

private:
    void MessageProcessor();
    // One pass of at most 10 messages; true when it took that many, so that
    // more are likely waiting.
    bool ProcessPass();
    void Dispatch(const FieldMessagePtr& message);
    void Submit(const FieldChunkPtr& chunk);
    // Every chunk, also after one fails; then rethrows the first failure.
    void SubmitAll(const FieldChunkList& chunks);
    // Posts under the messenger lock; nothing once stopped.
    template <typename Payload>
    void PostBack(std::int32_t kind, const Payload& payload);

    std::atomic<bool> stop_{false};
    std::unique_ptr<std::thread> thread_;
    std::atomic<std::chrono::milliseconds> passInterval_{std::chrono::milliseconds(100)};

    // Guards the messenger and the pass state; the loop sleeps on wake_.
    mutable std::mutex messengerLock_;
    std::condition_variable wake_;
    IFieldMessenger* messenger_ = nullptr;
    bool passRunning_ = false;
    // Under messengerLock_: Wake came since the last pass began.
    bool woken_ = false;

    std::set<FieldChunkPtr> chunks_;
    // Chunks whose removal was handled: never handed to the engine again, so
    // that a late update cannot bring a deleted map back.
    std::set<std::uint64_t> removedIds_;
    mutable std::recursive_timed_mutex lock_;

    // The engine last registered with, to leave it when another one comes.
    std::mutex attachedLock_;
    std::weak_ptr<acoustics::IVelkorAcoustics> attached_;
};

} // namespace quanvel::field
