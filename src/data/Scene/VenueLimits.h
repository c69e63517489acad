#pragma once

#include "src/math/BBoxT.h"
#include "src/math/Vector3T.h"

namespace quanvel {

// Everything in a venue stands within 1000 m of the origin on each axis,
// bounds included: new and pasted items are kept inside, and shape edits may
// not take a surface out.
constexpr double kVenueLimit = 1000.0;

// What a project file may hold. Edits keep every position inside the limits,
// but a surface may stand out of them by up to its own size (projects saved
// before placement kept whole footprints inside hold such surfaces): readers
// take coordinates up to twice the limit and refuse anything further, which
// no edit ever made and which the views could not show.
constexpr double kFileCoordinateLimit = 2 * kVenueLimit;

const math::BBox& VenueLimits();
// Each coordinate clamped into [-1000, 1000]; NaN stays NaN.
math::Vec3 ClampToVenueLimits(const math::Vec3& p);
// False for NaN.
bool IsInsideVenueLimits(const math::Vec3& p);
bool IsBoxInsideVenueLimits(const math::BBox& box);
// Each coordinate within [-2000, 2000]; false for NaN.
bool IsWithinFileCoordinateLimit(const math::Vec3& p);

} // namespace quanvel
