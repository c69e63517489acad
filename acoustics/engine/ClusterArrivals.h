#pragma once

#include "acoustics/core/Arrival.h"
#include "src/math/Vector3T.h"

#include <vector>

namespace quanvel {
namespace acoustics {

class LoudspeakerClusterImpl;

// The direct sound of every transducer of the array's unmuted modules at each
// field point (world frame, metres), one list per point in point order: per
// module, transducer and beam (or per module and transducer without beams).
// A muted array answers one empty list per point. The array, its modules and
// the environment are read once per call, each under its own lock.
std::vector<std::vector<Arrival>> computeArrivals(const LoudspeakerClusterImpl& cluster,
                                                  const std::vector<math::Vec3>& points);

// The arrivals at one point.
std::vector<Arrival> getArrivals(const LoudspeakerClusterImpl& cluster, const math::Vec3& point);

} // namespace acoustics
} // namespace quanvel
