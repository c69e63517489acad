#pragma once

#include "acoustics/engine/JobListener.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

namespace quanvel::acoustics
{

// A job receives its own cancel flag and returns soon after it becomes true.
using EngineJob = std::function<void(std::atomic<bool>& cancelled)>;
// Runs on the job's worker thread right after the job, unless it was cancelled.
using JobCompletion = std::function<void()>;

// Handle object of one job. It owns the job until the job is given to the
// worker pool; from then on the pool owns and deletes the job, and this object
// only names it in the pool's job table.
class JobWrapper
{
public:
    class Impl;

    explicit JobWrapper(std::unique_ptr<Impl> job);
    ~JobWrapper();

    JobWrapper(const JobWrapper&) = delete;
    JobWrapper& operator=(const JobWrapper&) = delete;

    JobHandle handle() const noexcept { return id; }

    // The job is bound to this wrapper's own cancel flag.
    void setJob(EngineJob job);
    void setCompletion(JobCompletion completion);

    // Hands the job over; the caller passes it to the pool, which deletes it.
    Impl* releaseJob() noexcept;

private:
    std::unique_ptr<Impl> owned;
    JobHandle id;
};

class JobWrapper::Impl : public juce::ThreadPoolJob
{
public:
    Impl();
    ~Impl() override;

    JobStatus runJob() override;

    JobHandle handle() const noexcept { return id; }
    void setListener(std::unique_ptr<JobListener> jobListener);

private:
    // Declared first so that it is destroyed last: its end tells the pool that
    // the job and everything its function objects hold are gone.
    std::unique_ptr<JobListener> listener;

public:
    std::function<void()> job;
    JobCompletion completion;
    std::atomic<bool> cancelFlag { false };

private:
    // Runs one of the job's function objects; an exception is logged and
    // swallowed, because it would otherwise end the whole process.
    static bool runGuarded(const std::function<void()>& f, const char* what);

    const JobHandle id;
};

} // namespace quanvel::acoustics
