/*
 * Checks what computeArrivals and getArrivals return for arrays built by testing::standardArray.
 * Two helpers support the tests: one casts the built array to its implementation, the other finds
 * the first transducer and its world transform by chaining the cluster, module and transducer
 * transforms. The tests compare on-axis level and phase with the transducer's polar table. They
 * also check that array gain and delay reach every arrival and that arrivals come in module,
 * transducer, beam order. Muting is checked, and a single-point call must match a batch call
 * except in serial numbers.
 */
#include "acoustics/engine/ClusterArrivals.h"

#include "acoustics/beams/LoudspeakerClusterImpl.h"
#include "acoustics/core/Environment.h"
#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/packages/Polar.h"
#include "acoustics/packages/Transducer.h"
#include "acoustics/tests/EngineTestSupport.h"
#include "acoustics/tests/ScopedAir.h"
#include "src/math/Matrix4T.h"

#include <gtest/gtest.h>

namespace quanvel::acoustics {
namespace {

std::shared_ptr<LoudspeakerClusterImpl> array(int modules, int beams)
{
    // The cast yields null when the built array is not a LoudspeakerClusterImpl; the expectation
    // records a failure, and callers still assert on the result before using it.
    auto cluster = std::dynamic_pointer_cast<LoudspeakerClusterImpl>(
        testing::standardArray(modules, beams, 1.0, 2.0, 3.0));
    EXPECT_TRUE(cluster);
    return cluster;
}

struct FirstTransducer
{
    std::shared_ptr<Transducer> transducer;
    math::Matrix4T world; // its frame into the venue's
};

FirstTransducer firstTransducer(const LoudspeakerClusterImpl& cluster)
{
    // Takes the first module and its first transducer, so the array must have at least one module
    // holding a transducer, or front() on an empty list is undefined.
    const auto module = cluster.getChildren<LoudspeakerImpl>().front();
    auto transducer = module->getDescendants<Transducer>().front();
    // The product cluster × module × transducer maps a point given in the transducer's own frame
    // into venue coordinates.
    return {transducer, math::Multiply(cluster.getTransform(),
                                       math::Multiply(module->getTransform(), transducer->getTransform()))};
}

// A point at a given distance straight ahead of the first transducer: its
// directivity on axis, weakened by the distance and delayed by the travel.
TEST(ClusterArrivals, AlongATransducersAxisLevelFallsWithDistanceAndDelayGrows)
{
    const testing::ScopedAir air(false, 20.0, 50.0);
    const auto cluster = array(1, 0);
    ASSERT_TRUE(cluster);
    const auto first = firstTransducer(*cluster);
    const auto polar = first.transducer->getPolar().lock();
    ASSERT_TRUE(polar);
    // The transducer's gain factor scales every expected level below.
    const double k = first.transducer->getGainFactor();
    const double inverseSpeed = getEnvironment().getInverseSpeedOfSound();

    // (distance, spreading factor): on the transducer itself the level is
    // capped at that of 1 cm.
    for (const auto& [distance, spreading] : {std::pair{10.0, 0.1}, std::pair{0.0, 100.0}})
    {
        // An offset along the transducer's local x axis, mapped to the venue, so the polar table
        // can be read at the same local offset.
        const math::Vec3 point = math::TransformPoint(first.world, {distance, 0.0, 0.0});
        const auto arrivals = computeArrivals(*cluster, {point});
        ASSERT_EQ(arrivals.size(), 1u);
        ASSERT_EQ(arrivals[0].size(), 12u); // one per driver, none filtered
        const BandSpectrum& got = arrivals[0].front().getSpectrum();
        // Looked up at the local offset, so at 0 m the table is read at the transducer's own
        // origin.
        const BandSpectrum table = polar->lookup({distance, 0.0, 0.0});
        ASSERT_EQ(got.getLevel().getCount(), 28u);
        for (std::size_t b = 0; b < 28; ++b)
        {
            // Expected level is table level × spreading × k; with k of 1 and a table level of 2,
            // the 10 m point expects 0.2. At 0 m the factor of 100 equals that of a 1 cm distance.
            const double level = table.getLevel()[b] * spreading * (k == 1.0 ? 1.0 : k);
            EXPECT_NEAR(got.getLevel()[b], level, 1e-9 * level) << distance << " m, band " << b;
            // Phase grows by travel time, distance × inverse speed of sound; at 0 m it equals the
            // table phase.
            EXPECT_NEAR(got.getPhase()[b], table.getPhase()[b] + distance * inverseSpeed, 1e-9)
                << distance << " m, band " << b;
        }
    }
}

// Compares one point's arrivals before and after a gain of -6 dB and a delay of 2.5 are set on the
// array, arrival by arrival and band by band.
TEST(ClusterArrivals, ArrayGainAndDelayReachEveryArrival)
{
    const testing::ScopedAir air(false, 20.0, 50.0);
    const auto cluster = array(1, 0);
    ASSERT_TRUE(cluster);
    const math::Vec3 point(4.0, 9.0, 1.0);
    const auto plain = computeArrivals(*cluster, {point});
    cluster->setGain(-6.0);
    cluster->setDelay(2.5);
    const auto changed = computeArrivals(*cluster, {point});
    ASSERT_EQ(plain[0].size(), changed[0].size());
    // -6 dB as an amplitude ratio, about 0.501, multiplies every band of every arrival.
    const double g = cluster->getGainIn(LevelUnit::Amplitude);
    for (std::size_t a = 0; a < plain[0].size(); ++a)
        for (std::size_t b = 0; b < 28; ++b)
        {
            EXPECT_NEAR(changed[0][a].getSpectrum().getLevel()[b], plain[0][a].getSpectrum().getLevel()[b] * g,
                        1e-12);
            // The 2.5 delay set above shows as 0.0025 added to every band's phase.
            EXPECT_NEAR(changed[0][a].getSpectrum().getPhase()[b], plain[0][a].getSpectrum().getPhase()[b] + 0.0025,
                        1e-12);
        }
}

TEST(ClusterArrivals, OnePerModuleTransducerAndBeamInThatOrder)
{
    const auto cluster = array(3, 2);
    ASSERT_TRUE(cluster);
    const std::vector<math::Vec3> points = {{5.0, 10.0, 1.2}, {-3.0, 15.0, 1.2}};
    auto arrivals = computeArrivals(*cluster, points);
    ASSERT_EQ(arrivals.size(), 2u);
    // 3 modules × 12 drivers × 2 beams gives 72 arrivals per point.
    EXPECT_EQ(arrivals[0].size(), 3u * 12u * 2u);
    // The two beams of one transducer see the point from the same place.
    const auto& a = arrivals[0];
    // Arrivals come in pairs, beam 0 then beam 1 for the same transducer, so each even index and
    // the one after it share a source.
    for (std::size_t i = 0; i + 1 < a.size(); i += 2)
        EXPECT_TRUE(math::Vec3::Equals(a[i].getSource(), a[i + 1].getSource())) << i;
    // Index 2 starts the next transducer, whose position differs.
    EXPECT_FALSE(math::Vec3::Equals(a[0].getSource(), a[2].getSource()));

    // A muted module sends nothing; a muted array nothing at all.
    cluster->getChildren<LoudspeakerImpl>().front()->setMuted(true);
    // The muted first module drops its 12 × 2 arrivals, leaving 48.
    EXPECT_EQ(computeArrivals(*cluster, points)[0].size(), 2u * 12u * 2u);
    cluster->setMuted(true);
    // A muted array still returns one list per point, each empty.
    arrivals = computeArrivals(*cluster, points);
    ASSERT_EQ(arrivals.size(), 2u);
    EXPECT_TRUE(arrivals[0].empty());
    EXPECT_TRUE(arrivals[1].empty());
}

TEST(ClusterArrivals, OnePointGivesTheSameArrivalsAsNewCopies)
{
    const auto cluster = array(2, 1);
    ASSERT_TRUE(cluster);
    const math::Vec3 point(2.0, 8.0, 1.2);
    // The same point twice; the second copy is compared, so a batch gives identical results for
    // repeated points.
    const auto many = computeArrivals(*cluster, {point, point});
    const auto one = getArrivals(*cluster, point);
    ASSERT_EQ(one.size(), many[1].size());
    for (std::size_t a = 0; a < one.size(); ++a)
    {
        EXPECT_EQ(one[a].getSpectrum().getLevel(), many[1][a].getSpectrum().getLevel());
        EXPECT_EQ(one[a].getDelay(), many[1][a].getDelay());
        // Equal in level and delay, but each computation issues arrivals with their own serials.
        EXPECT_NE(one[a].getSerial(), many[1][a].getSerial());
    }
}

} // namespace
} // namespace quanvel::acoustics
