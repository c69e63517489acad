/*
 * Finds the rectangle around a box's image under m as seen along z, turned to the direction of the
 * box's longest transformed edge. The twelve edges of the box's eight corners are transformed and
 * the longest is picked. Every end point is then turned so that edge lies along x, and an
 * axis-aligned box is taken there and widened by margin. Its corners are finally turned back.
 */
#include "src/views/Render/UnalignedBoundingBox.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/math/FloatCompare.h"
#include "src/math/Transforms.h"

#include <cmath>

namespace quanvel::view {

namespace {

// Turns p about the z axis, which leaves its z unchanged; that is why aligned.min.z is the lowest
// transformed z.
math::Vec3 turned(const math::Vec3& p, double angle)
{
    math::Mat4 rotation;
    math::RotateZ(rotation, angle);
    return math::TransformPoint(rotation, p);
}

} // namespace

std::array<math::Vec3, 4> Compute2DUnalignedBoundingBox(const math::Mat4& m, const math::BBox& box, double margin)
{
    const double x0 = box.min.x, y0 = box.min.y, z0 = box.min.z;
    const double x1 = box.max.x, y1 = box.max.y, z1 = box.max.z;
    // Corners 0 to 3 lie at min z and 4 to 7 at max z, in the same order, so edges 8 to 11 join
    // each bottom corner to the one above it.
    const math::Vec3 v[8] = {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0},
                             {x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}};
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

    math::Vec3 ends[12][2];
    int longest = 0;
    double longestSquared = -1.0;
    for (int i = 0; i < 12; ++i) {
        ends[i][0] = math::TransformPoint(m, v[edges[i][0]]);
        ends[i][1] = math::TransformPoint(m, v[edges[i][1]]);
        const double squared = (ends[i][1] - ends[i][0]).squaredLength();
        // A strict comparison keeps the first of several equally long edges.
        if (squared > longestSquared) {
            longestSquared = squared;
            longest = i;
        }
    }
    if (math::IsNearlyZero(longestSquared) || std::sqrt(longestSquared) < 1e-8) {
        TidewellLogger::instance().log(LogLevel::Error, "All segments zero length in Compute2DUnalignedBoundingBox");
        return {};
    }

    const math::Vec3& a = ends[longest][0];
    const math::Vec3& b = ends[longest][1];
    // Example: a = (0, 0) and b = (3, 0) give atan2(0, −3) = π, and turning by −π lays the edge
    // along x again.
    const double angle = std::atan2(a.y - b.y, a.x - b.x);

    math::BBox aligned;
    for (const auto& edge : ends)
        for (const math::Vec3& p : edge)
            aligned = aligned.Expanded(turned(p, -angle));

    const double minX = aligned.min.x - margin, maxX = aligned.max.x + margin;
    const double minY = aligned.min.y - margin, maxY = aligned.max.y + margin;
    const double z = aligned.min.z;
    std::array<math::Vec3, 4> corners;
    // When the product of the widened extents is not positive, the second and fourth corners swap,
    // reversing the order in which they go round.
    if ((maxX - minX) * (maxY - minY) > 0)
        corners = {math::Vec3{minX, minY, z}, {maxX, minY, z}, {maxX, maxY, z}, {minX, maxY, z}};
    else
        corners = {math::Vec3{minX, minY, z}, {minX, maxY, z}, {maxX, maxY, z}, {maxX, minY, z}};
    for (math::Vec3& c : corners)
        c = turned(c, angle);
    return corners;
}

} // namespace quanvel::view
