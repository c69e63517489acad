#include "acoustics/engine/VelkorAcousticsImpl.h"

#include "acoustics/engine/ArrivalsList.h"
#include "acoustics/engine/Clusters.h"
#include "acoustics/engine/DataSetImpl.h"
#include "acoustics/engine/EngineThread.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/ScopedBool.h"
#include "acoustics/engine/SetArrivals.h"
#include "acoustics/engine/Surfaces.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace quanvel {
namespace acoustics {

namespace {

// The scene must stay unchanged this long before a plan starts computing.
constexpr auto kQuietPeriod = std::chrono::milliseconds(300);
// After this many periods a plan proceeds even while changes keep coming.
constexpr int kMaxQuietPeriods = 100;
// The quiet wait looks at its cancel flag this often, so that a new plan does
// not have to wait for a whole period before the old one lets go.
constexpr auto kCancelPoll = std::chrono::milliseconds(5);

// Handles of a waiting plan's jobs, appended by worker threads while the
// planner walks them.
class JobHandles
{
public:
    void add(JobHandle handle)
    {
        std::lock_guard<std::mutex> guard(lock_);
        handles_.push_back(handle);
    }

    bool at(std::size_t index, JobHandle& handle) const
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (index >= handles_.size())
            return false;
        handle = handles_[index];
        return true;
    }

private:
    mutable std::mutex lock_;
    std::vector<JobHandle> handles_;
};

// Sleeps for one quiet period; false when the job was cancelled meanwhile.
bool sleepQuietPeriod(const std::atomic<bool>& cancelled)
{
    const auto until = std::chrono::steady_clock::now() + kQuietPeriod;
    while (std::chrono::steady_clock::now() < until)
    {
        if (cancelled)
            return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            kCancelPoll, until - std::chrono::steady_clock::now()));
    }
    return !cancelled;
}

// Arrivals gathered for one field-point set by one calculation.
struct SetInProgress
{
    SetInProgress(std::uint64_t setId, std::shared_ptr<FieldPointsData> points)
        : id(setId), data(std::move(points))
    {
    }

    const std::uint64_t id;
    const std::shared_ptr<FieldPointsData> data;
    ArrivalsList arrivals;
    // Written by one job each, read by the last one after all have ended.
    std::vector<std::uint64_t> partMaxArrivals;
    std::atomic<std::size_t> pendingParts{0};
};

// Points below which one job gathers a whole set's arrivals.
constexpr std::size_t kMinPointsPerArrivalsJob = 256;

// Arrival jobs for a set: as many as there are worker threads, unless the set
// is too small to be worth splitting.
std::size_t arrivalParts(std::size_t points, int threads)
{
    const std::size_t byThreads = threads > 0 ? static_cast<std::size_t>(threads) : 1;
    const std::size_t bySize = std::max<std::size_t>(1, points / kMinPointsPerArrivalsJob);
    return std::max<std::size_t>(1, std::min(byThreads, bySize));
}

// Points per summation chunk: about one chunk per worker thread.
std::size_t chunkSize(std::size_t points, int threads)
{
    if (points == 0 || threads <= 0)
        return 1;
    return std::max<std::size_t>(1, points / static_cast<std::size_t>(threads));
}

} // namespace

// The jobs of one plan. Everything a job needs is held by shared pointer, so
// it lives as long as the last job that uses it.
class VelkorAcousticsImpl::Plan
{
public:
    Plan(VelkorAcousticsImpl& engine, std::uint64_t generation, bool wait)
        : engine_(engine), generation_(generation), wait_(wait)
    {
    }

    void masterJob(std::int64_t changeTime, std::atomic<bool>& cancelled)
    {
        if (engine_.enabled_ && !waitForQuiet(changeTime, cancelled))
            return;
        if (cancelled || !engine_.isCurrent(generation_))
            return;
        engine_.collector_.clear();

        std::vector<std::uint64_t> ids;
        {
            std::lock_guard<std::recursive_timed_mutex> guard(engine_.fieldPointsLock_);
            ids.reserve(engine_.fieldPoints_.size());
            for (const auto& entry : engine_.fieldPoints_)
                ids.push_back(entry.first);
        }
        // The master holds a step of its own while it hands in the sets, so
        // that the first set ending cannot look like the end of the whole
        // calculation.
        bool holding = false;
        for (const auto id : ids)
        {
            if (cancelled)
                break;
            submitSet(id, cancelled, holding);
        }
        if (holding)
            engine_.endStep(generation_);
    }

    void addHandle(JobHandle handle)
    {
        if (wait_ && handle != 0)
            handles_.add(handle);
    }

    // Waits for every job recorded so far and for those they add meanwhile.
    void waitForJobs()
    {
        JobHandle handle = 0;
        for (std::size_t i = 0; handles_.at(i, handle); ++i)
            engine_.engineThread_->waitForJob(handle, -1);
    }

private:
    bool waitForQuiet(std::int64_t changeTime, const std::atomic<bool>& cancelled)
    {
        std::int64_t previous = changeTime;
        for (int period = 0; period < kMaxQuietPeriods; ++period)
        {
            if (!sleepQuietPeriod(cancelled))
                return false;
            const std::int64_t now = engine_.collector_.getChangeTime();
            if (now == previous)
                break;
            previous = now;
        }
        return true;
    }

    void submitSet(std::uint64_t id, const std::atomic<bool>& cancelled, bool& holding)
    {
        auto data = std::make_shared<FieldPointsData>();
        {
            std::lock_guard<std::recursive_timed_mutex> guard(engine_.fieldPointsLock_);
            const auto stored = engine_.fieldPoints_.find(id);
            if (stored == engine_.fieldPoints_.end() || stored->second.empty() || cancelled)
                return;
            data->copyPoints(stored->second);
        }
        if (cancelled || !engine_.isCurrent(generation_))
            return;

        // A large set has its arrivals gathered in several jobs over ranges
        // of points; the last of them to end goes on to the summation.
        auto set = std::make_shared<SetInProgress>(id, data);
        const std::size_t n = data->size();
        set->arrivals.resize(n);
        const std::size_t parts = arrivalParts(n, engine_.engineThread_->getNumThreads());
        const std::size_t part = (n + parts - 1) / parts;
        set->partMaxArrivals.assign(parts, 0);
        set->pendingParts = parts;

        if (!holding)
        {
            engine_.beginStep(generation_);
            holding = true;
        }
        auto& engine = engine_;
        for (std::size_t p = 0; p < parts && !cancelled; ++p)
        {
            const std::size_t first = p * part;
            const std::size_t end = std::min(n, first + part);
            // Counted busy before it is handed in, so that no other job's end
            // can bring the busy count to 0 before this one has begun.
            const auto handle = engine.submit(generation_,
                [&engine, set, p, first, end](std::atomic<bool>& jobCancelled) {
                    set->partMaxArrivals[p] =
                        computeSetArrivals(engine.clusters_->snapshot(), *engine.surfaces_, *set->data,
                                           set->arrivals, first, end, jobCancelled);
                },
                [plan = self_.lock(), set] {
                    if (set->pendingParts.fetch_sub(1) == 1)
                        plan->summarise(set);
                    plan->engine_.endStep(plan->generation_);
                });
            if (handle == 0)
                return; // cancelled meanwhile
            addHandle(handle);
        }
    }

    // The arrivals completion: splits the points into summation chunks.
    void summarise(const std::shared_ptr<SetInProgress>& set)
    {
        auto& engine = engine_;
        const std::uint64_t maxArrivals =
            *std::max_element(set->partMaxArrivals.begin(), set->partMaxArrivals.end());
        const auto id = set->id;
        const auto data = set->data;
        auto result = std::make_shared<DataSetImpl>();
        const std::size_t n = set->arrivals.size();
        const std::size_t chunk = chunkSize(n, engine.engineThread_->getNumThreads());
        const std::size_t chunks = (n + chunk - 1) / chunk;

        // Every chunk is counted before the first one can start: a chunk that
        // ends early must neither publish a partial result nor bring the busy
        // count to 0 between two chunks.
        auto remaining = std::make_shared<std::atomic<std::size_t>>(chunks);
        for (std::size_t c = 0; c < chunks; ++c)
        {
            const std::size_t first = c * chunk;
            const std::size_t end = std::min(n, first + chunk);
            const auto handle = engine.submit(generation_,
                [result, set, first, end, maxArrivals](std::atomic<bool>& jobCancelled) {
                    result->sumChunk(set->arrivals, first, end, jobCancelled, maxArrivals);
                },
                [&engine, generation = generation_, remaining, id, data, result] {
                    if (remaining->fetch_sub(1) == 1)
                    {
                        data->setDataSet(result);
                        engine.results_.store(id, data);
                    }
                    engine.endStep(generation);
                });
            if (handle == 0)
                return; // cancelled meanwhile: the set gets no result
            addHandle(handle);
        }
    }

    VelkorAcousticsImpl& engine_;
    const std::uint64_t generation_;
    const bool wait_;
    JobHandles handles_;

public:
    std::weak_ptr<Plan> self_;
};

void VelkorAcousticsImpl::planCalculation(PropChangeCollection& collection, bool wait)
{
    // Test and set in one step: a change on the user-interface thread and a
    // recalculate on the pipeline's thread may plan at the same moment.
    bool idle = false;
    if (!planning_.compare_exchange_strong(idle, true))
        return;
    auto planning = std::make_shared<ScopedBool>(planning_);
    if (clusters_->empty())
        return;
    engineThread_->resume();
    const std::uint64_t generation = cancelSteps();
    engineThread_->cancelAll();

    const std::int64_t changeTime = collection.getChangeTime();
    auto plan = std::make_shared<Plan>(*this, generation, wait);
    plan->self_ = plan;

    const auto master = engineThread_->addJob([plan, planning, changeTime](std::atomic<bool>& cancelled) {
        plan->masterJob(changeTime, cancelled);
    });
    if (wait && master != 0)
    {
        engineThread_->waitForJob(master, -1);
        plan->waitForJobs();
    }
}

} // namespace acoustics
} // namespace quanvel
