#include "src/data/Scene/CurrentAcousticsEngine.h"

#include "src/views/VelkorApp.h"

namespace quanvel {

std::shared_ptr<acoustics::IVelkorAcoustics> CurrentAcousticsEngine()
{
    if (VelkorApp* app = VelkorApp::instance())
        return app->engine();
    return nullptr;
}

} // namespace quanvel
