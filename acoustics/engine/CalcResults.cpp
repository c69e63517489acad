/*
 * Keeps results, listeners and the busy step count under one recursive lock, which lets a listener
 * notified with the lock held call back into the store on the same thread. The begin, end and
 * cancel calls move the count, and the listeners hear a start when it leaves 0 and an end when it
 * returns there.
 */
#include "acoustics/engine/CalcResults.h"

#include <utility>
#include <vector>

namespace quanvel::acoustics
{

namespace
{
using Guard = std::lock_guard<std::recursive_timed_mutex>;
}

template <typename F>
void CalcResults::notify(F f)
{
    // Iterating a copy keeps the loop valid when a listener erases entries from listeners_ during
    // its call.
    const std::vector<CalcListener*> snapshot(listeners_.begin(), listeners_.end());
    for (auto* listener : snapshot)
        if (listeners_.count(listener) != 0)
            f(*listener);
}

void CalcResults::beginStep(int steps)
{
    // Zero or negative step counts change nothing and notify no one.
    if (steps <= 0)
        return;
    Guard guard(lock_);
    if (busy_.load() == 0)
        notify([](CalcListener& l) { l.calculationStarted(); });
    // For example, beginStep(3) from 0 sends one start and leaves the count at 3.
    busy_ += steps;
}

void CalcResults::endStep()
{
    Guard guard(lock_);
    // A step that ends after a cancellation already reset the count belongs to
    // a calculation the listeners have been told about: nothing to count.
    if (busy_.load() <= 0)
        return;
    if (--busy_ == 0)
        notify([](CalcListener& l) { l.calculationFinished(false); });
}

void CalcResults::cancel()
{
    Guard guard(lock_);
    if (busy_.load() <= 0)
        return;
    // Late endStep calls from cancelled steps then meet the early return.
    busy_ = 0;
    notify([](CalcListener& l) { l.calculationFinished(true); });
}

void CalcResults::store(std::uint64_t id, std::shared_ptr<FieldPointsData> data)
{
    if (!data)
        return;
    Guard guard(lock_);
    // An existing result for id is replaced and released here.
    results_[id] = std::move(data);
    notify([id](CalcListener& l) { l.resultReady(id); });
}

std::shared_ptr<FieldPointsData> CalcResults::get(std::uint64_t id) const
{
    Guard guard(lock_);
    const auto it = results_.find(id);
    // The caller's shared pointer keeps the result alive even after a later erase.
    return it == results_.end() ? nullptr : it->second;
}

void CalcResults::erase(std::uint64_t id)
{
    Guard guard(lock_);
    results_.erase(id);
}

bool CalcResults::hasResults() const
{
    Guard guard(lock_);
    return !results_.empty();
}

void CalcResults::addListener(CalcListener* listener)
{
    if (!listener)
        return;
    Guard guard(lock_);
    listeners_.insert(listener);
}

void CalcResults::removeListener(CalcListener* listener)
{
    Guard guard(lock_);
    listeners_.erase(listener);
}

} // namespace quanvel::acoustics
