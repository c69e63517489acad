#include "acoustics/core/PropChangeCollection.h"

#include "acoustics/core/ScopedLockPair.h"
#include "src/math/SteadyClock.h"

#include <thread>
#include <vector>

namespace quanvel::acoustics {

namespace {

std::int64_t Now()
{
    std::int64_t now = 0;
    return SteadyClockMs(now);
}

} // namespace

PropChangeCollection::PropChangeCollection() : changeTime_(Now()) {}

void PropChangeCollection::propChanged(int code)
{
    std::lock_guard<std::recursive_timed_mutex> lock(mutex_);
    changeTime_.store(Now());
    ++changeCount_;
    codes_.insert(code);
    const std::vector<PropsChangedListener*> snapshot(listeners_.begin(), listeners_.end());
    for (PropsChangedListener* listener : snapshot)
        if (listeners_.count(listener))
            listener->propsChanged(*this);
}

void PropChangeCollection::addPropsChangedListener(PropsChangedListener* listener)
{
    if (!listener)
        return;
    std::lock_guard<std::recursive_timed_mutex> lock(mutex_);
    listeners_.insert(listener);
}

void PropChangeCollection::removePropsChangedListener(PropsChangedListener* listener)
{
    std::lock_guard<std::recursive_timed_mutex> lock(mutex_);
    listeners_.erase(listener);
}

void PropChangeCollection::watch(PropChange* source)
{
    if (!source)
        return;
    // A notifier calls in here holding its own lock, so both locks are taken
    // together rather than one after the other.
    ScopedLockPair locks(mutex_, source->getPropChangeLock());
    watched_.insert(source);
    source->addListener(this);
}

void PropChangeCollection::unwatch(PropChange* source)
{
    if (!source)
        return;
    ScopedLockPair locks(mutex_, source->getPropChangeLock());
    watched_.erase(source);
    source->removeListener(this);
}

bool PropChangeCollection::hasChanges() const
{
    std::lock_guard<std::recursive_timed_mutex> lock(mutex_);
    return !codes_.empty();
}

void PropChangeCollection::clear()
{
    clearUnless({});
}

bool PropChangeCollection::clearUnlessChangedSince(std::uint64_t count)
{
    return clearUnless(count);
}

bool PropChangeCollection::clearUnless(std::optional<std::uint64_t> changedSince)
{
    // A notifying thread holds its notifier's lock and waits for ours; so never
    // wait for a notifier while holding ours: try them all, else back off.
    // Holding our lock throughout keeps every watched notifier registered, and
    // its owner unwatches before destroying it, so none can vanish meanwhile.
    // A code comes under our lock too, so none can slip in after the count is
    // compared.
    for (;;) {
        std::unique_lock<std::recursive_timed_mutex> own(mutex_);
        if (changedSince && changeCount_.load() != *changedSince)
            return false;
        std::vector<std::unique_lock<std::recursive_timed_mutex>> held;
        held.reserve(watched_.size());
        for (PropChange* source : watched_) {
            std::unique_lock<std::recursive_timed_mutex> sourceLock(source->getPropChangeLock(), std::try_to_lock);
            if (!sourceLock.owns_lock())
                break;
            held.push_back(std::move(sourceLock));
        }
        if (held.size() == watched_.size()) {
            changeTime_.store(0);
            for (PropChange* source : watched_)
                source->clearChangeBits();
            codes_.clear();
            return true;
        }
        held.clear();
        own.unlock();
        std::this_thread::yield();
    }
}

} // namespace quanvel::acoustics
