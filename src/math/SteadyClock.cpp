/*
 * Writes the steady clock's milliseconds since its epoch into the given field and returns it.
 */
#include "src/math/SteadyClock.h"

#include <chrono>

namespace quanvel {

std::int64_t& SteadyClockMs(std::int64_t& field)
{
    using namespace std::chrono;
    field = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return field;
}

} // namespace quanvel
