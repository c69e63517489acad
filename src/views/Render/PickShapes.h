#pragma once

#include "src/math/Ray.h"
#include "src/math/Vector3T.h"

#include <optional>

namespace quanvel::view {

// A handle as the hit tests see it: a sphere around the handle's disc.
struct PickSphere
{
    math::Vec3 centre;
    double radius = 0.0;
    int part = 0;
};

// The ray parameter at which a ray with a unit direction enters the sphere
// (0 when its origin is inside); nothing when it misses or the sphere lies
// behind the origin.
std::optional<double> RayHitsSphere(const math::Ray& ray, const math::Vec3& centre, double radius);

// Whether the ray passes within tolerance of the segment a-b: the ray is cut
// to ten times the larger distance from its origin to the segment's ends, and
// the result is the distance from the origin to the ray's point nearest the
// segment.
std::optional<double> RayNearSegment(const math::Ray& ray, const math::Vec3& a, const math::Vec3& b,
                                     double tolerance);

// The ray parameter at which the ray crosses the quadrilateral a-b-c-d
// (triangles a-b-c, then c-d-a; both faces; at least 1e-6 along the ray).
std::optional<double> RayHitsQuad(const math::Ray& ray, const math::Vec3& a, const math::Vec3& b,
                                  const math::Vec3& c, const math::Vec3& d);

} // namespace quanvel::view
