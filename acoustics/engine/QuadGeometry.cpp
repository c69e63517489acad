/*
 * Line-of-sight test for a quad: the ray is first taken into the quad's frame when a placement
 * inverse is given, then tried against the quad's two triangles.
 */
#include "acoustics/engine/QuadGeometry.h"

#include "src/math/FloatCompare.h"
#include "src/math/Ray.h"
#include "src/math/RayTriangle.h"

namespace quanvel {
namespace acoustics {

bool rayMeetsQuad(const math::Ray& ray, const math::Vec3 (&corners)[4], double& t)
{
    const math::Vec3& o = ray.getOrigin();
    const math::Vec3& d = ray.getDirection();
    return math::IntersectRayTriangle(o, d, corners[0], corners[1], corners[2], nullptr, &t)
        || math::IntersectRayTriangle(o, d, corners[2], corners[3], corners[0], nullptr, &t);
}

bool intersectsQuad(const math::Vec3 (&corners)[4], const math::Matrix4T* toLocal, const math::Ray& ray,
                    double maxDistance)
{
    // A zero-length segment, within tolerance, can hold no hit, so it is not tested at all.
    if (math::IsNearlyZero(maxDistance, math::kToleranceFactor))
        return false;
    double t = 0.0;
    return rayMeetsQuad(toLocal ? ray.transformed(*toLocal) : ray, corners, t) && maxDistance > t;
}

} // namespace acoustics
} // namespace quanvel
