#pragma once

// Holds the current calculation engine (instance 0), which the application
// object replaces on every New and Open. Scene nodes reach the engine through
// CurrentAcousticsEngine, which asks the holder that exists now. The
// application object is such a holder; tests that need no toolkit application
// create a plain one.

#include "acoustics/engine/IVelkorAcoustics.h"

#include <memory>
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

    std::shared_ptr<acoustics::IVelkorAcoustics> engine() const { return engine_; }
    void setEngine(std::shared_ptr<acoustics::IVelkorAcoustics> engine) { engine_ = std::move(engine); }

private:
    static AcousticsEngineHolder*& current()
    {
        static AcousticsEngineHolder* holder = nullptr;
        return holder;
    }

    std::shared_ptr<acoustics::IVelkorAcoustics> engine_;
};

} // namespace quanvel
