#pragma once

#include "acoustics/core/PropChangeListener.h"

#include <bitset>
#include <mutex>
#include <set>

namespace quanvel::acoustics {

// Notifier base of every engine object whose state feeds a calculation: keeps
// the codes raised since the last clear and calls its listeners with each.
// Listeners must unregister before the notifier is destroyed.
class PropChange
{
public:
    static constexpr int kCodeCount = 32;

    PropChange() = default;
    PropChange(const PropChange&) = delete;
    PropChange& operator=(const PropChange&) = delete;
    virtual ~PropChange() = default;

    // Null pointers are ignored; a listener is registered at most once.
    void addListener(PropChangeListener* listener);
    void removeListener(PropChangeListener* listener);

    // Sets bit `code` and calls every listener, all under this notifier's lock.
    // Throws std::out_of_range("invalid bitset position") for a code outside
    // 0 to 31 before anything changes.
    void notify(int code);

    std::bitset<kCodeCount> getChangeBits() const;
    void clearChangeBits();

    std::recursive_timed_mutex& getPropChangeLock() const { return mutex_; }

private:
    mutable std::recursive_timed_mutex mutex_;
    std::bitset<kCodeCount> bits_;
    std::set<PropChangeListener*> listeners_;
};

} // namespace quanvel::acoustics
