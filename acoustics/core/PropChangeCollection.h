#pragma once

#include "acoustics/core/PropChange.h"
#include "acoustics/core/PropChangeListener.h"
#include "acoustics/core/PropsChangedListener.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>

namespace quanvel::acoustics {

// Gathers the change codes of every notifier it watches (and codes handed to
// it directly), stamps the time of the latest one and tells its listeners.
// Nothing it points to is owned: owners unwatch and unregister explicitly.
class PropChangeCollection : public PropChangeListener
{
public:
    PropChangeCollection();
    PropChangeCollection(const PropChangeCollection&) = delete;
    PropChangeCollection& operator=(const PropChangeCollection&) = delete;
    ~PropChangeCollection() = default;

    // Stamps the change time, keeps the code (any int) and calls every
    // PropsChangedListener, all under the collector's lock.
    void propChanged(int code) override;

    void addPropsChangedListener(PropsChangedListener* listener);
    void removePropsChangedListener(PropsChangedListener* listener);

    void watch(PropChange* source);
    void unwatch(PropChange* source);

    bool hasChanges() const;

    // Steady-clock milliseconds of the latest code, 0 after clear. Read without
    // the collector's lock by the planning job on another thread.
    std::int64_t getChangeTime() const { return changeTime_.load(); }

    // How many codes have come so far, to tell later whether any came since.
    std::uint64_t getChangeCount() const { return changeCount_.load(); }

    // Forgets the collected codes and zeroes every watched notifier's bits;
    // registrations and watches stay.
    void clear();
    // The same, unless a code came after getChangeCount answered count: then
    // nothing is forgotten and the answer is false.
    bool clearUnlessChangedSince(std::uint64_t count);

private:
    bool clearUnless(std::optional<std::uint64_t> changedSince);

    mutable std::recursive_timed_mutex mutex_;
    std::atomic<std::int64_t> changeTime_;
    std::atomic<std::uint64_t> changeCount_{0};
    std::set<PropChange*> watched_;
    std::set<int> codes_;
    std::set<PropsChangedListener*> listeners_;
};

} // namespace quanvel::acoustics
