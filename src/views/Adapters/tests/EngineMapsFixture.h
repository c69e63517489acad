#pragma once

// The SPL map adapter of a work tab's fixture, working with the application's
// real engine: its settings panel, the adapter and the engine-side handler
// started on the adapter's messenger. The process must have made the
// application object (SplPipelineTestMain.cpp).

#include "src/data/Field/AudioEngineHandler.h"
#include "src/data/Scene/CurrentAcousticsEngine.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"
#include "src/views/VelkorApp.h"

#include <memory>

namespace quanvel::test {

struct EngineMapsFixture
{
    EngineMapsFixture() : spl(std::make_unique<SplAdapter>(&splPanel))
    {
        if (VelkorApp::instance() && VelkorApp::instance()->engineHandler()) {
            handler = VelkorApp::instance()->engineHandler();
            handler->Start(spl->engineMessenger());
        }
    }
    ~EngineMapsFixture() { stopMaps(); }

    // Stops the engine side and drops the maps, leaving the engine running;
    // the tab's adapter must no longer point at them.
    void stopMaps()
    {
        if (!spl)
            return;
        if (handler)
            handler->Stop();
        spl.reset();
        if (auto engine = CurrentAcousticsEngine())
            engine->resume();
    }

    SplAdapter::PairingPtr mapOf(const Node::Ptr& node) const
    {
        for (const auto& p : spl->pairings())
            if (p->node == node)
                return p;
        return {};
    }

    SplPropertiesControl splPanel;
    std::unique_ptr<SplAdapter> spl;
    std::shared_ptr<field::AudioEngineHandler> handler;
};

} // namespace quanvel::test
