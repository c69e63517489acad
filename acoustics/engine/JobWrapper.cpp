#include "acoustics/engine/JobWrapper.h"

#include <exception>

namespace quanvel::acoustics
{

namespace
{
std::atomic<JobHandle> nextHandle { 1 };
}

JobWrapper::JobWrapper(std::unique_ptr<Impl> job) : owned(std::move(job)), id(owned ? owned->handle() : 0) {}

JobWrapper::~JobWrapper() = default;

void JobWrapper::setJob(EngineJob job)
{
    if (!owned)
        return;
    auto* flag = &owned->cancelFlag;
    owned->job = [job = std::move(job), flag] { job(*flag); };
}

void JobWrapper::setCompletion(JobCompletion completion)
{
    if (owned)
        owned->completion = std::move(completion);
}

JobWrapper::Impl* JobWrapper::releaseJob() noexcept { return owned.release(); }

JobWrapper::Impl::Impl() : juce::ThreadPoolJob("jobWrapper"), id(nextHandle.fetch_add(1)) {}

JobWrapper::Impl::~Impl()
{
    if (listener)
        removeListener(listener->threadListener());
}

void JobWrapper::Impl::setListener(std::unique_ptr<JobListener> jobListener)
{
    if (listener)
        removeListener(listener->threadListener());
    listener = std::move(jobListener);
    if (listener)
    {
        listener->setCancelFlag(&cancelFlag);
        addListener(listener->threadListener());
    }
}

bool JobWrapper::Impl::runGuarded(const std::function<void()>& f, const char* what)
{
    try
    {
        f();
        return true;
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog(juce::String("Exception ") + e.what() + " in engine " + what);
    }
    catch (...)
    {
        juce::Logger::writeToLog(juce::String("Unknown exception in engine ") + what);
    }
    return false;
}

juce::ThreadPoolJob::JobStatus JobWrapper::Impl::runJob()
{
    if (listener)
        listener->markRunning(id);

    // An empty job function throws std::bad_function_call, logged like any other failure.
    const bool ran = runGuarded(job, "job");

    // A job that failed has no valid result: like a cancelled one, it gets no completion.
    // The flag is read as well as the state: an exit request that came between the
    // pool picking the job and the job starting has been overwritten by "running".
    const bool cancelled = cancelFlag.load() || (listener && listener->state() == JobListener::stateExitSignalled);
    if (listener && (!ran || cancelled))
        listener->markCancelled(id);
    if (!listener || listener->state() == JobListener::stateCancelled)
        return jobHasFinished;

    if (completion)
        runGuarded(completion, "job completion");
    listener->markFinished(id);
    return jobHasFinished;
}

} // namespace quanvel::acoustics
