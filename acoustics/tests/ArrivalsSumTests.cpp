/*
 * Pins ArrivalsSumCrossPower::sum on hand-made arrivals whose power can be worked out by hand: one
 * arrival, two in phase, two half a period apart, and inputs with nothing usable. Each result is a
 * power spectrum of 28 bands.
 */
#include "acoustics/engine/ArrivalsSum.h"

#include "acoustics/core/UnitConversions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quanvel::acoustics {
namespace {

// A direct sound of equal level and delay in every band.
Arrival flat(double amplitude, double delaySeconds)
{
    BandSpectrum s(LevelUnit::Amplitude, amplitude);
    s.getPhase() += delaySeconds;
    return Arrival({}, {}, std::move(s));
}

TEST(ArrivalsSumCrossPower, OneArrivalGivesItsPower)
{
    // Amplitude 0.5 squared gives power 0.25 in every band. With a single arrival the delay plays
    // no part.
    const BandSpectrum p = ArrivalsSumCrossPower().sum({flat(0.5, 0.002)});
    EXPECT_EQ(p.getLevelUnit(), LevelUnit::Power);
    ASSERT_EQ(p.getLevel().getCount(), 28u);
    for (double v : p.getLevel())
        EXPECT_NEAR(v, 0.25, 1e-12);
}

TEST(ArrivalsSumCrossPower, CoincidentArrivalsAddInPressure)
{
    // Equal delays add as pressures: (0.5 + 0.5) squared is 1.0, not the 0.5 that adding powers
    // would give.
    const BandSpectrum p = ArrivalsSumCrossPower().sum({flat(0.5, 0.001), flat(0.5, 0.001)});
    for (double v : p.getLevel())
        EXPECT_NEAR(v, 1.0, 1e-9);
}

TEST(ArrivalsSumCrossPower, HalfAPeriodApartTheyNearlyCancel)
{
    const double f = 1000.0; // band 15
    // At band 27 (16 kHz) the 0.5 ms gap is 8 periods, beyond the 5.5 past which crossTermWeight
    // is listed as zero, so only the two unit powers remain.
    const BandSpectrum p =
        ArrivalsSumCrossPower().sum({flat(1.0, 0.0), flat(1.0, 0.5 / f)});
    // cos(pi) weighted by 0.955060 at half a cycle.
    EXPECT_NEAR(p.getLevel()[15], 2.0 - 2.0 * 0.955060, 1e-4);
    // Far above, many periods apart: the powers simply add.
    EXPECT_NEAR(p.getLevel()[27], 2.0, 1e-9);
}

TEST(ArrivalsSumCrossPower, NothingToSumGivesZeros)
{
    Arrival empty({}, {}, BandSpectrum(ValueArray(), ValueArray(), LevelUnit::Amplitude, PhaseUnit::Delay));
    // Both the empty list and a list holding a band-less arrival next to a normal one must give 28
    // exact zeros.
    for (const auto& list : {std::vector<Arrival>{}, std::vector<Arrival>{empty, flat(1.0, 0.0)}}) {
        const BandSpectrum p = ArrivalsSumCrossPower().sum(list);
        ASSERT_EQ(p.getLevel().getCount(), 28u);
        for (double v : p.getLevel())
            EXPECT_EQ(v, 0.0);
    }
}

} // namespace
} // namespace quanvel::acoustics
