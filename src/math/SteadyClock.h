#pragma once

#include <cstdint>

namespace quanvel {

// Stores the monotonic clock's current time in whole milliseconds into field
// and returns field.
std::int64_t& SteadyClockMs(std::int64_t& field);

} // namespace quanvel
