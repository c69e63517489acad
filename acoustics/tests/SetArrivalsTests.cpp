/*
 * Checks that computeSetArrivals drops an array's arrivals at a point only when a surface is hit
 * strictly nearer than the array's centre along the line of sight. arrivalsBehind places the given
 * points with ids counting up from 10 and adds one FixedSurface that reports a hit at a fixed
 * distance on every ray. It then runs computeSetArrivals over the whole list, so each test reads
 * one slot per point. centreOf supplies the distance that the first test puts the hit at.
 */
#include "acoustics/tests/SetArrivals.h"

#include "acoustics/beams/LoudspeakerClusterImpl.h"
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/engine/Surfaces.h"
#include "acoustics/tests/EngineTestSupport.h"

#include <gtest/gtest.h>

namespace quanvel::acoustics {
namespace {

math::Vec3 centreOf(const LoudspeakerCluster& array)
{
    // The middle of the bounding box, moved by the array's position, is the distance reference the
    // blocking rule is tested against.
    const auto box = array.getBoundingBox();
    return (box.min + box.max) * 0.5 + array.getPosition();
}

// Arrivals of the one array at the given points with one surface hit at a
// fixed distance along every line of sight.
ArrivalsList arrivalsBehind(double hitDistance, const std::shared_ptr<LoudspeakerCluster>& array,
                            const std::vector<math::Vec3>& at)
{
    auto points = std::make_shared<FieldPoints>();
    // Ids start at 10, so each test can check that slot 0 carries the first point's id and was
    // really filled.
    std::uint64_t id = 10;
    for (const auto& p : at)
        points->addPoint({p.x, p.y, p.z, id++});
    auto surface = std::make_shared<testing::FixedSurface>(hitDistance);
    Surfaces surfaces;
    surfaces.add(surface);
    ArrivalsList list(points->size());
    const std::atomic<bool> running{false};
    computeSetArrivals({array}, surfaces, *points, list, 0, list.size(), running);
    return list;
}

TEST(SetArrivals, OnlyASurfaceStrictlyNearerThanTheArrayBlocks)
{
    const auto array = testing::standardArray(1, 1, 2.0, -3.0, 2.5);
    ASSERT_TRUE(array);
    const math::Vec3 point(2.0, 5.0, 1.2);
    const double distance = (centreOf(*array) - point).length();

    // A hit exactly at the array's distance is not strictly nearer, so all twelve arrivals of the
    // one-module array stay.
    const auto atTheArray = arrivalsBehind(distance, array, {point});
    EXPECT_EQ(atTheArray[0].pointId, 10u);
    EXPECT_EQ(atTheArray[0].arrivals.size(), 12u);
    // Moving the hit a billionth of the distance nearer must block every arrival.
    const auto justBefore = arrivalsBehind(distance * (1.0 - 1e-9), array, {point});
    EXPECT_EQ(justBefore[0].pointId, 10u);
    EXPECT_TRUE(justBefore[0].arrivals.empty());
}

TEST(SetArrivals, APointAtTheArraysCentreIsNeverBlocked)
{
    const auto array = testing::standardArray(1, 1, 2.0, -3.0, 2.5);
    ASSERT_TRUE(array);
    // Hit right in front of every point: everything else is blocked.
    const auto list = arrivalsBehind(1e-6, array, {centreOf(*array), math::Vec3(2.0, 5.0, 1.2)});
    // The first point lies at the array's centre, so no hit can be strictly nearer than the array.
    // The second point, with a hit 1e-6 away, loses all its arrivals.
    EXPECT_EQ(list[0].arrivals.size(), 12u);
    EXPECT_TRUE(list[1].arrivals.empty());
}

} // namespace
} // namespace quanvel::acoustics
