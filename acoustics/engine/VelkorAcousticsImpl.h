#pragma once

#include "acoustics/core/PropChangeCollection.h"
#include "acoustics/core/PropsChangedListener.h"
#include "acoustics/engine/CalcResults.h"
#include "acoustics/engine/JobGroup.h"
#include "acoustics/engine/JobWrapper.h"
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/engine/IVelkorAcoustics.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace quanvel {
namespace acoustics {

class Clusters;
class EngineThread;
class Surfaces;
class TermsBudget;

// The engine facade: the scene of a calculation, its planning on the engine
// thread and the store of the latest results.
class VelkorAcousticsImpl : public IVelkorAcoustics, public PropsChangedListener
{
public:
    VelkorAcousticsImpl();
    ~VelkorAcousticsImpl() override;

    VelkorAcousticsImpl(const VelkorAcousticsImpl&) = delete;
    VelkorAcousticsImpl& operator=(const VelkorAcousticsImpl&) = delete;

    Version getVersion() const override;
    void resume() override;
    void pause() override;
    void addSurface(const std::weak_ptr<ISurface>& surface) override;
    void removeSurface(const std::weak_ptr<ISurface>& surface) override;
    void addLoudspeakerCluster(const std::shared_ptr<LoudspeakerCluster>& cluster) override;
    void removeLoudspeakerCluster(const std::shared_ptr<LoudspeakerCluster>& cluster) override;
    void setFieldPoints(std::uint64_t id, const std::shared_ptr<FieldPoints>& points) override;
    void removeFieldPoints(std::uint64_t id) override;
    void setEnabled(bool enabled) override;
    bool isEnabled() const override;
    void recalculate(bool wait) override;
    std::shared_ptr<FieldPointsData> getResult(std::uint64_t id) override;
    void addCalcListener(CalcListener* listener) override;
    void removeCalcListener(CalcListener* listener) override;
    bool isCalculating() const override;

    // Enabled: plans a calculation; disabled: cancels what runs.
    void propsChanged(PropChangeCollection& collection) override;

    // Cancels what runs and hands a new plan to the engine thread; with wait,
    // returns once every job of the plan has ended. A plan that may reuse
    // gives a set whose points, arrays and lines of sight are all as they
    // were at its last calculation that calculation's levels again; one that
    // may not (an explicit recalculation) calculates every set. Defined with
    // the jobs of a plan in CalculationPlan.cpp.
    void planCalculation(PropChangeCollection& collection, bool wait, bool reuse = true);

    // Points a plan passes, for tests that hold one there to force an
    // interleaving with other threads: a plan or cancellation finding another
    // one in its critical section (and about to wait for it), after the
    // generation was bumped, after the jobs were cancelled (just before a
    // master job is handed in), after a master job took the scene (before and
    // after it cleared the collected changes), and after it handed in every
    // set. Also, for
    // counting, each time a waiting master job found a change that came
    // during its quiet period and so waits a further period, each time a set
    // took its last result again because nothing it depends on changed, or
    // worked it out from that result's parts after a change of gains alone,
    // and each time a set's result was followed from the last one after an
    // edit of one array, summing only the pairs that array takes part in.
    enum class PlanStep { WaitingForAnother, GenerationBumped, JobsCancelled, ClearingChanges, SceneTaken,
                          SetsHandedIn, QuietPeriodRestarted, SetReused, SetRescaled, SetFollowedOneArray };
    // The probe may be set or cleared at any time; the quiet period is set
    // before the engine is used from other threads.
    void setPlanningProbe(std::function<void(PlanStep)> probe);
    void setQuietPeriod(std::chrono::milliseconds period);
    // The bytes that the sums kept by arrays, for edits of one array, may
    // take over every set together.
    void setKeptTermsBudget(std::size_t bytes);

private:
    class Plan;
    // What a set's last finished calculation used and gave.
    struct LastCalculation;

    std::shared_ptr<const LastCalculation> lastCalculation(std::uint64_t id) const;
    void remember(std::uint64_t id, std::shared_ptr<const LastCalculation> last);

    // Stops every job, waiting for them, and clears the busy state of the
    // result store.
    void cancelCalculation();

    // Under stepsLock_: cancels every plan and its jobs without waiting, so
    // that the next plan can start at once. Answers the groups of jobs that
    // may still be winding down.
    std::vector<JobGroup> stopPlans();
    // Under stepsLock_: hands a job of the current generation to the engine
    // thread.
    JobHandle handIn(EngineJob job, JobCompletion completion = {});

    // Every cancellation starts a new generation of plans. Jobs of an older
    // one that are still winding down hand in no further jobs and their steps
    // no longer count, so they can neither end a newer calculation early nor
    // keep "calculating" on. Answers the new generation.
    std::uint64_t cancelSteps();
    bool isCurrent(std::uint64_t generation);
    // The master job of a current plan takes the scene as it stands: changes
    // from now on start a plan of their own. False when the plan is stale.
    // Clears reuse when an explicit recalculation came while it waited.
    bool takeScene(std::uint64_t generation, bool& reuse);
    // Every set of the plan has its result.
    void planCompleted(std::uint64_t generation);
    // Stores the result of a set that is still handed in, with what its
    // calculation used: a set removed while it was being calculated gets none.
    void storeResult(std::uint64_t id, std::shared_ptr<FieldPointsData> data,
                     std::shared_ptr<const LastCalculation> last);
    void probe(PlanStep step) const;
    // stepsLock_, telling the probe when another thread holds it.
    std::unique_lock<std::recursive_mutex> lockSteps();
    std::chrono::milliseconds quietPeriod() const;
    // Counts the job busy and hands it to the engine thread, unless its plan's
    // generation has been cancelled (or the engine is closing): then 0.
    JobHandle submit(std::uint64_t generation, EngineJob job, JobCompletion completion = {});
    void beginStep(std::uint64_t generation);
    void endStep(std::uint64_t generation);

    std::unique_ptr<EngineThread> engineThread_;
    std::unique_ptr<Surfaces> surfaces_;
    std::unique_ptr<Clusters> clusters_;
    std::shared_ptr<TermsBudget> termsBudget_;
    CalcResults results_;
    PropChangeCollection collector_;
    std::atomic<bool> enabled_{false};
    mutable std::recursive_timed_mutex fieldPointsLock_;
    std::unordered_map<std::uint64_t, FieldPoints> fieldPoints_;
    // Planning, cancelling and handing in jobs are each one critical section
    // under this lock, so that no plan can be cancelled or made stale halfway
    // by another. It is never held while waiting for jobs.
    std::recursive_mutex stepsLock_;
    std::uint64_t generation_ = 0;
    // The generation of the plan that holds the planning flag, 0 for none.
    // While it is held, changes only prolong that plan's waiting for quiet;
    // the plan lets go when it takes the scene, and every cancellation takes
    // the flag from it.
    std::uint64_t planner_ = 0;
    // The generation whose scene was taken and whose results are not all in.
    std::uint64_t inFlight_ = 0;
    // A change (or an interrupted calculation) that no plan has taken yet:
    // enabling must calculate it.
    bool owed_ = false;
    // The jobs of the current generation, and those of cancelled ones that
    // may still be winding down, for a cancellation that has to wait.
    JobGroup currentJobs_;
    std::vector<JobGroup> stoppingJobs_;
    mutable std::mutex probeLock_;
    std::shared_ptr<const std::function<void(PlanStep)>> probe_;
    std::atomic<std::int64_t> quietPeriodMs_{300};
    // An explicit recalculation that a waiting plan took over: that plan
    // calculates every set. Under stepsLock_.
    bool scratchOwed_ = false;
    mutable std::mutex lastLock_;
    std::unordered_map<std::uint64_t, std::shared_ptr<const LastCalculation>> last_;
    // Set first thing in the destructor: no job may hand in further jobs.
    std::atomic<bool> closing_{false};
};

} // namespace acoustics
} // namespace quanvel
