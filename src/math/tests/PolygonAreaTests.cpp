/*
 * Checks PolygonArea on flat polygons in several planes and in both windings, along with inputs
 * too short or too degenerate to enclose an area. Every expected area is positive or zero.
 */
#include "src/math/PolygonArea.h"

#include <gtest/gtest.h>

namespace quanvel::math {
namespace {

TEST(PolygonArea, AreasInAnyPlane)
{
    struct Case
    {
        const char* name;
        std::vector<Vec3> points;
        double area;
    };
    const Case cases[] = {
        {"rectangle", {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}, 50.0},
        {"clockwise", {{0, 5, 0}, {10, 5, 0}, {10, 0, 0}, {0, 0, 0}}, 50.0},
        {"triangle", {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}, 6.0},
        {"tilted, away from the origin", {{1, 1, 1}, {4, 1, 1}, {4, 1, 5}, {1, 1, 5}}, 12.0},
        {"sloped", {{0, 0, 0}, {10, 0, 0}, {10, 8, 6}, {0, 8, 6}}, 100.0},
        {"two points", {{0, 0, 0}, {1, 0, 0}}, 0.0},
        {"first three on a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}}, 0.0},
        {"none", {}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PolygonArea(c.points), c.area, 1e-12) << c.name;
}

} // namespace
} // namespace quanvel::math
