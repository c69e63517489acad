#pragma once

// The application object: owns the current calculation engine (instance 0),
// which it replaces on every New and Open. Scene nodes reach the engine
// through CurrentAcousticsEngine, which asks this object.
//
// For now it is no more than that: the shell grows it into the toolkit's
// application object.

#include "acoustics/engine/IVelkorAcoustics.h"

#include <memory>
#include <utility>

namespace quanvel {

class VelkorApp
{
public:
    VelkorApp() { current() = this; }
    ~VelkorApp()
    {
        if (current() == this)
            current() = nullptr;
    }
    VelkorApp(const VelkorApp&) = delete;
    VelkorApp& operator=(const VelkorApp&) = delete;

    // The one application object, or null before it exists.
    static VelkorApp* instance() { return current(); }

    std::shared_ptr<acoustics::IVelkorAcoustics> engine() const { return engine_; }
    void setEngine(std::shared_ptr<acoustics::IVelkorAcoustics> engine) { engine_ = std::move(engine); }

private:
    static VelkorApp*& current()
    {
        static VelkorApp* app = nullptr;
        return app;
    }

    std::shared_ptr<acoustics::IVelkorAcoustics> engine_;
};

} // namespace quanvel
