/*
 * Takes a unit normal from the first three corners, sums the cross products of consecutive
 * corners, and returns half the absolute projection of that sum on the normal.
 */
#include "src/math/PolygonArea.h"

#include <cmath>

namespace quanvel::math {

double PolygonArea(const std::vector<Vec3>& points)
{
    const std::size_t n = points.size();
    if (n < 3)
        return 0.0;
    Vec3 normal = (points[0] - points[1]).cross(points[2] - points[1]);
    if (IsNearlyZero(normal.squaredLength()))
        return 0.0;
    normal = normal / normal.length();
    Vec3 sum;
    for (std::size_t i = 0; i < n; ++i)
        sum += points[i].cross(points[(i + 1) % n]);
    return std::fabs(normal.dot(sum)) / 2.0;
}

} // namespace quanvel::math
