// The engine's block arrivals (band by band, one buffer per worker) against
// the arrivals of each point made one by one as Arrival records: the same
// arrivals in the same order, and the same sums.

#include "acoustics/engine/BlockArrivals.h"

#include "acoustics/beams/BeamSteer.h"
#include "acoustics/beams/LoudspeakerClusterImpl.h"
#include "acoustics/core/BandTables.h"
#include "acoustics/core/Environment.h"
#include "acoustics/engine/ArrivalsSum.h"
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/engine/SurfaceSnapshot.h"
#include "acoustics/engine/Surfaces.h"
#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/tests/EngineTestSupport.h"
#include "acoustics/tests/ScopedAir.h"
#include "acoustics/tests/SetArrivals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace quanvel::acoustics {
namespace {

constexpr std::uint64_t kEveryArray = ~std::uint64_t(0);

bool near(double a, double b, double relative, double absolute)
{
    return std::fabs(a - b) <= std::max(absolute, relative * std::max(std::fabs(a), std::fabs(b)));
}

struct Scene
{
    Clusters::List arrays;
    std::shared_ptr<FieldPoints> points;
    Surfaces surfaces;
    std::shared_ptr<ISurface> wall;
};

// Two beams on an array with a muted module, an array without beams, and a
// surface that hides the points more than 12 m from an array's centre. The
// arrays' gains are not 0 dB, so that the order in which gains apply counts.
void makeScene(Scene& s)
{
    auto beams = testing::standardArray(3, 2, 2.0, -3.0, 2.5);
    auto plain = testing::standardArray(2, 0, 9.0, -3.0, 4.0);
    if (!beams || !plain)
        return;
    beams->setGain(-5.0);
    plain->setGain(-1.5);
    auto modules = std::dynamic_pointer_cast<LoudspeakerClusterImpl>(beams)->getChildren<LoudspeakerImpl>();
    (*std::next(modules.begin()))->setMuted(true);
    s.arrays = {beams, plain};
    s.points = testing::grid(-2.0, -1.0, 1.2, 7, 6, 2.5);
    // On an array's own centre: no travel, the nearest spreading.
    const auto box = plain->getBoundingBox();
    const auto centre = (box.min + box.max) * 0.5 + plain->getPosition();
    s.points->addPoint({centre.x, centre.y, centre.z, 1000});
    s.wall = std::make_shared<testing::FixedSurface>(12.0);
    s.surfaces.add(s.wall);
}

class BlockArrivals : public ::testing::TestWithParam<bool>
{
protected:
    const testing::ScopedAir air{GetParam(), getEnvironment().getTemperature(), getEnvironment().getHumidity()};
};

TEST_P(BlockArrivals, MatchThePointByPointArrivalsAndTheirSums)
{
    Scene s;
    makeScene(s);
    ASSERT_FALSE(s.arrays.empty());
    const std::size_t n = s.points->size();
    ArrivalsList list(n);
    const std::atomic<bool> running{false};
    computeSetArrivals(s.arrays, s.surfaces, *s.points, list, 0, n, running);

    const auto arrays = takeSnapshots(s.arrays, kEveryArray);
    ASSERT_EQ(arrays.size(), 2u);
    const ArrivalsSumCrossPower summer;
    std::size_t heard = 0, hidden = 0;
    // A block from the start, and one that starts within the set.
    for (const std::size_t first : {std::size_t(0), std::size_t(5)})
    {
        ArrivalBlock block;
        const auto most = computeBlockArrivals(arrays, *s.surfaces.snapshot(), s.points->getPoints(), first, n, block);
        ASSERT_EQ(block.points(), n - first);
        std::uint64_t largest = 0;
        for (std::size_t i = first; i < n; ++i)
        {
            const auto& expected = list[i].arrivals;
            const std::size_t p = i - first;
            ASSERT_EQ(block.count(p), expected.size()) << "point " << i;
            largest = std::max<std::uint64_t>(largest, expected.size());
            (expected.empty() ? hidden : heard) += 1;
            const auto view = block.view(p);
            for (std::size_t j = 0; j < expected.size(); ++j)
                for (std::size_t b = 0; b < BandCount; ++b)
                {
                    const std::size_t at = b * view.stride + j;
                    const Arrival& a = expected[j];
                    ASSERT_EQ(view.level[at], a.getSpectrum().getLevel()[b]) << "point " << i << " arrival " << j;
                    ASSERT_TRUE(near(view.delay[at], a.getDelay()[b], 1e-12, 1e-18))
                        << "point " << i << " arrival " << j << " band " << b;
                    ASSERT_TRUE(near(view.phase[at], a.getPhase()[b], 1e-12, 1e-12))
                        << "point " << i << " arrival " << j << " band " << b;
                    ASSERT_EQ(view.masks[j], a.getSpectrum().getMask().getBits());
                }
            const BandSpectrum sum = summer.sum(expected);
            double out[BandCount];
            sumBandMajor(view, out);
            for (std::size_t b = 0; b < BandCount; ++b)
                EXPECT_TRUE(near(out[b], sum.getLevel()[b], 1e-9, 0.0))
                    << "point " << i << " band " << b << ": " << out[b] << " against " << sum.getLevel()[b];
        }
        EXPECT_EQ(most, largest);
    }
    // The scene must show both sides: points that hear arrays, and hidden ones.
    EXPECT_GT(heard, 0u);
    EXPECT_GT(hidden, 0u);
}

INSTANTIATE_TEST_SUITE_P(Absorption, BlockArrivals, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "AirAbsorbs" : "NoAbsorption";
                         });

// Everything the block holds for its points, in order.
std::vector<double> contents(const ArrivalBlock& block)
{
    std::vector<double> out;
    for (std::size_t p = 0; p < block.points(); ++p)
    {
        const auto view = block.view(p);
        for (std::size_t b = 0; b < BandCount; ++b)
            for (std::size_t j = 0; j < view.count; ++j)
            {
                const std::size_t at = b * view.stride + j;
                out.insert(out.end(), {view.level[at], view.delay[at], view.phase[at]});
            }
    }
    return out;
}

std::vector<double> blockOf(const std::vector<ArraySnapshot>& arrays, const SurfaceSnapshot& surfaces,
                            const FieldPoints& points)
{
    ArrivalBlock block;
    computeBlockArrivals(arrays, surfaces, points.getPoints(), 0, points.size(), block);
    return contents(block);
}

// Beams whose filters scale a transducer's level alike share one group delay,
// which must be the very one each would get alone: the engine's results equal
// those summed from the arrivals made one by one, to the last bit. Beams at
// other gains get their own.
TEST(BlockArrivalsBeams, ShareTheGroupDelayOnlyWhereTheLevelIsTheSameBitForBit)
{
    auto alike = testing::standardArray(3, 2, 2.0, -3.0, 2.5);
    auto apart = testing::standardArray(3, 2, 9.0, -3.0, 4.0);
    ASSERT_TRUE(alike && apart);
    apart->getBeamSteerAt(1)->setGain(-6.0);
    const auto points = testing::grid(-2.0, -1.0, 1.2, 6, 5, 2.5);
    const auto none = Surfaces().snapshot();
    const SurfaceSnapshot& surfaces = *none;

    auto arrays = takeSnapshots({alike, apart}, kEveryArray);
    ASSERT_EQ(arrays.size(), 2u);
    std::size_t shared = 0, own = 0;
    for (const auto& array : arrays)
        for (const auto& t : array.transducers)
        {
            ASSERT_EQ(t.beams.size(), 2u);
            EXPECT_EQ(t.beams[0].sameLevelAs, 0u);
            (t.beams[1].sameLevelAs == 0 ? shared : own) += 1;
        }
    for (const auto& t : arrays[0].transducers)
        EXPECT_EQ(t.beams[1].sameLevelAs, 0u);
    ASSERT_GT(shared, 0u);
    ASSERT_GT(own, 0u);

    auto unshared = arrays;
    for (auto& array : unshared)
        for (auto& t : array.transducers)
            for (std::size_t b = 0; b < t.beams.size(); ++b)
                t.beams[b].sameLevelAs = b;
    const auto withSharing = blockOf(arrays, surfaces, *points);
    ASSERT_FALSE(withSharing.empty());
    EXPECT_EQ(withSharing, blockOf(unshared, surfaces, *points));

    // Sharing across a gain step would move the delays by rounding only, which
    // the comparison above must see.
    auto overShared = arrays;
    for (auto& t : overShared[1].transducers)
        t.beams[1].sameLevelAs = 0;
    EXPECT_NE(withSharing, blockOf(overShared, surfaces, *points));
}

// An array's gain scales its arrivals' levels and moves neither their delays
// nor their phases, not even by rounding: a change of gains must scale a sum's
// parts and nothing else. Far away in absorbing air, where levels are small.
TEST(BlockArrivalsGain, ScalesTheLevelsAndMovesNoDelay)
{
    const testing::ScopedAir air(true, 22.0, 50.0);
    auto array = testing::standardArray(3, 2, -3.0, -2.0, 5.0);
    ASSERT_TRUE(array);
    array->getBeamSteerAt(1)->setGain(-4.5);
    const auto points = testing::grid(-20.0, 60.0, 1.2, 5, 4, 10.0);
    const auto none = Surfaces().snapshot();
    const SurfaceSnapshot& surfaces = *none;
    const auto atUnity = takeSnapshots({array}, kEveryArray);
    ASSERT_EQ(atUnity.size(), 1u);
    ArrivalBlock unity;
    computeBlockArrivals(atUnity, surfaces, points->getPoints(), 0, points->size(), unity);
    for (const double gain : {std::pow(10.0, -60.0 / 20.0), std::pow(10.0, -7.3 / 20.0), std::pow(10.0, 9.0 / 20.0)})
    {
        auto regained = atUnity;
        regained[0].gain = gain;
        ArrivalBlock block;
        computeBlockArrivals(regained, surfaces, points->getPoints(), 0, points->size(), block);
        ASSERT_EQ(block.points(), unity.points());
        std::size_t arrivals = 0;
        for (std::size_t p = 0; p < block.points(); ++p)
        {
            const auto a = unity.view(p);
            const auto b = block.view(p);
            ASSERT_EQ(a.count, b.count);
            arrivals += a.count;
            for (std::size_t band = 0; band < BandCount; ++band)
                for (std::size_t j = 0; j < a.count; ++j)
                {
                    ASSERT_EQ(b.delay[band * b.stride + j], a.delay[band * a.stride + j]) << gain << " point " << p;
                    ASSERT_EQ(b.phase[band * b.stride + j], a.phase[band * a.stride + j]) << gain << " point " << p;
                    ASSERT_EQ(b.level[band * b.stride + j], a.level[band * a.stride + j] * gain) << gain << " point " << p;
                }
        }
        EXPECT_GT(arrivals, 0u);
    }
}

TEST(ArrivalBlock, GrowingKeepsTheArrivalsAlreadyThere)
{
    ArrivalBlock block;
    block.reset(3);
    block.reserve(1);
    for (std::size_t p = 0; p < 3; ++p)
    {
        const std::size_t j = block.add(p);
        for (std::size_t b = 0; b < BandCount; ++b)
            block.level(p)[b * block.capacity() + j] = 100.0 * static_cast<double>(p) + static_cast<double>(b);
    }
    block.reserve(5);
    EXPECT_GE(block.capacity(), 6u);
    for (std::size_t p = 0; p < 3; ++p)
    {
        ASSERT_EQ(block.count(p), 1u);
        const auto view = block.view(p);
        for (std::size_t b = 0; b < BandCount; ++b)
            EXPECT_EQ(view.level[b * view.stride], 100.0 * static_cast<double>(p) + static_cast<double>(b));
    }
    // A new block forgets the arrivals but keeps the room.
    const std::size_t room = block.capacity();
    block.reset(2);
    EXPECT_EQ(block.count(0), 0u);
    EXPECT_EQ(block.capacity(), room);
}

} // namespace
} // namespace quanvel::acoustics
