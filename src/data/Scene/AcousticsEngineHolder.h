#pragma once

// Holds the current calculation engine (instance 0), which the application
// object replaces on every New and Open. Scene nodes reach the engine through
// CurrentAcousticsEngine, which asks the holder that exists now. The
// application object is such a holder; tests that need no toolkit application
// create a plain one. The engine is read from engine threads and the map
// pipeline's handler thread while the user-interface thread replaces it, so it
// is kept under a lock.

#include "acoustics/engine/IVelkorAcoustics.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace quanvel {

class AcousticsEngineHolder
{
public:
    AcousticsEngineHolder() { current() = this; }
    virtual ~AcousticsEngineHolder()
    {
        if (current() == this)
            current() = nullptr;
    }
    AcousticsEngineHolder(const AcousticsEngineHolder&) = delete;
    AcousticsEngineHolder& operator=(const AcousticsEngineHolder&) = delete;

    // The holder that exists now, or null.
    static AcousticsEngineHolder* currentHolder() { return current(); }

    std::shared_ptr<acoustics::IVelkorAcoustics> engine() const
    {
        std::lock_guard<std::mutex> guard(engineLock_);
        return engine_;
    }
    void setEngine(std::shared_ptr<acoustics::IVelkorAcoustics> engine)
    {
        {
            std::lock_guard<std::mutex> guard(engineLock_);
            engine_.swap(engine);
        }
        // The engine replaced goes here, outside the lock: its destruction
        // joins its threads, which may ask for the engine meanwhile.
        engine.reset();
    }

private:
    static std::atomic<AcousticsEngineHolder*>& current()
    {
        static std::atomic<AcousticsEngineHolder*> holder{nullptr};
        return holder;
    }

    mutable std::mutex engineLock_;
    std::shared_ptr<acoustics::IVelkorAcoustics> engine_;
};

} // namespace quanvel
