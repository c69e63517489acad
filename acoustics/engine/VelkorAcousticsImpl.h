#pragma once

#include "acoustics/core/PropChangeCollection.h"
#include "acoustics/core/PropsChangedListener.h"
#include "acoustics/engine/CalcResults.h"
#include "acoustics/engine/JobWrapper.h"
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/engine/IVelkorAcoustics.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace quanvel {
namespace acoustics {

class Clusters;
class EngineThread;
class Surfaces;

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
    // returns once every job of the plan has ended. Defined with the jobs of
    // a plan in CalculationPlan.cpp.
    void planCalculation(PropChangeCollection& collection, bool wait);

private:
    class Plan;

    // Stops every job and clears the busy state of the result store.
    void cancelCalculation();

    // Every cancellation starts a new generation of plans. Jobs of an older
    // one that are still winding down hand in no further jobs and their steps
    // no longer count, so they can neither end a newer calculation early nor
    // keep "calculating" on. Answers the new generation.
    std::uint64_t cancelSteps();
    bool isCurrent(std::uint64_t generation);
    // Counts the job busy and hands it to the engine thread, unless its plan's
    // generation has been cancelled (or the engine is closing): then 0.
    JobHandle submit(std::uint64_t generation, EngineJob job, JobCompletion completion = {});
    void beginStep(std::uint64_t generation);
    void endStep(std::uint64_t generation);

    std::unique_ptr<EngineThread> engineThread_;
    std::unique_ptr<Surfaces> surfaces_;
    std::unique_ptr<Clusters> clusters_;
    CalcResults results_;
    PropChangeCollection collector_;
    std::atomic<bool> enabled_{false};
    mutable std::recursive_timed_mutex fieldPointsLock_;
    std::unordered_map<std::uint64_t, FieldPoints> fieldPoints_;
    std::atomic<bool> planning_{false};
    std::recursive_mutex stepsLock_;
    std::uint64_t generation_ = 0;
    // Set first thing in the destructor: no job may hand in further jobs.
    std::atomic<bool> closing_{false};
};

} // namespace acoustics
} // namespace quanvel
