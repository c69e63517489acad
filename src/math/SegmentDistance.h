#pragma once

#include "src/math/Vector3T.h"

namespace quanvel::math {

// Distance between the segments p1-p2 and p3-p4 (0 when nearly touching).
// The closest point on each segment goes to the output that is given.
// Degenerate segments (single points) and parallel segments are handled.
double ClosestPointsBetweenSegments(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4,
                                    Vec3* closestOnFirst = nullptr, Vec3* closestOnSecond = nullptr);

} // namespace quanvel::math
