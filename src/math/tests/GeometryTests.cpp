/*
 * Covers the smaller geometry helpers, each through a table of cases or a single traced example.
 * These include BBox ordering, Ray normalisation and transformation, ray–triangle hits and their
 * outputs, clamped interpolation, closest points between segments, and the steady-clock wrapper.
 * Expected values are compared with VectorsNear or EXPECT_NEAR, using zero tolerance where the
 * result must be exact.
 */
#include "src/math/BBoxT.h"
#include "src/math/Interpolate.h"
#include "src/math/Ray.h"
#include "src/math/RayTriangle.h"
#include "src/math/SegmentDistance.h"
#include "src/math/SteadyClock.h"
#include "src/math/Transforms.h"
#include "src/math/tests/MatrixTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace quanvel::math;
using quanvel::SteadyClockMs;
using quanvel::math::testing::Translation;
using quanvel::math::testing::VectorsNear;

namespace {

TEST(BBox, ConstructorOrdersEachAxisOnItsOwn)
{
    // Each axis is sorted on its own, so min and max may take components from different input
    // corners.
    const BBox box({3, -1, 2}, {1, 4, 2});
    EXPECT_TRUE(VectorsNear(box.min, {1, -1, 2}, 0.0));
    EXPECT_TRUE(VectorsNear(box.max, {3, 4, 2}, 0.0));

    const BBox zero{Vec3(), Vec3()};
    EXPECT_TRUE(Vec3::IsZero(zero.min));
    EXPECT_TRUE(Vec3::IsZero(zero.max));
}

TEST(Ray, ConstructorNormalisesOrZeroesTheDirection)
{
    struct Case
    {
        Vec3 direction;
        Vec3 expected;
    };
    const Case cases[] = {
        {{0, 0, 2}, {0, 0, 1}},
        {{3, 0, 4}, {0.6, 0, 0.8}},
        {{0, 0, 1e-9}, {0, 0, 0}},   // squared length below the tolerance
        {{0, 8e-8, 0}, {0, 1, 0}},   // squared length just above it
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        // The origin must pass through unchanged whatever the direction.
        const Ray ray({1, 2, 3}, c.direction);
        EXPECT_TRUE(VectorsNear(ray.getDirection(), c.expected, 1e-15));
        EXPECT_TRUE(VectorsNear(ray.getOrigin(), {1, 2, 3}, 0.0));
    }
}

TEST(Ray, TransformedMovesOriginAndTurnsDirection)
{
    const Ray ray({1, 2, 3}, {0, 0, 1});

    // A default Matrix4T is the identity, so nothing may change.
    const Ray same = ray.transformed(Matrix4T());
    EXPECT_TRUE(VectorsNear(same.getOrigin(), {1, 2, 3}, 0.0));
    EXPECT_TRUE(VectorsNear(same.getDirection(), {0, 0, 1}, 0.0));

    const Ray moved = ray.transformed(Translation(10, -5, 1));
    EXPECT_TRUE(VectorsNear(moved.getOrigin(), {11, -3, 4}, 0.0));
    // The translation moves the origin only; a direction ignores it.
    EXPECT_TRUE(VectorsNear(moved.getDirection(), {0, 0, 1}, 0.0));

    // A scaled and turned frame: the direction stays of unit length.
    Matrix4T m({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
    RotateY(m, std::acos(-1.0) / 2);
    Translate(m, 1, 1, 1);
    // The frame here is T(1,1,1) * Ry(90°) * S(2). The origin (1,2,3) scales to (2,4,6), Ry maps
    // it to (6,4,-2), and T moves it to (7,5,-1). The direction (0,0,1) becomes (0,0,2), then
    // (2,0,0), and is renormalised to (1,0,0).
    const Ray turned = ray.transformed(m);
    EXPECT_TRUE(VectorsNear(turned.getOrigin(), {7, 5, -1}, 1e-14));
    EXPECT_TRUE(VectorsNear(turned.getDirection(), {1, 0, 0}, 1e-15));
}

// One ray against the fixed triangle: the expected hit flag, ray parameter t and hit point.
struct TriangleCase
{
    const char* name;
    Vec3 origin;
    Vec3 direction;
    bool hit;
    double t;
    Vec3 point;
};

TEST(RayTriangle, HitsMissesAndOutputs)
{
    // A right triangle in the z = 0 plane with legs along +x and +y.
    const Vec3 p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    const TriangleCase cases[] = {
        {"straight down", {0.2, 0.2, 1}, {0, 0, -1}, true, 1.0, {0.2, 0.2, 0}},
        {"from below (no culling)", {0.2, 0.2, -2}, {0, 0, 1}, true, 2.0, {0.2, 0.2, 0}},
        {"through vertex p1", {1, 0, 1}, {0, 0, -1}, true, 1.0, {1, 0, 0}},
        {"on the hypotenuse", {0.5, 0.5, 1}, {0, 0, -1}, true, 1.0, {0.5, 0.5, 0}},
        {"slanted", {0.1, 0.1, 0.8}, {0.6, 0, -0.8}, true, 1.0, {0.7, 0.1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 point(9, 9, 9);
        double t = -1;
        // The point and t start at sentinels, so a case that forgot to write them would fail.
        const bool hit = IntersectRayTriangle(c.origin, c.direction, p0, p1, p2, &point, &t);
        EXPECT_EQ(hit, c.hit);
        EXPECT_NEAR(t, c.t, 1e-12);
        EXPECT_TRUE(VectorsNear(point, c.point, 1e-12));
        // Both outputs may be null and the hit must still be reported.
        EXPECT_TRUE(IntersectRayTriangle(c.origin, c.direction, p0, p1, p2, nullptr, nullptr));
    }
}

TEST(RayTriangle, MissesLeaveOutputsUntouched)
{
    const Vec3 p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    const TriangleCase misses[] = {
        {"parallel", {0.2, 0.2, 1}, {1, 0, 0}, false, 0, {}},
        {"outside, u < 0", {-0.1, 0.2, 1}, {0, 0, -1}, false, 0, {}},
        {"outside, v < 0", {0.2, -0.1, 1}, {0, 0, -1}, false, 0, {}},
        {"outside, u + v > 1", {0.6, 0.6, 1}, {0, 0, -1}, false, 0, {}},
    };
    for (const auto& c : misses) {
        SCOPED_TRACE(c.name);
        Vec3 point(9, 9, 9);
        double t = -1;
        EXPECT_FALSE(IntersectRayTriangle(c.origin, c.direction, p0, p1, p2, &point, &t));
        // A plain miss returns false and writes neither output; the sentinels must survive.
        EXPECT_EQ(t, -1);
        EXPECT_TRUE(VectorsNear(point, {9, 9, 9}, 0.0));
    }
}

TEST(RayTriangle, HitTooCloseOrBehindZeroesOutputs)
{
    const Vec3 p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    const Vec3 origins[] = {{0.2, 0.2, 0.0000005}, {0.2, 0.2, -1}};
    for (const auto& origin : origins) {
        Vec3 point(9, 9, 9);
        double t = -1;
        // The first origin is hit at t = 5e-7, too close; the second lies below the plane while
        // looking down, so the hit is behind it. Unlike the misses, both write 0 to t and the
        // point before returning false.
        EXPECT_FALSE(IntersectRayTriangle(origin, {0, 0, -1}, p0, p1, p2, &point, &t));
        EXPECT_EQ(t, 0.0);
        EXPECT_TRUE(VectorsNear(point, {0, 0, 0}, 0.0));
    }
}

TEST(Interpolate, ClampsOutsideAndAveragesADegenerateInterval)
{
    struct Case
    {
        double x0, y0, x1, y1, x, expected;
    };
    const Case cases[] = {
        {1, 10, 3, 20, 2, 15},      // inside
        {1, 10, 3, 20, 1, 10},      // at the ends
        {1, 10, 3, 20, 3, 20},
        {1, 10, 3, 20, 0, 10},      // below: held
        {1, 10, 3, 20, 5, 20},      // above: held
        {2, 10, 2, 20, 2, 15},      // one point: the mean, no division by zero
        {2, 10, 2 + 1e-16, 20, 2, 15},
        {-1, -5, 1, 5, 0.5, 2.5},
    };
    // Outside [x0, x1] the nearer end's y is held. When x0 equals x1, the mean of y0 and y1 is
    // returned, for example (10 + 20) / 2 = 15.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(InterpolateClamped(c.x0, c.y0, c.x1, c.y1, c.x), c.expected)
            << "x0 " << c.x0 << " x1 " << c.x1 << " x " << c.x;
}

TEST(SegmentDistance, ClosestPointsForCrossingSkewParallelAndDegenerateSegments)
{
    struct Case
    {
        const char* name;
        Vec3 p1, p2, p3, p4;
        double distance;
        Vec3 onFirst, onSecond;
    };
    // In the "ends clamp" case the closest points are the end (1,0,0) and the start (3,1,0),
    // giving sqrt(2² + 1²) = sqrt(5). In the "parallel" case the segments overlap for x in [1, 2],
    // and the expected pair sits at x = 1.
    const Case cases[] = {
        {"crossing", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, 0.0, {0, 0, 0}, {0, 0, 0}},
        {"skew", {-1, 0, 0}, {1, 0, 0}, {0, -1, 2}, {0, 1, 2}, 2.0, {0, 0, 0}, {0, 0, 2}},
        {"ends clamp", {0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {3, 2, 0}, std::sqrt(5.0), {1, 0, 0}, {3, 1, 0}},
        {"parallel", {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {3, 1, 0}, 1.0, {1, 0, 0}, {1, 1, 0}},
        {"parallel, apart", {0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {5, 1, 0}, std::sqrt(5.0), {1, 0, 0}, {3, 1, 0}},
        {"first is a point", {0.5, 1, 0}, {0.5, 1, 0}, {0, 0, 0}, {1, 0, 0}, 1.0, {0.5, 1, 0}, {0.5, 0, 0}},
        {"point beyond the end", {3, 4, 0}, {3, 4, 0}, {0, 0, 0}, {0, 1, 0}, 3 * std::sqrt(2.0), {3, 4, 0}, {0, 1, 0}},
        {"second is a point", {0, 0, 0}, {2, 0, 0}, {1, 3, 0}, {1, 3, 0}, 3.0, {1, 0, 0}, {1, 3, 0}},
        {"both points", {1, 1, 1}, {1, 1, 1}, {1, 1, 3}, {1, 1, 3}, 2.0, {1, 1, 1}, {1, 1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 onFirst, onSecond;
        EXPECT_NEAR(ClosestPointsBetweenSegments(c.p1, c.p2, c.p3, c.p4, &onFirst, &onSecond), c.distance, 1e-12);
        EXPECT_TRUE(VectorsNear(onFirst, c.onFirst, 1e-12));
        EXPECT_TRUE(VectorsNear(onSecond, c.onSecond, 1e-12));
        // Called without output pointers, the distance must still be finite for every case,
        // including the degenerate ones.
        EXPECT_TRUE(std::isfinite(ClosestPointsBetweenSegments(c.p1, c.p2, c.p3, c.p4)));
    }
}

TEST(SegmentDistance, TouchingSegmentsGiveExactlyZero)
{
    // Segments that share an end must give exactly 0.0, not just a value near it.
    EXPECT_EQ(ClosestPointsBetweenSegments({0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}), 0.0);
}

TEST(SteadyClock, StoresAndReturnsMonotonicMilliseconds)
{
    std::int64_t first = 0;
    // SteadyClockMs writes into its argument and returns that same object.
    std::int64_t& returned = SteadyClockMs(first);
    EXPECT_EQ(&returned, &first);
    const auto expected = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    EXPECT_LE(first, expected);
    // The stored value is steady_clock milliseconds read just before the expected value, so it may
    // be no larger and at most a second smaller.
    EXPECT_GE(first, expected - 1000);

    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::int64_t second = 0;
    // After a 5 ms sleep, a second reading must be at least 5 larger, which shows the values are
    // in milliseconds and increasing.
    EXPECT_GE(SteadyClockMs(second) - first, 5);
}

} // namespace
