/*
 * Ray tests used to pick shapes. Each returns the distance along the ray to the hit, or nothing
 * when the ray misses.
 */
#include "src/views/Render/PickShapes.h"

#include "src/math/RayTriangle.h"
#include "src/math/SegmentDistance.h"

#include <algorithm>
#include <cmath>

namespace quanvel::view {

std::optional<double> RayHitsSphere(const math::Ray& ray, const math::Vec3& centre, double radius)
{
    const math::Vec3 w = ray.getOrigin() - centre;
    const double h = w.squaredLength() - radius * radius;
    const double l = ray.getDirection().dot(w);
    // h > 0 means the origin is outside, and l > 0 means the ray points away from the centre, so
    // it cannot enter.
    if (h > 0 && l > 0)
        return std::nullopt;
    // With a unit direction, the entry point solves t² + 2lt + h = 0. Origin (0,0,-5), direction
    // (0,0,1), unit sphere at 0: h is 24, l is -5, the discriminant is 1 and t is 4.
    const double discriminant = l * l - h;
    if (discriminant < 0)
        return std::nullopt;
    // Inside the sphere, h < 0 makes the root negative, so 0 is returned.
    return std::max(0.0, -l - std::sqrt(discriminant));
}

std::optional<double> RayNearSegment(const math::Ray& ray, const math::Vec3& a, const math::Vec3& b,
                                     double tolerance)
{
    const math::Vec3& o = ray.getOrigin();
    const double reach = 10.0 * std::max((o - a).length(), (o - b).length());
    math::Vec3 onRay;
    const double gap = math::ClosestPointsBetweenSegments(o, o + ray.getDirection() * reach, a, b, &onRay, nullptr);
    if (gap > tolerance)
        return std::nullopt;
    return (onRay - o).length();
}

std::optional<double> RayHitsQuad(const math::Ray& ray, const math::Vec3& a, const math::Vec3& b,
                                  const math::Vec3& c, const math::Vec3& d)
{
    const math::Vec3& o = ray.getOrigin();
    const math::Vec3& direction = ray.getDirection();
    double t = 0.0;
    // The second triangle is tried only when the first misses.
    if (math::IntersectRayTriangle(o, direction, a, b, c, nullptr, &t)
        || math::IntersectRayTriangle(o, direction, c, d, a, nullptr, &t))
        return t;
    return std::nullopt;
}

} // namespace quanvel::view
