#pragma once

#include "src/math/BBoxT.h"
#include "src/math/Vector3T.h"

namespace quanvel {

// Everything in a venue stands within 1000 m of the origin on each axis,
// bounds included: new and pasted items are kept inside, and shape edits may
// not take a surface out.
constexpr double kVenueLimit = 1000.0;

const math::BBox& VenueLimits();
// Each coordinate clamped into [-1000, 1000]; NaN stays NaN.
math::Vec3 ClampToVenueLimits(const math::Vec3& p);
// False for NaN.
bool IsInsideVenueLimits(const math::Vec3& p);
bool IsBoxInsideVenueLimits(const math::BBox& box);

} // namespace quanvel
