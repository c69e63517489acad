#pragma once

#include "src/math/Vector3T.h"

namespace quanvel::math {

// Cuts the segment p0-p1 to the part inside the axis-aligned box [boxMin, boxMax]
// and returns true; returns false and leaves both points alone when no part of
// the segment lies inside.
bool ClipSegmentToBox(Vec3& p0, Vec3& p1, const Vec3& boxMin, const Vec3& boxMax);

} // namespace quanvel::math
