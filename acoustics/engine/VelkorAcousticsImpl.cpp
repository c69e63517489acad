#include "acoustics/engine/VelkorAcousticsImpl.h"

#include "acoustics/beams/LoudspeakerClusterImpl.h"
#include "acoustics/core/ChangeCodes.h"
#include "acoustics/core/Environment.h"
#include "acoustics/engine/ArrayTerms.h"
#include "acoustics/engine/Clusters.h"
#include "acoustics/engine/EngineThread.h"
#include "acoustics/engine/Surfaces.h"

#include <algorithm>
#include <new>

namespace quanvel {
namespace acoustics {

namespace {

// How long the destructor lets jobs handed in late finish before it pauses.
constexpr int kShutdownWaitMs = 250;

// What the sums kept by arrays may take: every map of a venue of 30 surfaces
// with 8 arrays, or of 2 to 3 times fewer points with 20.
constexpr std::size_t kKeptTermsBytes = std::size_t(512) << 20;

std::shared_ptr<LoudspeakerClusterImpl> ownImplementation(
    const std::shared_ptr<LoudspeakerCluster>& cluster)
{
    return std::dynamic_pointer_cast<LoudspeakerClusterImpl>(cluster);
}

} // namespace

VelkorAcousticsImpl::VelkorAcousticsImpl()
    : engineThread_(new (std::nothrow) EngineThread())
    , surfaces_(new (std::nothrow) Surfaces())
    , clusters_(new (std::nothrow) Clusters())
    , termsBudget_(std::make_shared<TermsBudget>(kKeptTermsBytes))
{
    if (!engineThread_ || !surfaces_ || !clusters_)
        throw std::bad_alloc();
    collector_.addPropsChangedListener(this);
    collector_.watch(&getEnvironment());
}

VelkorAcousticsImpl::~VelkorAcousticsImpl()
{
    {
        std::lock_guard<std::recursive_mutex> guard(stepsLock_);
        closing_ = true;
    }
    collector_.removePropsChangedListener(this);
    collector_.unwatch(&getEnvironment());

    if (engineThread_)
    {
        cancelCalculation();
        engineThread_->waitForAll(kShutdownWaitMs);
        engineThread_->pause();
        // A completion that was running during the cancellation may have
        // handed in jobs; none may outlive the lists and the result store.
        engineThread_->cancelAll(-1);
    }

    for (const auto& cluster : clusters_->snapshot())
        if (auto impl = ownImplementation(cluster))
            collector_.unwatch(impl.get());
    clusters_->clear();
    surfaces_->clear();
}

IVelkorAcoustics::Version VelkorAcousticsImpl::getVersion() const
{
    return {1, 0, 2, 0};
}

void VelkorAcousticsImpl::resume()
{
    engineThread_->resume();
}

void VelkorAcousticsImpl::pause()
{
    engineThread_->pause();
}

void VelkorAcousticsImpl::addSurface(const std::weak_ptr<ISurface>& surface)
{
    surfaces_->add(surface);
    collector_.propChanged(SurfaceAdded);
}

void VelkorAcousticsImpl::removeSurface(const std::weak_ptr<ISurface>& surface)
{
    surfaces_->remove(surface);
    collector_.propChanged(SurfaceRemoved);
}

void VelkorAcousticsImpl::addLoudspeakerCluster(const std::shared_ptr<LoudspeakerCluster>& cluster)
{
    const auto impl = ownImplementation(cluster);
    if (!impl)
        return;
    collector_.watch(impl.get());
    clusters_->add(cluster);
    collector_.propChanged(ClusterAdded);
}

void VelkorAcousticsImpl::removeLoudspeakerCluster(const std::shared_ptr<LoudspeakerCluster>& cluster)
{
    const auto impl = ownImplementation(cluster);
    if (!impl)
        return;
    clusters_->remove(cluster);
    collector_.propChanged(ClusterRemoved);
    collector_.unwatch(impl.get());
    if (clusters_->empty())
        cancelCalculation();
}

void VelkorAcousticsImpl::setFieldPoints(std::uint64_t id, const std::shared_ptr<FieldPoints>& points)
{
    if (!points)
        return;
    bool changed = false;
    {
        std::lock_guard<std::recursive_timed_mutex> guard(fieldPointsLock_);
        const auto stored = fieldPoints_.find(id);
        // Nothing stored counts as an empty set, whatever the array filter.
        changed = stored == fieldPoints_.end() ? !points->empty() : !(stored->second == *points);
        // An empty set takes the old points out of the calculation; left
        // stored, they would be calculated again on every change.
        if (changed && points->empty())
            fieldPoints_.erase(id);
        else if (changed)
            fieldPoints_[id] = *points;
    }
    if (changed)
        collector_.propChanged(FieldPointsChanged);
}

void VelkorAcousticsImpl::removeFieldPoints(std::uint64_t id)
{
    // The set's last result goes with it: ids are never handed in again, so
    // kept it would stay for the engine's life, and every rebuild of the maps
    // (a resolution change) would add a whole set of them.
    std::lock_guard<std::recursive_timed_mutex> guard(fieldPointsLock_);
    fieldPoints_.erase(id);
    results_.erase(id);
    std::lock_guard<std::mutex> lastGuard(lastLock_);
    last_.erase(id);
}

void VelkorAcousticsImpl::storeResult(std::uint64_t id, std::shared_ptr<FieldPointsData> data,
                                      std::shared_ptr<const LastCalculation> last)
{
    // Under the field-point lock, so that no removal comes between the check
    // and the store. The result store's lock, and the listeners' locks inside
    // it, are always taken after the field-point lock, never before; so is
    // the lock of the last calculations.
    std::lock_guard<std::recursive_timed_mutex> guard(fieldPointsLock_);
    if (fieldPoints_.count(id) == 0)
        return;
    remember(id, std::move(last));
    results_.store(id, std::move(data));
}

void VelkorAcousticsImpl::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled)
    {
        cancelCalculation();
        return;
    }
    bool haveSets = false;
    {
        std::lock_guard<std::recursive_timed_mutex> guard(fieldPointsLock_);
        haveSets = !fieldPoints_.empty();
    }
    bool owed = false;
    {
        std::lock_guard<std::recursive_mutex> guard(stepsLock_);
        owed = owed_;
    }
    // What is owed covers every collected change, and also a calculation that
    // was cut short after its plan had cleared the collector.
    if (haveSets && (!results_.hasResults() || owed))
        propsChanged(collector_);
}

bool VelkorAcousticsImpl::isEnabled() const
{
    return enabled_;
}

void VelkorAcousticsImpl::recalculate(bool wait)
{
    planCalculation(collector_, wait, false);
}

std::shared_ptr<FieldPointsData> VelkorAcousticsImpl::getResult(std::uint64_t id)
{
    return results_.get(id);
}

void VelkorAcousticsImpl::addCalcListener(CalcListener* listener)
{
    results_.addListener(listener);
}

void VelkorAcousticsImpl::removeCalcListener(CalcListener* listener)
{
    results_.removeListener(listener);
}

bool VelkorAcousticsImpl::isCalculating() const
{
    return engineThread_->hasJobs();
}

void VelkorAcousticsImpl::propsChanged(PropChangeCollection& collection)
{
    if (enabled_)
    {
        planCalculation(collection, false);
        return;
    }
    // This runs inside the caller's notification locks, so it must not wait
    // for the jobs; but the result store has to hear of the cancellation, or
    // its busy count would keep "calculating" on until some later plan.
    const auto guard = lockSteps();
    owed_ = true;
    stopPlans();
}

void VelkorAcousticsImpl::cancelCalculation()
{
    std::vector<JobGroup> stopping;
    {
        const auto guard = lockSteps();
        stopping = stopPlans();
    }
    // Waiting outside the lock: a plan that starts meanwhile is left alone,
    // and a job that needs a lock held by a thread waiting to plan can end.
    for (const auto& jobs : stopping)
        jobs.waitUntilGone();
}

std::vector<JobGroup> VelkorAcousticsImpl::stopPlans()
{
    std::lock_guard<std::recursive_mutex> guard(stepsLock_);
    cancelSteps();
    probe(PlanStep::GenerationBumped);
    engineThread_->cancelAll();
    probe(PlanStep::JobsCancelled);
    // The cancelled plan must not take the next change for its own.
    planner_ = 0;

    currentJobs_.close();
    stoppingJobs_.push_back(currentJobs_);
    currentJobs_ = JobGroup();
    stoppingJobs_.erase(std::remove_if(stoppingJobs_.begin(), stoppingJobs_.end(),
                                       [](const JobGroup& jobs) { return jobs.gone(); }),
                        stoppingJobs_.end());
    return stoppingJobs_;
}

JobHandle VelkorAcousticsImpl::handIn(EngineJob job, JobCompletion completion)
{
    std::lock_guard<std::recursive_mutex> guard(stepsLock_);
    return engineThread_->addJob(
        [job = std::move(job), share = currentJobs_.share()](std::atomic<bool>& cancelled) { job(cancelled); },
        std::move(completion));
}

std::uint64_t VelkorAcousticsImpl::cancelSteps()
{
    std::lock_guard<std::recursive_mutex> guard(stepsLock_);
    ++generation_;
    results_.cancel();
    // A calculation cut short leaves its results owed.
    if (inFlight_ != 0)
        owed_ = true;
    inFlight_ = 0;
    return generation_;
}

bool VelkorAcousticsImpl::takeScene(std::uint64_t generation, bool& reuse)
{
    std::lock_guard<std::recursive_mutex> guard(stepsLock_);
    if (generation != generation_ || closing_)
        return false;
    if (planner_ == generation)
    {
        planner_ = 0;
        reuse = reuse && !scratchOwed_;
    }
    scratchOwed_ = false;
    inFlight_ = generation;
    owed_ = false;
    return true;
}

void VelkorAcousticsImpl::planCompleted(std::uint64_t generation)
{
    std::lock_guard<std::recursive_mutex> guard(stepsLock_);
    if (inFlight_ == generation)
        inFlight_ = 0;
}

void VelkorAcousticsImpl::setPlanningProbe(std::function<void(PlanStep)> probe)
{
    auto installed = probe ? std::make_shared<const std::function<void(PlanStep)>>(std::move(probe)) : nullptr;
    std::lock_guard<std::mutex> guard(probeLock_);
    probe_ = std::move(installed);
}

void VelkorAcousticsImpl::setQuietPeriod(std::chrono::milliseconds period)
{
    quietPeriodMs_ = period.count();
}

void VelkorAcousticsImpl::setKeptTermsBudget(std::size_t bytes)
{
    termsBudget_->setLimit(bytes);
}

void VelkorAcousticsImpl::probe(PlanStep step) const
{
    // Called outside the lock: a probe may hold its thread there for as long
    // as a test needs, while others set theirs.
    std::shared_ptr<const std::function<void(PlanStep)>> installed;
    {
        std::lock_guard<std::mutex> guard(probeLock_);
        installed = probe_;
    }
    if (installed)
        (*installed)(step);
}

std::unique_lock<std::recursive_mutex> VelkorAcousticsImpl::lockSteps()
{
    std::unique_lock<std::recursive_mutex> guard(stepsLock_, std::try_to_lock);
    if (!guard.owns_lock())
    {
        probe(PlanStep::WaitingForAnother);
        guard.lock();
    }
    return guard;
}

std::chrono::milliseconds VelkorAcousticsImpl::quietPeriod() const
{
    return std::chrono::milliseconds(quietPeriodMs_.load());
}

bool VelkorAcousticsImpl::isCurrent(std::uint64_t generation)
{
    std::lock_guard<std::recursive_mutex> guard(stepsLock_);
    return generation == generation_ && !closing_;
}

JobHandle VelkorAcousticsImpl::submit(std::uint64_t generation, EngineJob job, JobCompletion completion)
{
    // Checking and handing in under one lock: a cancellation either comes
    // first (nothing is handed in) or finds the job in the engine thread.
    std::lock_guard<std::recursive_mutex> guard(stepsLock_);
    if (generation != generation_ || closing_)
        return 0;
    results_.beginStep();
    const JobHandle handle = handIn(std::move(job), std::move(completion));
    if (handle == 0)
        results_.endStep(); // it will never run to end its step
    return handle;
}

void VelkorAcousticsImpl::beginStep(std::uint64_t generation)
{
    std::lock_guard<std::recursive_mutex> guard(stepsLock_);
    if (generation == generation_)
        results_.beginStep();
}

void VelkorAcousticsImpl::endStep(std::uint64_t generation)
{
    std::lock_guard<std::recursive_mutex> guard(stepsLock_);
    if (generation == generation_)
        results_.endStep();
}

} // namespace acoustics
} // namespace quanvel
