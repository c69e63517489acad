#pragma once

#include "src/math/Vector3T.h"

namespace quanvel::math {

// Moller-Trumbore test of the ray (origin, direction) against the triangle
// (p0, p1, p2). Edges and vertices count as hits and both faces are hit.
// On a hit, *t and *hitPoint (each optional) receive the distance in units of
// the direction and the hit point. A hit behind the origin or closer than 1e-6
// answers false and zeroes both outputs; any other miss leaves them untouched.
bool IntersectRayTriangle(const Vec3& origin, const Vec3& direction, const Vec3& p0, const Vec3& p1,
                          const Vec3& p2, Vec3* hitPoint, double* t);

} // namespace quanvel::math
