/*
 * Records change codes in a bitset and forwards each code to the registered listeners, all under
 * one recursive lock. The recursive lock lets a listener call back into the notifier while it is
 * being notified.
 */
#include "acoustics/core/PropChange.h"

#include <stdexcept>
#include <vector>

namespace quanvel::acoustics {

void PropChange::addListener(PropChangeListener* listener)
{
    if (!listener)
        return;
    std::lock_guard<std::recursive_timed_mutex> lock(mutex_);
    // A set holds the listeners, so registering the same pointer twice keeps only one entry.
    listeners_.insert(listener);
}

void PropChange::removeListener(PropChangeListener* listener)
{
    if (!listener)
        return;
    std::lock_guard<std::recursive_timed_mutex> lock(mutex_);
    listeners_.erase(listener);
}

void PropChange::notify(int code)
{
    // The range is checked before the lock is taken, so a bad code leaves both the bits and the
    // listeners untouched.
    if (code < 0 || code >= kCodeCount)
        throw std::out_of_range("invalid bitset position");
    std::lock_guard<std::recursive_timed_mutex> lock(mutex_);
    // The bit is set before any listener runs, so getChangeBits called from inside a listener
    // already shows it.
    bits_.set(static_cast<std::size_t>(code));
    // A listener may register or unregister listeners while it is called: walk
    // a snapshot and skip whoever has left in the meantime.
    const std::vector<PropChangeListener*> snapshot(listeners_.begin(), listeners_.end());
    for (PropChangeListener* listener : snapshot)
        if (listeners_.count(listener))
            listener->propChanged(code);
}

std::bitset<PropChange::kCodeCount> PropChange::getChangeBits() const
{
    std::lock_guard<std::recursive_timed_mutex> lock(mutex_);
    return bits_;
}

void PropChange::clearChangeBits()
{
    std::lock_guard<std::recursive_timed_mutex> lock(mutex_);
    // Every code is dropped at once, and no listener is told of the clear.
    bits_.reset();
}

} // namespace quanvel::acoustics
