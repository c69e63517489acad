/*
 * Answers the engine of the current holder, or empty when there is no holder.
 */
#include "src/data/Scene/CurrentAcousticsEngine.h"

#include "src/data/Scene/AcousticsEngineHolder.h"

namespace quanvel {

std::shared_ptr<acoustics::IVelkorAcoustics> CurrentAcousticsEngine()
{
    if (AcousticsEngineHolder* holder = AcousticsEngineHolder::currentHolder())
        return holder->engine();
    return nullptr;
}

} // namespace quanvel
