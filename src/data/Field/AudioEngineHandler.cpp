#include "src/data/Field/AudioEngineHandler.h"

#include "acoustics/engine/FieldPoints.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Scene/CurrentAcousticsEngine.h"

#include <chrono>
#include <exception>
#include <utility>

namespace quanvel::field {

namespace {

using Guard = std::lock_guard<std::recursive_timed_mutex>;

constexpr int kMessagesPerPass = 10;
constexpr auto kPauseAfterFailure = std::chrono::milliseconds(1000);

} // namespace

AudioEngineHandler::AudioEngineHandler(std::shared_ptr<acoustics::IVelkorAcoustics> engine)
{
    if (engine) {
        attached_ = engine;
        engine->addCalcListener(this);
    }
}

AudioEngineHandler::~AudioEngineHandler()
{
    const auto engine = CurrentAcousticsEngine();
    if (engine)
        engine->removeCalcListener(this);
    std::shared_ptr<acoustics::IVelkorAcoustics> attached;
    {
        std::lock_guard<std::mutex> guard(attachedLock_);
        attached = attached_.lock();
    }
    if (attached && attached != engine)
        attached->removeCalcListener(this);

    {
        std::lock_guard<std::mutex> guard(messengerLock_);
        stop_.exchange(true);
        wake_.notify_all();
    }
    if (engine)
        engine->pause();
    if (thread_ && thread_->joinable())
        thread_->join();
}

void AudioEngineHandler::calculationStarted() {}

void AudioEngineHandler::calculationFinished(bool cancelled)
{
    if (!cancelled)
        PostBack(FieldMessage::CalculationFinished, FieldChunkList{});
}

void AudioEngineHandler::resultReady(std::uint64_t id)
{
    // The result is fetched before our lock is taken, so that the engine is
    // never entered with it held.
    const auto engine = CurrentAcousticsEngine();
    if (!engine)
        return;
    const std::shared_ptr<acoustics::FieldPointsData> result = engine->getResult(id);

    Guard guard(lock_);
    FieldChunkPtr chunk;
    for (const FieldChunkPtr& known : chunks_)
        if (known->id == id) {
            chunk = known;
            break;
        }
    if (!chunk)
        return;
    chunk->StorePendingResult(result);
    // Posted even when the result was not newer: the other side then repaints
    // from what it has.
    PostBack(FieldMessage::ChunksUpdated, FieldChunkList{chunk});
}

void AudioEngineHandler::AttachToEngine()
{
    const auto engine = CurrentAcousticsEngine();
    std::shared_ptr<acoustics::IVelkorAcoustics> previous;
    {
        std::lock_guard<std::mutex> guard(attachedLock_);
        previous = attached_.lock();
        attached_ = engine;
    }
    // An engine still alive beside the new one must not hand us its results.
    if (previous && previous != engine)
        previous->removeCalcListener(this);
    if (engine)
        engine->addCalcListener(this);
}

void AudioEngineHandler::Start(IFieldMessenger* messenger)
{
    // A thread that Stop ended is joined before the flag is lowered again:
    // it must not see the new start and go on beside the new thread.
    if (thread_ && stop_) {
        thread_->join();
        thread_.reset();
    }
    {
        std::lock_guard<std::mutex> guard(messengerLock_);
        messenger_ = messenger;
    }
    if (!thread_) {
        stop_ = false;
        thread_ = std::make_unique<std::thread>([this] { MessageProcessor(); });
    }
}

void AudioEngineHandler::Stop()
{
    {
        std::unique_lock<std::mutex> guard(messengerLock_);
        stop_.exchange(true);
        wake_.notify_all();
        // The messenger belongs to a broker that may be destroyed as soon as
        // we return: let a running pass drop its messages first, then forget it.
        wake_.wait(guard, [this] { return !passRunning_; });
        messenger_ = nullptr;
    }
    if (const auto engine = CurrentAcousticsEngine())
        engine->pause();
}

bool AudioEngineHandler::HoldsChunk(std::uint64_t id) const
{
    Guard guard(lock_);
    for (const FieldChunkPtr& chunk : chunks_)
        if (chunk->id == id)
            return true;
    return false;
}

void AudioEngineHandler::MessageProcessor()
{
    while (!stop_) {
        auto pause = passInterval_.load();
        bool full = false;
        try {
            full = ProcessPass();
        } catch (const std::exception& e) {
            TidewellLogger::instance().logException(e, "src/data/Field/AudioEngineHandler", "MessageProcessor", 175);
            pause = kPauseAfterFailure;
        } catch (...) {
            TidewellLogger::instance().logUnknownException("src/data/Field/AudioEngineHandler", "MessageProcessor", 175);
            pause = kPauseAfterFailure;
        }
        // A full pass leaves messages behind, already queued: the pause would
        // hold them back although no new message is coming to end it.
        if (full)
            continue;
        std::unique_lock<std::mutex> guard(messengerLock_);
        // A failed pass keeps its whole pause; otherwise a waiting message
        // ends it.
        const bool failed = pause == kPauseAfterFailure;
        wake_.wait_for(guard, pause, [this, failed] { return stop_.load() || (!failed && woken_); });
    }
}

void AudioEngineHandler::Wake()
{
    {
        std::lock_guard<std::mutex> guard(messengerLock_);
        woken_ = true;
    }
    wake_.notify_all();
}

bool AudioEngineHandler::ProcessPass()
{
    {
        std::lock_guard<std::mutex> guard(messengerLock_);
        woken_ = false;
        if (stop_ || messenger_ == nullptr)
            return false;
        passRunning_ = true;
    }
    // Ends the pass after its last message has been dropped (and its chunks
    // handed back to the broker), also when a dispatch throws.
    struct PassEnd
    {
        AudioEngineHandler& handler;
        ~PassEnd()
        {
            std::lock_guard<std::mutex> guard(handler.messengerLock_);
            handler.passRunning_ = false;
            handler.wake_.notify_all();
        }
    } passEnd{*this};

    for (int i = 0; i < kMessagesPerPass; ++i) {
        FieldMessagePtr message;
        {
            std::lock_guard<std::mutex> guard(messengerLock_);
            if (stop_ || messenger_ == nullptr)
                return false;
            message = messenger_->Receive();
        }
        if (!message)
            return false;
        Dispatch(message);
    }
    return true;
}

void AudioEngineHandler::Dispatch(const FieldMessagePtr& message)
{
    // The chunk set changes under our lock; the engine is called after it is
    // released, since the engine's planning takes the lock of its result
    // store, inside which the engine calls resultReady, which takes ours.
    switch (message->kind) {
    case FieldMessage::ChunksAdded: {
        FieldChunkList toSubmit;
        {
            Guard guard(lock_);
            for (const FieldChunkPtr& chunk : message->chunks)
                if (chunk && removedIds_.count(chunk->id) == 0) {
                    chunks_.insert(chunk);
                    toSubmit.push_back(chunk);
                }
        }
        SubmitAll(toSubmit);
        break;
    }
    case FieldMessage::ChunksRemoved: {
        {
            Guard guard(lock_);
            for (const FieldChunkPtr& chunk : message->chunks)
                if (chunk) {
                    chunks_.erase(chunk);
                    removedIds_.insert(chunk->id);
                }
        }
        if (const auto engine = CurrentAcousticsEngine())
            for (const FieldChunkPtr& chunk : message->chunks)
                if (chunk)
                    engine->removeFieldPoints(chunk->id);
        break;
    }
    case FieldMessage::ChunksUpdated: {
        FieldChunkList toSubmit;
        {
            Guard guard(lock_);
            for (const FieldChunkPtr& chunk : message->chunks)
                if (chunk && removedIds_.count(chunk->id) == 0)
                    toSubmit.push_back(chunk);
        }
        SubmitAll(toSubmit);
        break;
    }
    case FieldMessage::Recalculate:
        if (const auto engine = CurrentAcousticsEngine())
            engine->recalculate(false);
        break;
    default:
        break;
    }
}

void AudioEngineHandler::SubmitAll(const FieldChunkList& chunks)
{
    // A message carries the chunks of many maps: one that fails must not keep
    // the others' points from the engine. The first failure still ends the pass.
    std::exception_ptr failure;
    for (const FieldChunkPtr& chunk : chunks) {
        try {
            Submit(chunk);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void AudioEngineHandler::Submit(const FieldChunkPtr& chunk)
{
    if (!chunk)
        return;
    auto copy = std::make_shared<acoustics::FieldPoints>();
    {
        Guard guard(chunk->points.getLock());
        *copy = chunk->points;
    }
    copy->setArrayFilter(static_cast<std::uint64_t>(chunk->clusterId.load()));
    if (const auto engine = CurrentAcousticsEngine())
        engine->setFieldPoints(chunk->id, copy);
}

template <typename Payload>
void AudioEngineHandler::PostBack(std::int32_t kind, const Payload& payload)
{
    std::lock_guard<std::mutex> guard(messengerLock_);
    if (messenger_ != nullptr)
        messenger_->Post(kind, payload);
}

} // namespace quanvel::field
