#pragma once

// An engine facade for the map pipeline's tests: records the field-point
// calls it gets, hands out results the test stored, and calls its listeners
// the way the engine does, with its own "result store" lock held.
#include "acoustics/engine/CalcListener.h"
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/IVelkorAcoustics.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace quanvel::test {

class ScriptedEngine : public acoustics::IVelkorAcoustics
{
public:
    struct Submitted
    {
        std::uint64_t id;
        std::shared_ptr<acoustics::FieldPoints> points;
    };

    Version getVersion() const override { return {1, 0, 2, 0}; }
    void resume() override {}
    void pause() override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        ++pauses;
    }
    void addSurface(const std::weak_ptr<acoustics::ISurface>&) override {}
    void removeSurface(const std::weak_ptr<acoustics::ISurface>&) override {}
    void addLoudspeakerCluster(const std::shared_ptr<acoustics::LoudspeakerCluster>&) override {}
    void removeLoudspeakerCluster(const std::shared_ptr<acoustics::LoudspeakerCluster>&) override {}

    void setFieldPoints(std::uint64_t id, const std::shared_ptr<acoustics::FieldPoints>& points) override
    {
        if (onSetFieldPoints)
            onSetFieldPoints(id);
        record([&] { submitted.push_back({id, points}); });
    }
    void removeFieldPoints(std::uint64_t id) override
    {
        record([&] { removed.push_back(id); });
    }
    void setEnabled(bool) override {}
    bool isEnabled() const override { return true; }
    void recalculate(bool wait) override
    {
        record([&] { recalculations.push_back(wait); });
    }
    std::shared_ptr<acoustics::FieldPointsData> getResult(std::uint64_t id) override
    {
        std::lock_guard<std::recursive_mutex> store(storeLock_);
        auto it = results_.find(id);
        return it == results_.end() ? nullptr : it->second;
    }
    void addCalcListener(acoustics::CalcListener* listener) override
    {
        std::lock_guard<std::recursive_mutex> store(storeLock_);
        listeners_.insert(listener);
    }
    void removeCalcListener(acoustics::CalcListener* listener) override
    {
        std::lock_guard<std::recursive_mutex> store(storeLock_);
        listeners_.erase(listener);
    }
    bool isCalculating() const override { return false; }

    // As a worker finishing set id: stores the result and tells the listeners
    // with the store's lock held.
    void deliver(std::uint64_t id, std::shared_ptr<acoustics::FieldPointsData> result)
    {
        std::lock_guard<std::recursive_mutex> store(storeLock_);
        results_[id] = std::move(result);
        for (acoustics::CalcListener* listener : listeners_)
            listener->resultReady(id);
    }
    void finish(bool cancelled)
    {
        std::lock_guard<std::recursive_mutex> store(storeLock_);
        for (acoustics::CalcListener* listener : listeners_)
            listener->calculationFinished(cancelled);
    }
    bool listensTo(const acoustics::CalcListener* listener)
    {
        std::lock_guard<std::recursive_mutex> store(storeLock_);
        return listeners_.count(const_cast<acoustics::CalcListener*>(listener)) != 0;
    }

    // Waits (generously) until pred holds over the recorded calls.
    bool waitUntil(const std::function<bool()>& pred)
    {
        std::unique_lock<std::mutex> guard(mutex_);
        return changed_.wait_for(guard, std::chrono::seconds(30), pred);
    }
    template <typename F>
    auto read(F f)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return f();
    }

    // Called on the caller's thread before a set is recorded, without locks.
    std::function<void(std::uint64_t)> onSetFieldPoints;

    // Recorded calls; read them under read() or inside waitUntil's predicate.
    std::vector<Submitted> submitted;
    std::vector<std::uint64_t> removed;
    std::vector<bool> recalculations;
    int pauses = 0;

private:
    template <typename F>
    void record(F f)
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            f();
        }
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::recursive_mutex storeLock_;
    std::map<std::uint64_t, std::shared_ptr<acoustics::FieldPointsData>> results_;
    std::set<acoustics::CalcListener*> listeners_;
};

} // namespace quanvel::test
