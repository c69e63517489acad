#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace quanvel::acoustics
{

// Identity of a job handed to the engine thread. Serial numbers rather than
// addresses, so that a handle of a job that has been deleted never matches a
// newer job that happens to reuse its memory. 0 is "no job".
using JobHandle = std::uint64_t;

// Follows one job through its life (started, cancelled or finished) and turns
// the worker pool's exit request into the job's cancel flag. Subclasses react
// to the hooks; the base versions do nothing.
class JobListener
{
public:
    enum State : int
    {
        stateNew = 0,
        stateRunning,
        stateExitSignalled,
        stateCancelled,
        stateFinished
    };

    JobListener();
    virtual ~JobListener();

    virtual void jobCancelled(JobHandle job);
    virtual void jobStarted(JobHandle job);
    virtual void jobFinished(JobHandle job);

    // Points the exit request at the job's cancel flag.
    void setCancelFlag(std::atomic<bool>* flag) noexcept;
    // What the pool registers with its job so that an exit request reaches us.
    juce::Thread::Listener* threadListener() noexcept;

    State state() const noexcept;

    // Enter a state; the matching hook runs only when the state changes.
    void markRunning(JobHandle job);
    void markCancelled(JobHandle job);
    void markFinished(JobHandle job);

private:
    class Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace quanvel::acoustics
