#include "acoustics/engine/VelkorAcousticsImpl.h"

#include "acoustics/engine/ArrayTerms.h"
#include "acoustics/engine/ArrivalBlock.h"
#include "acoustics/engine/BlockArrivals.h"
#include "acoustics/engine/Clusters.h"
#include "acoustics/engine/DataSetImpl.h"
#include "acoustics/engine/EngineThread.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/SurfaceSnapshot.h"
#include "acoustics/engine/Surfaces.h"
#include "src/math/SteadyClock.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <juce_core/juce_core.h>

namespace quanvel {
namespace acoustics {

namespace {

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
bool sleepQuietPeriod(std::chrono::milliseconds period, const std::atomic<bool>& cancelled)
{
    const auto until = std::chrono::steady_clock::now() + period;
    while (std::chrono::steady_clock::now() < until)
    {
        if (cancelled)
            return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            kCancelPoll, until - std::chrono::steady_clock::now()));
    }
    return !cancelled;
}

// One field-point set during one calculation.
struct SetInProgress
{
    // arrays: what the arrays are during this calculation, read once by the
    // master for every set of the same array filter; a later change cancels
    // the calculation and plans a new one, which reads the arrays afresh.
    SetInProgress(std::uint64_t setId, std::shared_ptr<FieldPointsData> copy,
                  std::shared_ptr<const std::vector<ArraySnapshot>> read)
        : id(setId), data(std::move(copy)), points(data->getPoints()), sharedArrays(std::move(read)),
          arrays(*sharedArrays)
    {
    }

    const std::uint64_t id;
    const std::shared_ptr<FieldPointsData> data;
    const std::vector<FieldPoint> points;
    // Kept with the set's result without a copy.
    const std::shared_ptr<const std::vector<ArraySnapshot>> sharedArrays;
    const std::vector<ArraySnapshot>& arrays;
    const std::shared_ptr<DataSetImpl> result = std::make_shared<DataSetImpl>();
    // Which arrays each point saw, as its arrivals were gathered:
    // seen[i * arrays + a]; sized by the master before any part runs.
    std::vector<std::uint8_t> seen;
    std::atomic<std::size_t> pendingParts{0};
    // A part that threw: the set gets no result, but its steps still end.
    std::atomic<bool> failed{false};
    // Whether the sums are kept in parts, array by array. That costs a fifth
    // more than the plain sum, so it is done when a change of gains alone
    // found no parts to scale: the next such change, as a designer trying
    // gains makes them one after the other, then costs no sum at all.
    bool keepParts = false;
    // Otherwise the sums are kept by arrays, for an edit of one array; the
    // arrays edited last keep their rows through a sum anew.
    std::vector<std::size_t> termRows;
    // An edit of one array followed from the last result: the step, the
    // edited array as it was (when its arrivals before are summed again) and
    // whether each point saw it then.
    std::unique_ptr<ArrayTermsStep> step;
    // The set's last result: its terms stand until this one is stored, and
    // are then kept as this one's spare.
    std::shared_ptr<DataSetImpl> last;
    std::vector<ArraySnapshot> editedBefore;
    std::vector<std::uint8_t> sawEditedBefore;
};

// This worker's arrivals of a block of points, refilled for every block, so
// that a calculation holds one block of them per worker and allocates none in
// the steady state.
ArrivalBlock& workerArrivals()
{
    thread_local ArrivalBlock arrivals;
    return arrivals;
}

// The same for an edited array's arrivals before its edit.
ArrivalBlock& workerArrivalsBefore()
{
    thread_local ArrivalBlock arrivals;
    return arrivals;
}

// Runs one part of a set's calculation. An exception is logged and marks the
// set failed instead of leaving the job, which would skip the completion that
// ends the part's step, and with it the listeners' end of the calculation.
void runPart(SetInProgress& set, const std::function<void()>& part)
{
    try
    {
        part();
    }
    catch (const std::exception& e)
    {
        set.failed = true;
        juce::Logger::writeToLog(juce::String("Exception ") + e.what() + " in engine calculation");
    }
    catch (...)
    {
        set.failed = true;
        juce::Logger::writeToLog("Unknown exception in engine calculation");
    }
}

// Points between two yields of a job's thread between blocks.
constexpr std::size_t kYieldPoints = 256;
// Jobs never take fewer points than this, so that each is worth its scheduling.
constexpr std::size_t kPointsPerJob = 32;

// Jobs per set: several per worker thread, so that sets of different sizes
// still keep every thread busy to the end, but never under a block each.
std::size_t partCount(std::size_t points, int threads)
{
    const std::size_t perThread = 4;
    const std::size_t byThreads = perThread * static_cast<std::size_t>(std::max(threads, 1));
    return std::max<std::size_t>(1, std::min(byThreads, points / kPointsPerJob));
}

// Walks a range of a set's points block by block, looking at cancellation
// before and after each block's work (gathering its arrivals, then summing
// them): work answers the block's largest arrival count, sum takes it.
template <typename Work, typename Sum>
void forEachBlock(std::size_t first, std::size_t end, const std::atomic<bool>& cancelled, Work&& work, Sum&& sum)
{
    for (std::size_t block = first; block < end; block += blockPoints)
    {
        if (cancelled)
            return;
        // Cancellation is looked at every block, but the thread yields here
        // only once per kYieldPoints points: the summation yields at its own
        // cadence.
        if (block % kYieldPoints < blockPoints)
            std::this_thread::yield();
        const std::size_t blockEnd = std::min(end, block + blockPoints);
        const std::uint64_t maxArrivals = work(block, blockEnd);
        if (cancelled)
            return;
        sum(block, maxArrivals);
    }
}

// The body of a range's job: block by block, the arrivals of every point,
// gathered in this worker's block, then their sums into the set's result.
void calculateRange(const SurfaceSnapshot& surfaces, SetInProgress& set, std::size_t first, std::size_t end,
                    const std::atomic<bool>& cancelled)
{
    ArrivalBlock& arrivals = workerArrivals();
    forEachBlock(
        first, end, cancelled,
        [&](std::size_t block, std::size_t blockEnd) {
            return computeBlockArrivals(set.arrays, surfaces, set.points, block, blockEnd, arrivals,
                                        set.seen.data());
        },
        [&](std::size_t block, std::uint64_t maxArrivals) {
            set.result->sumBlock(arrivals, set.points, block, cancelled, maxArrivals);
        });
}

// The body of a range's job after an edit of one array: block by block, the
// arrivals of every point (and the edited array's before, where the step
// needs them), then each point's level from its last one.
void followRange(const SurfaceSnapshot& surfaces, SetInProgress& set, std::size_t first, std::size_t end,
                 const std::atomic<bool>& cancelled)
{
    ArrivalBlock& arrivals = workerArrivals();
    ArrivalBlock& before = workerArrivalsBefore();
    const bool needsBefore = set.step->needsArrivalsBefore();
    std::array<std::uint8_t, blockPoints> sawBefore{};
    forEachBlock(
        first, end, cancelled,
        [&](std::size_t block, std::size_t blockEnd) {
            const std::uint64_t maxArrivals =
                computeBlockArrivals(set.arrays, surfaces, set.points, block, blockEnd, arrivals, set.seen.data());
            if (needsBefore)
            {
                // Which points saw the edited array before was found then:
                // its arrivals before are taken at every point, and those it
                // did not see left out.
                computeBlockArrivals(set.editedBefore, set.points, block, blockEnd, before);
                for (std::size_t p = 0; p < sawBefore.size() && block + p < blockEnd; ++p)
                    sawBefore[p] = set.sawEditedBefore[block + p];
            }
            return maxArrivals;
        },
        [&](std::size_t block, std::uint64_t maxArrivals) {
            set.result->followBlock(*set.step, arrivals, needsBefore ? &before : nullptr, sawBefore.data(),
                                    set.points, block, cancelled, maxArrivals);
        });
}

// Whether every array but the edited one is seen from each point as it was:
// then the sums of its pairs with any array but the edited one stand.
bool sameSightsButEdited(const std::vector<std::uint8_t>& now, std::size_t arraysNow,
                         const std::vector<std::uint8_t>& before, std::size_t arraysBefore,
                         const OneArrayChange& change)
{
    if (arraysNow == 0 || arraysBefore == 0 || now.size() / arraysNow != before.size() / arraysBefore)
        return false;
    const std::size_t points = now.size() / arraysNow;
    for (std::size_t i = 0; i < points; ++i)
        for (std::size_t h = 0; h < arraysNow; ++h)
            if (h != change.now && now[i * arraysNow + h] != before[i * arraysBefore + change.placeBefore(h)])
                return false;
    return true;
}

// Sums are kept by arrays from this many arrays on: with fewer, an edit of
// one array takes part in most of the pairs anyway.
constexpr std::size_t kMinArraysForTerms = 3;

} // namespace

struct VelkorAcousticsImpl::LastCalculation
{
    std::shared_ptr<const std::vector<ArraySnapshot>> arrays;
    std::vector<std::uint8_t> seen;
    std::shared_ptr<FieldPointsData> data;
    std::shared_ptr<DataSetImpl> result;
};

std::shared_ptr<const VelkorAcousticsImpl::LastCalculation> VelkorAcousticsImpl::lastCalculation(
    std::uint64_t id) const
{
    std::lock_guard<std::mutex> guard(lastLock_);
    const auto found = last_.find(id);
    return found == last_.end() ? nullptr : found->second;
}

void VelkorAcousticsImpl::remember(std::uint64_t id, std::shared_ptr<const LastCalculation> last)
{
    std::lock_guard<std::mutex> guard(lastLock_);
    last_[id] = std::move(last);
}

// The jobs of one plan. Everything a job needs is held by shared pointer, so
// it lives as long as the last job that uses it.
class VelkorAcousticsImpl::Plan : public std::enable_shared_from_this<Plan>
{
public:
    Plan(VelkorAcousticsImpl& engine, std::uint64_t generation, bool wait, bool reuse)
        : engine_(engine), generation_(generation), wait_(wait), reuse_(reuse)
    {
    }

    void masterJob(std::int64_t changeTime, std::atomic<bool>& cancelled)
    {
        if (engine_.enabled_ && !waitForQuiet(changeTime, cancelled))
            return;
        // Only the changes counted before the scene is taken are this plan's
        // to forget. One after that cancels it and plans anew, and the newer
        // plan waits a quiet period from its time: clearing it would read as
        // a change long past, however late this plan gets to clearing.
        const std::uint64_t changes = engine_.collector_.getChangeCount();
        if (cancelled || !engine_.takeScene(generation_, reuse_))
            return;
        // The surfaces as plain data, for line-of-sight tests without a lock.
        surfaces_ = engine_.surfaces_->snapshot();
        engine_.probe(PlanStep::ClearingChanges);
        engine_.collector_.clearUnlessChangedSince(changes);
        engine_.probe(PlanStep::SceneTaken);

        std::vector<std::uint64_t> ids;
        {
            std::lock_guard<std::recursive_timed_mutex> guard(engine_.fieldPointsLock_);
            ids.reserve(engine_.fieldPoints_.size());
            for (const auto& entry : engine_.fieldPoints_)
                ids.push_back(entry.first);
        }
        // In the order the sets were made, the same every time, rather than in
        // the order of their table: a venue's surfaces, made before the planes
        // through its arrays, get their maps first.
        std::sort(ids.begin(), ids.end());
        HeldStep held(engine_, generation_);
        std::vector<ReadyResult> ready;
        for (const auto id : ids)
        {
            if (cancelled)
                break;
            submitSet(id, cancelled, held, ready);
        }
        // Results that needed no sum are handed over together once every set
        // is in hand: the first one's map, drawn at once, would otherwise
        // keep the processors from the next ones.
        for (auto& result : ready)
            if (!cancelled && engine_.isCurrent(generation_))
                engine_.storeResult(result.id, result.data, std::move(result.last));
        engine_.probe(PlanStep::SetsHandedIn);
        setDone();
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
    // The master holds a step of its own while it hands in the sets, so that
    // the first set ending cannot look like the end of the whole calculation.
    // It ends when the master does, also when the master throws.
    class HeldStep
    {
    public:
        HeldStep(VelkorAcousticsImpl& engine, std::uint64_t generation) : engine_(engine), generation_(generation) {}
        ~HeldStep()
        {
            if (held_)
                engine_.endStep(generation_);
        }
        HeldStep(const HeldStep&) = delete;
        HeldStep& operator=(const HeldStep&) = delete;

        void hold()
        {
            if (held_)
                return;
            engine_.beginStep(generation_);
            held_ = true;
        }

    private:
        VelkorAcousticsImpl& engine_;
        const std::uint64_t generation_;
        bool held_ = false;
    };

    // Until a whole quiet period has passed since the last change. Every
    // period is counted from the change that started it, not from the end of
    // the last one or from when this job began to run, so that neither a
    // change that follows its edit at once (the points of a map made anew)
    // nor the time the job took to reach a worker adds to the wait.
    bool waitForQuiet(std::int64_t changeTime, const std::atomic<bool>& cancelled)
    {
        const std::chrono::milliseconds quiet = engine_.quietPeriod();
        const auto restOfPeriodAfter = [quiet](std::int64_t changed) {
            std::int64_t now = 0;
            SteadyClockMs(now);
            // Both times are whole milliseconds, so that their difference may
            // be up to one more than has passed: one less is counted, and the
            // wait never ends before a whole quiet period.
            const std::chrono::milliseconds since(std::max<std::int64_t>(0, now - changed - 1));
            return std::max(std::chrono::milliseconds(1), quiet - std::min(since, quiet));
        };
        // Without a change (a recalculation asked for), a whole period.
        std::chrono::milliseconds wait = changeTime > 0 ? restOfPeriodAfter(changeTime) : quiet;
        std::int64_t previous = changeTime;
        for (int period = 0; period < kMaxQuietPeriods; ++period)
        {
            if (!sleepQuietPeriod(wait, cancelled))
                return false;
            const std::int64_t changed = engine_.collector_.getChangeTime();
            if (changed == previous)
                break;
            previous = changed;
            engine_.probe(PlanStep::QuietPeriodRestarted);
            wait = restOfPeriodAfter(changed);
        }
        return true;
    }

    // One share for the master and one per set handed in; the last to go
    // completes the plan.
    void setDone()
    {
        if (open_.fetch_sub(1) == 1)
            engine_.planCompleted(generation_);
    }

    // A set's result made by the master itself, not yet handed over.
    struct ReadyResult
    {
        std::uint64_t id;
        std::shared_ptr<FieldPointsData> data;
        std::shared_ptr<const LastCalculation> last;
    };

    void submitSet(std::uint64_t id, const std::atomic<bool>& cancelled, HeldStep& held,
                   std::vector<ReadyResult>& ready)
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

        // The set is worked on in jobs over ranges of its points, spread over
        // the worker pool; the last of them to end publishes the result.
        // Sets of one filter read the arrays once: a reading costs as much as
        // scaling a set's levels.
        const std::uint64_t filter = data->getArrayFilter();
        auto& read = arraysByFilter_[filter];
        if (!read)
            read = std::make_shared<const std::vector<ArraySnapshot>>(
                takeSnapshots(engine_.clusters_->snapshot(), filter));
        auto set = std::make_shared<SetInProgress>(id, data, read);
        const auto& arrays = set->arrays;
        set->last = lastResultOfTheSamePoints(*set);
        if (reuse_ && reuseLast(*set, held, ready))
            return;
        const std::size_t n = set->points.size();
        set->seen.assign(n * arrays.size(), 0);
        if (set->keepParts)
            set->result->keepGroupSums(n, arrays.size());
        else if (!set->step && arrays.size() >= kMinArraysForTerms)
        {
            auto spare = set->last ? set->last->takeSpareTerms() : nullptr;
            set->result->keepArrayTerms(ArrayTerms::makeWithEveryRow(n, arrays.size(), set->termRows,
                                                                     engine_.termsBudget_, std::move(spare)));
        }
        const std::size_t parts = partCount(n, engine_.engineThread_->getNumThreads());
        const std::size_t part = (n + parts - 1) / parts;
        set->pendingParts = (n + part - 1) / part;

        held.hold();
        ++open_;
        auto& engine = engine_;
        const auto plan = shared_from_this();
        for (std::size_t first = 0; first < n && !cancelled; first += part)
        {
            const std::size_t end = std::min(n, first + part);
            // Counted busy before it is handed in, so that no other job's end
            // can bring the busy count to 0 before this one has begun.
            const auto handle = engine.submit(generation_,
                [surfaces = surfaces_, set, first, end](std::atomic<bool>& jobCancelled) {
                    runPart(*set, [&] {
                        if (set->step)
                            followRange(*surfaces, *set, first, end, jobCancelled);
                        else
                            calculateRange(*surfaces, *set, first, end, jobCancelled);
                    });
                },
                [&engine, plan, set] {
                    if (set->pendingParts.fetch_sub(1) == 1 && !set->failed)
                    {
                        if (set->step)
                            engine.probe(PlanStep::SetFollowedOneArray);
                        set->data->setDataSet(set->result);
                        engine.storeResult(set->id, set->data,
                                           std::make_shared<const LastCalculation>(LastCalculation{
                                               set->sharedArrays,
                                               std::move(set->seen),
                                               set->data, set->result}));
                        // The last result's terms are past, though it may
                        // still be shown: the next calculation writes into them.
                        if (set->last)
                            set->result->keepSpareTerms(set->last->releaseArrayTerms());
                        plan->setDone();
                    }
                    engine.endStep(plan->generation_);
                });
            if (handle == 0)
                return; // cancelled meanwhile: the set gets no result
            addHandle(handle);
        }
    }

    // The set's last result serves again when its points, the arrays' readings
    // and every point's line of sight to each array are what that
    // calculation used: the levels it would calculate are those, bit for bit.
    // False when the set has to be calculated.
    //
    // Where only gains of a few arrays changed, the levels are worked out
    // from the parts of the last sums (each array's own, each two arrays'
    // interference) scaled by the gains' ratios; the few points where that
    // could differ from a new sum by more than rounding are summed anew.
    //
    // Where one array changed (or came, or went) and every other array's
    // lines of sight are as they were, the set is not reused here but
    // followed: its jobs take the last levels less the edited array's terms
    // before plus its terms now (set.step).
    bool reuseLast(SetInProgress& set, HeldStep& held, std::vector<ReadyResult>& ready)
    {
        const auto& arrays = set.arrays;
        const auto last = engine_.lastCalculation(set.id);
        if (!last || !last->data || !last->result || !(*last->data == *set.data) || !last->arrays)
            return false;
        set.termRows = last->result->arrayTermRows();
        std::vector<double> ratios;
        const bool same = sameArrivals(*last->arrays, arrays);
        const bool gains = !same && sameArrivalsButGains(*last->arrays, arrays, ratios);
        OneArrayChange change;
        const bool oneArray = !same && !(gains && arrays.size() <= maxArrivalGroups)
            && findOneArrayChange(*last->arrays, arrays, change);
        if (!same && !gains && !oneArray)
            return false;
        std::vector<std::uint8_t> seen;
        lineOfSight(arrays, *surfaces_, set.points, seen);
        if (!engine_.isCurrent(generation_))
            return false;
        if (oneArray)
        {
            followOneArray(set, *last, change, seen);
            return false;
        }
        if (seen != last->seen)
            return false;
        std::shared_ptr<DataSetImpl> result;
        if (same)
            result = last->result->copy();
        else if (!(result = rescaledLast(*last->result, set, ratios)))
        {
            // The parts of more arrays than that are not kept: the set is
            // then summed by arrays, for an edit of one of them.
            set.keepParts = arrays.size() <= maxArrivalGroups;
            return false;
        }
        held.hold();
        set.data->setDataSet(result);
        engine_.probe(same ? PlanStep::SetReused : PlanStep::SetRescaled);
        ready.push_back({set.id, set.data,
                         std::make_shared<const LastCalculation>(LastCalculation{
                             set.sharedArrays, std::move(seen), set.data, result})});
        return true;
    }

    // The set's last result where it is of the same points: a calculation of
    // them from scratch writes its terms into that result's spare.
    std::shared_ptr<DataSetImpl> lastResultOfTheSamePoints(const SetInProgress& set) const
    {
        const auto last = engine_.lastCalculation(set.id);
        return last && last->data && last->result && *last->data == *set.data ? last->result : nullptr;
    }

    // Sets the set up to follow an edit of one array from the last result,
    // when every other array's lines of sight are as they were and the last
    // result's terms can take it; otherwise the set is summed anew.
    void followOneArray(SetInProgress& set, const LastCalculation& last, const OneArrayChange& change,
                        const std::vector<std::uint8_t>& seen)
    {
        const std::size_t arraysBefore = last.arrays->size();
        if (!sameSightsButEdited(seen, set.arrays.size(), last.seen, arraysBefore, change))
            return;
        auto step = set.result->followOneArray(*last.result, change, set.arrays.size(), engine_.termsBudget_);
        if (!step)
            return;
        if (step->needsArrivalsBefore())
        {
            set.editedBefore = {(*last.arrays)[change.before]};
            set.sawEditedBefore.resize(set.points.size());
            for (std::size_t i = 0; i < set.points.size(); ++i)
                set.sawEditedBefore[i] = last.seen[i * arraysBefore + change.before];
        }
        set.step = std::move(step);
    }

    // The last result with the arrays' new gains, its unsure points summed
    // here; empty when its parts were not kept or too many points are unsure
    // (the set is then calculated as usual, spread over the workers).
    std::shared_ptr<DataSetImpl> rescaledLast(DataSetImpl& last, SetInProgress& set,
                                              const std::vector<double>& ratios)
    {
        std::vector<std::size_t> unsure;
        auto result = last.rescaled(ratios, unsure);
        if (!result || unsure.size() > set.points.size() / 8)
            return nullptr;
        ArrivalBlock& arrivals = workerArrivals();
        const std::atomic<bool> never{false};
        for (const std::size_t i : unsure)
        {
            const std::uint64_t most =
                computeBlockArrivals(set.arrays, *surfaces_, set.points, i, i + 1, arrivals);
            result->sumBlock(arrivals, set.points, i, never, most);
        }
        return result;
    }

    VelkorAcousticsImpl& engine_;
    const std::uint64_t generation_;
    const bool wait_;
    bool reuse_;
    // The arrays as the sets handed in so far read them, by array filter;
    // used by the master job alone.
    std::map<std::uint64_t, std::shared_ptr<const std::vector<ArraySnapshot>>> arraysByFilter_;
    // The surfaces as the master job took them with the scene.
    std::shared_ptr<const SurfaceSnapshot> surfaces_;
    JobHandles handles_;
    std::atomic<std::size_t> open_{1};
};

void VelkorAcousticsImpl::planCalculation(PropChangeCollection& collection, bool wait, bool reuse)
{
    const std::int64_t changeTime = collection.getChangeTime();
    std::shared_ptr<Plan> plan;
    JobHandle master = 0;
    {
        // The flag, the new generation, the cancellation and the master job as
        // one step: two plans (a change on the user-interface thread and a
        // recalculate on the pipeline's), or a plan and a cancellation, cannot
        // interleave so that the surviving master is stale and the fresh one
        // cancelled.
        const auto guard = lockSteps();
        owed_ = true;
        if (planner_ != 0)
        {
            // That plan has not taken the scene yet: it will see this change,
            // and calculate every set if this one was to.
            scratchOwed_ = scratchOwed_ || !reuse;
            return;
        }
        if (clusters_->empty())
            return;
        engineThread_->resume();
        stopPlans();
        const std::uint64_t generation = generation_;
        plan = std::make_shared<Plan>(*this, generation, wait, reuse);
        master = handIn([plan, changeTime](std::atomic<bool>& cancelled) { plan->masterJob(changeTime, cancelled); });
        if (master == 0)
            return;
        planner_ = generation;
    }
    if (wait)
    {
        engineThread_->waitForJob(master, -1);
        plan->waitForJobs();
    }
}

} // namespace acoustics
} // namespace quanvel
