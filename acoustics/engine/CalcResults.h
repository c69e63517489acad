#pragma once

#include "acoustics/engine/CalcListener.h"
#include "acoustics/engine/FieldPointsData.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

namespace quanvel::acoustics
{

// The engine's result store: the latest finished result of every field-point
// set, the calculation listeners, and the count of running calculation steps
// from which the listeners learn when a calculation starts and ends. Every
// operation takes the store's lock, and the listeners are called with it held.
class CalcResults
{
public:
    // Counts steps as begun. Raising the count by several steps at once, before
    // any of them is handed to the worker pool, keeps a fast first step from
    // bringing the count to 0 while its siblings are still being submitted.
    // calculationStarted goes out when the count was 0.
    void beginStep(int steps = 1);
    // calculationFinished(false) goes out when the count reaches 0. A step that
    // ends after cancel() has reset the count is not counted again.
    void endStep();
    // An interrupted calculation: when steps were counted, the count drops to 0
    // and calculationFinished(true) goes out; otherwise nothing.
    void cancel();

    // Replaces the result of set id and announces it with resultReady(id). A
    // null result is ignored.
    void store(std::uint64_t id, std::shared_ptr<FieldPointsData> data);
    // Empty when set id has no result.
    std::shared_ptr<FieldPointsData> get(std::uint64_t id) const;
    // Forgets the result of set id, without telling the listeners.
    void erase(std::uint64_t id);
    bool hasResults() const;

    int getBusyCount() const { return busy_.load(); }

    // The store never owns or deletes a listener.
    void addListener(CalcListener* listener);
    void removeListener(CalcListener* listener);

private:
    // Calls f on every listener still registered when its turn comes, so that a
    // listener may add or remove listeners from inside a call.
    template <typename F>
    void notify(F f);

    mutable std::recursive_timed_mutex lock_;
    std::unordered_map<std::uint64_t, std::shared_ptr<FieldPointsData>> results_;
    std::set<CalcListener*> listeners_;
    std::atomic<int> busy_ { 0 };
};

} // namespace quanvel::acoustics
