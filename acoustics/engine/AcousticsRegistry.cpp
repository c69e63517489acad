#include "acoustics/engine/AcousticsRegistry.h"

#include "acoustics/core/Environment.h"
#include "acoustics/engine/VelkorAcousticsImpl.h"

#include <mutex>
#include <unordered_map>

namespace quanvel {
namespace acoustics {

namespace {

struct Registry
{
    // Engines watch the process-wide environment until they are destroyed;
    // making it first makes it outlive an engine left in the registry at exit.
    Registry() { getEnvironment(); }

    std::recursive_timed_mutex lock;
    std::unordered_map<int, std::shared_ptr<IVelkorAcoustics>> engines;
};

// Made before main runs, so that its lifetime spans every engine's.
Registry registry;

} // namespace

std::shared_ptr<IVelkorAcoustics> getAcousticsInstance(int id)
{
    std::lock_guard<std::recursive_timed_mutex> guard(registry.lock);
    const auto found = registry.engines.find(id);
    if (found != registry.engines.end())
        return found->second;
    auto engine = std::make_shared<VelkorAcousticsImpl>();
    registry.engines.emplace(id, engine);
    return engine;
}

void releaseAcousticsInstance(int id)
{
    std::lock_guard<std::recursive_timed_mutex> guard(registry.lock);
    const auto found = registry.engines.find(id);
    if (found == registry.engines.end())
        return;
    // Destroy the engine (when this was the last reference) under the lock,
    // so that a new instance is never made while the old one shuts down.
    auto engine = std::move(found->second);
    registry.engines.erase(found);
    engine.reset();
}

} // namespace acoustics
} // namespace quanvel
