#pragma once

#include "acoustics/engine/IVelkorAcoustics.h"

#include <memory>

namespace quanvel {
namespace acoustics {

// The engine registered under id, made (and registered) when there is none.
// A failed construction throws std::bad_alloc and registers nothing.
std::shared_ptr<IVelkorAcoustics> getAcousticsInstance(int id);

// Drops the registry's reference to engine id; the engine is destroyed at once
// when that was the last one. Absent ids are ignored.
void releaseAcousticsInstance(int id);

} // namespace acoustics
} // namespace quanvel
