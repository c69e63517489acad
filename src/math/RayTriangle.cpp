/*
 * Runs the Moller-Trumbore test: it solves for barycentric weights u and v and for the distance
 * along the direction, and rejects any value out of range.
 */
#include "src/math/RayTriangle.h"

namespace quanvel::math {

bool IntersectRayTriangle(const Vec3& origin, const Vec3& direction, const Vec3& p0, const Vec3& p1,
                          const Vec3& p2, Vec3* hitPoint, double* t)
{
    constexpr double kMinDistance = 1e-6;
    const Vec3 e1 = p1 - p0;
    const Vec3 e2 = p2 - p0;
    const Vec3 h = direction.cross(e2);
    const double det = e1.dot(h);
    // A nearly zero determinant means the direction is parallel to the triangle's plane.
    if (IsNearlyZero(det, kToleranceFactor))
        return false; // parallel to the triangle's plane

    const Vec3 s = origin - p0;
    const double u = s.dot(h) / det;
    if (u < 0.0 || u > 1.0)
        return false;
    const Vec3 q = s.cross(e1);
    const double v = direction.dot(q) / det;
    // u + v above 1 puts the point past the edge p1-p2.
    if (v < 0.0 || u + v > 1.0)
        return false;

    const double distance = e2.dot(q) / det;
    // Excludes hits behind the origin and, through the 1e-6 minimum, a ray that starts on the
    // triangle.
    const bool hit = distance >= kMinDistance;
    if (t)
        *t = hit ? distance : 0.0;
    if (hitPoint)
        *hitPoint = hit ? origin + direction * distance : Vec3();
    return hit;
}

} // namespace quanvel::math
