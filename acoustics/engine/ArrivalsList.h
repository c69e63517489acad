#pragma once

#include "acoustics/core/Arrival.h"

#include <cstdint>
#include <vector>

namespace quanvel {
namespace acoustics {

// The arrivals of every audible array at one field point.
struct PointArrivals
{
    std::uint64_t pointId = 0;
    std::vector<Arrival> arrivals;
};

// One entry per field point of a set, in point order: what the arrivals job
// fills and the summation chunks read.
using ArrivalsList = std::vector<PointArrivals>;

} // namespace acoustics
} // namespace quanvel
