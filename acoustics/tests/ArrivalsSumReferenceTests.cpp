/*
 * Checks that ArrivalsSumCrossPower::sum agrees band by band with the plain
 * reference::crossPowerSum on seeded random arrivals, including masked arrivals and arrivals
 * without bands. randomArrivals builds the inputs and expectSameSums compares the two results.
 * Each test only picks a seed and shapes the list.
 */
#include "acoustics/engine/ArrivalsSum.h"

#include "acoustics/tests/ReferenceCrossPower.h"

#include <gtest/gtest.h>

#include <random>

namespace quanvel::acoustics {
namespace {

// Arrivals as an array produces them: levels falling with distance, delays of
// a few to tens of milliseconds (so that high bands are many periods apart
// and low bands interfere), uneven level responses (so that each arrival also
// carries a phase term).
std::vector<Arrival> randomArrivals(std::mt19937& random, std::size_t count)
{
    // Each arrival draws one base amplitude, and each band is then scaled by its own ripple, so an
    // arrival's band levels differ by up to a factor of 1.3/0.7.
    std::uniform_real_distribution<double> level(0.01, 2.0);
    std::uniform_real_distribution<double> delay(0.005, 0.040);
    std::uniform_real_distribution<double> ripple(0.7, 1.3);
    std::vector<Arrival> arrivals;
    for (std::size_t i = 0; i < count; ++i)
    {
        BandSpectrum s(LevelUnit::Amplitude, level(random));
        for (double& v : s.getLevel())
            v *= ripple(random);
        // One delay is added to every band's phase. The level-only constructor starts the phase at
        // zero, held as delay, so the phase ends up between 5 and 40 ms.
        s.getPhase() += delay(random);
        // Positions are left at their defaults, because the comparison looks only at the returned
        // spectra.
        arrivals.emplace_back(math::Vec3(), math::Vec3(), std::move(s));
    }
    return arrivals;
}

void expectSameSums(const std::vector<Arrival>& arrivals)
{
    const BandSpectrum fast = ArrivalsSumCrossPower().sum(arrivals);
    const BandSpectrum plain = reference::crossPowerSum(arrivals);
    ASSERT_EQ(fast.getLevel().getCount(), plain.getLevel().getCount());
    // The tolerance is relative to the largest reference band. A peak of 4.0, for example, allows
    // 4e-11 in every band, so quiet bands are not held to their own tiny scale. The 1e-300 floor
    // makes an all-zero reference demand zeros to within about 1e-311.
    double scale = 0.0;
    for (double v : plain.getLevel())
        scale = std::max(scale, std::fabs(v));
    for (std::size_t b = 0; b < plain.getLevel().getCount(); ++b)
        EXPECT_NEAR(fast.getLevel()[b], plain.getLevel()[b], 1e-11 * std::max(scale, 1e-300)) << "band " << b;
}

TEST(ArrivalsSumCrossPower, MatchesThePlainFormulaOnArrayLikeArrivals)
{
    // Fixed seeds keep the random arrivals the same on every run, so a failure repeats.
    std::mt19937 random(7);
    // The counts cover a single arrival with no cross terms, the smallest pairs and triples, and
    // larger lists.
    for (std::size_t count : {1u, 2u, 3u, 17u, 72u})
        expectSameSums(randomArrivals(random, count));
}

TEST(ArrivalsSumCrossPower, MatchesThePlainFormulaWithPartlyOverlappingMasks)
{
    std::mt19937 random(11);
    auto arrivals = randomArrivals(random, 12);
    std::vector<Arrival> masked;
    // The four masks repeat in turn, so among the 12 arrivals each mask, mask 0 included, appears
    // three times.
    const std::uint32_t masks[] = {0x0000FFFFu, 0xFFFF0000u, 0x000000F0u, 0u};
    for (std::size_t i = 0; i < arrivals.size(); ++i)
    {
        BandSpectrum s = arrivals[i].getSpectrum();
        s.setMask(FrequencyMask(masks[i % 4]));
        masked.emplace_back(math::Vec3(), math::Vec3(), std::move(s));
    }
    expectSameSums(masked);
}

TEST(ArrivalsSumCrossPower, EmptyArrivalsAmongOthersAddNothing)
{
    std::mt19937 random(3);
    auto arrivals = randomArrivals(random, 5);
    // The band-less arrival sits in the middle of the list, so normal arrivals come both before
    // and after it.
    arrivals.insert(arrivals.begin() + 2,
                    Arrival({}, {}, BandSpectrum(ValueArray(), ValueArray(), LevelUnit::Amplitude, PhaseUnit::Delay)));
    expectSameSums(arrivals);
}

} // namespace
} // namespace quanvel::acoustics
