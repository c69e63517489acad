/*
 * Runs table-driven cases against ClipSegmentToBox on the box from (0,0,0) to (10,10,10). Each
 * case checks both the returned inside flag and the ends the function writes back in place.
 */
#include "src/math/ClipSegmentToBox.h"
#include "src/math/tests/MatrixTestSupport.h"

#include <gtest/gtest.h>

using namespace quanvel::math;
using quanvel::math::testing::VectorsNear;

namespace {

// One clip case: the segment ends, the expected flag and the expected ends after the call.
struct ClipCase
{
    const char* what;
    Vec3 p0, p1;
    bool inside;
    Vec3 q0, q1; // expected ends after clipping (the given ends when outside)
};

TEST(ClipSegmentToBox, Table)
{
    const Vec3 lo{0, 0, 0};
    const Vec3 hi{10, 10, 10};
    const ClipCase cases[] = {
        {"wholly inside", {1, 1, 1}, {9, 9, 9}, true, {1, 1, 1}, {9, 9, 9}},
        {"crosses the whole box along x", {-5, 5, 5}, {15, 5, 5}, true, {0, 5, 5}, {10, 5, 5}},
        {"reversed direction", {15, 5, 5}, {-5, 5, 5}, true, {10, 5, 5}, {0, 5, 5}},
        {"starts inside, leaves through y", {5, 5, 5}, {5, 20, 5}, true, {5, 5, 5}, {5, 10, 5}},
        {"diagonal through a corner region", {-10, -10, 5}, {20, 20, 5}, true, {0, 0, 5}, {10, 10, 5}},
        {"parallel to x outside in y", {-5, 11, 5}, {15, 11, 5}, false, {-5, 11, 5}, {15, 11, 5}},
        {"ends before the box", {-5, 5, 5}, {-1, 5, 5}, false, {-5, 5, 5}, {-1, 5, 5}},
        {"starts after the box", {11, 5, 5}, {20, 5, 5}, false, {11, 5, 5}, {20, 5, 5}},
        {"misses past a corner", {-2, 9, 5}, {2, 13, 5}, false, {-2, 9, 5}, {2, 13, 5}},
        {"touches a corner", {-1, 9, 5}, {3, 13, 5}, true, {0, 10, 5}, {0, 10, 5}},
        {"point inside", {2, 3, 4}, {2, 3, 4}, true, {2, 3, 4}, {2, 3, 4}},
        {"point outside", {2, 3, 11}, {2, 3, 11}, false, {2, 3, 11}, {2, 3, 11}},
        {"on the box face", {0, -5, 5}, {0, 15, 5}, true, {0, 0, 5}, {0, 10, 5}},
    };
    // SCOPED_TRACE tags any failure inside the loop with the case's description.
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The ends are copied because ClipSegmentToBox rewrites them. A missing segment must leave
        // them as given, and a touching one collapses both onto the single contact point. For
        // example, (-1,9)-(3,13) lies on y = x + 10 and meets the box only at (0,10).
        Vec3 p0 = c.p0;
        Vec3 p1 = c.p1;
        EXPECT_EQ(ClipSegmentToBox(p0, p1, lo, hi), c.inside);
        EXPECT_TRUE(VectorsNear(p0, c.q0, 1e-12));
        EXPECT_TRUE(VectorsNear(p1, c.q1, 1e-12));
    }
}

} // namespace
