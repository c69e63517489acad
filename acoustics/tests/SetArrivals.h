#pragma once

// The arrivals of a set gathered point by point, each array's through its
// own cluster and each line of sight tested against the surfaces: the way
// the engine gathered them before its blocks, kept as the tests' reference
// for the block arrivals and for levels from scratch.

#include "acoustics/engine/ArrivalsList.h"
#include "acoustics/engine/Clusters.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace quanvel {
namespace acoustics {

class FieldPoints;
struct FieldPoint;
class Surfaces;

// Fills the entries [first, end) of the arrivals list, which holds one entry
// per point of the set: the point's identifier, then the arrivals of every
// array that is unmuted, passes the set's array filter and is not hidden from
// the point by a surface. Answers maxArrivals, the largest arrival count seen
// in the range at a point that the last contributing array reached. Stops
// early, with whatever was gathered, once cancelled is set. Ranges of one list
// may be filled on several threads at once.
std::uint64_t computeSetArrivals(const Clusters::List& clusters, const Surfaces& surfaces,
                                 const FieldPoints& points, ArrivalsList& arrivals,
                                 std::size_t first, std::size_t end,
                                 const std::atomic<bool>& cancelled);

// The same over the set's points and array filter, read out beforehand.
std::uint64_t computeSetArrivals(const Clusters::List& clusters, const Surfaces& surfaces,
                                 const std::vector<FieldPoint>& points, std::uint64_t filter,
                                 ArrivalsList& arrivals, std::size_t first, std::size_t end,
                                 const std::atomic<bool>& cancelled);

} // namespace acoustics
} // namespace quanvel
