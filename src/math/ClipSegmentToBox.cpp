/*
 * Clips a segment with the slab method, treating it as p0 + t*d for t in [0, 1]. For each axis,
 * the parameters where the segment crosses the two bounding planes narrow an entry-exit interval.
 * If that interval becomes empty or lies outside [0, 1], there is no overlap. For example, x
 * running from -1 to 3 against [0, 2] gives t = 0.25 and 0.75, so the ends become x = 0 and x = 2.
 */
#include "src/math/ClipSegmentToBox.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace quanvel::math {

bool ClipSegmentToBox(Vec3& p0, Vec3& p1, const Vec3& boxMin, const Vec3& boxMax)
{
    const Vec3 d = p1 - p0;
    const double start[3] = {p0.x, p0.y, p0.z};
    const double extent[3] = {d.x, d.y, d.z};
    const double lo[3] = {boxMin.x, boxMin.y, boxMin.z};
    const double hi[3] = {boxMax.x, boxMax.y, boxMax.z};

    double entry = -std::numeric_limits<double>::infinity();
    double exit = std::numeric_limits<double>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        // A segment parallel to the slab gets infinite parameters, which
        // reject it when it lies outside the slab and ignore the axis otherwise.
        const double inverse = extent[axis] != 0.0 ? 1.0 / extent[axis] : std::numeric_limits<double>::infinity();
        double t0 = (lo[axis] - start[axis]) * inverse;
        double t1 = (hi[axis] - start[axis]) * inverse;
        // Set explicitly because (lo - start) * infinity is NaN when start lies exactly on a
        // plane.
        if (extent[axis] == 0.0) {
            const bool inside = start[axis] >= lo[axis] && start[axis] <= hi[axis];
            t0 = inside ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
            t1 = std::numeric_limits<double>::infinity();
        }
        if (t0 > t1)
            std::swap(t0, t1);
        if (t1 < 0.0 || t0 > 1.0)
            return false;
        entry = std::max(entry, t0);
        exit = std::min(exit, t1);
        if (entry > exit)
            return false;
    }
    // Both ends are computed from the saved p0 with t held to [0, 1], so overwriting p0 cannot
    // shift p1.
    const Vec3 origin = p0;
    p1 = origin + d * std::min(exit, 1.0);
    p0 = origin + d * std::max(entry, 0.0);
    return true;
}

} // namespace quanvel::math
