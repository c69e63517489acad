#pragma once

#include "acoustics/engine/IVelkorAcoustics.h"

#include <memory>

namespace quanvel {

// The engine that the application object holds now, or empty when there is
// no application object; nodes then register nowhere.
std::shared_ptr<acoustics::IVelkorAcoustics> CurrentAcousticsEngine();

} // namespace quanvel
