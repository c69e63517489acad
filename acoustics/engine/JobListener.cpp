/*
 * Keeps one job's life state in atomics, since the pool's exit request and the worker's marks
 * arrive on different threads. The exit request sets stateExitSignalled and, once setCancelFlag
 * has pointed it there, raises the job's cancel flag; the mark calls then move the state on and
 * run their hook.
 */
#include "acoustics/engine/JobListener.h"

namespace quanvel::acoustics
{

class JobListener::Impl : public juce::Thread::Listener
{
public:
    // Called by the pool, possibly under its own lock: atomics only.
    void exitSignalSent() override
    {
        state.store(stateExitSignalled);
        if (auto* flag = cancelFlag.load())
            flag->store(true);
    }

    // exchange hands back the prior state, so a second markCancelled in a row returns false and
    // skips its hook.
    bool enter(State next) noexcept { return state.exchange(next) != next; }

    std::atomic<std::atomic<bool>*> cancelFlag { nullptr };
    std::atomic<int> state { stateNew };
};

JobListener::JobListener() : impl(std::make_unique<Impl>()) {}

JobListener::~JobListener() = default;

void JobListener::jobCancelled(JobHandle) {}
void JobListener::jobStarted(JobHandle) {}
void JobListener::jobFinished(JobHandle) {}

void JobListener::setCancelFlag(std::atomic<bool>* flag) noexcept { impl->cancelFlag.store(flag); }

juce::Thread::Listener* JobListener::threadListener() noexcept { return impl.get(); }

JobListener::State JobListener::state() const noexcept { return static_cast<State>(impl->state.load()); }

void JobListener::markRunning(JobHandle job)
{
    if (impl->enter(stateRunning))
        jobStarted(job);
}

void JobListener::markCancelled(JobHandle job)
{
    if (impl->enter(stateCancelled))
        jobCancelled(job);
}

void JobListener::markFinished(JobHandle job)
{
    if (impl->enter(stateFinished))
        jobFinished(job);
}

} // namespace quanvel::acoustics
