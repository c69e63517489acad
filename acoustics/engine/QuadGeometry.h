#pragma once

#include "src/math/Matrix4T.h"
#include "src/math/Vector3T.h"

namespace quanvel {
namespace math {
class Ray;
}

namespace acoustics {

// A four-cornered flat surface as plain data: what its line-of-sight test
// reads, copied out of the surface once so that the test needs no lock.
struct QuadGeometry
{
    // In the surface's own frame when placed, else in the venue's.
    math::Vec3 corners[4];
    // Whether toWorld places the corners in the venue; rays are then taken
    // into the surface's frame (by its inverse) before the test.
    bool placed = false;
    math::Matrix4T toWorld;
};

// Whether the ray meets the triangles of corners 1, 2, 3 or 3, 4, 1, all in
// one frame; t is then the ray parameter of the first of the two it meets.
bool rayMeetsQuad(const math::Ray& ray, const math::Vec3 (&corners)[4], double& t);

// The test of a quad surface: true when the ray (venue frame, unit direction)
// meets the triangles of corners 1, 2, 3 or 3, 4, 1 at a distance strictly
// below maxDistance. toLocal is the inverse of the quad's placement, or null
// when its corners are in the venue's frame.
bool intersectsQuad(const math::Vec3 (&corners)[4], const math::Matrix4T* toLocal, const math::Ray& ray,
                    double maxDistance);

} // namespace acoustics
} // namespace quanvel
