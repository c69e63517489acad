/*
 * Tests cover CepstralBasis arithmetic on band spectra and the helpers that derive a minimum-phase
 * response on the fixed band grid. math combines a receiver with another spectrum: Cascade
 * multiplies linear levels, adds dB levels and adds delays, while Remove divides, subtracts and
 * subtracts. The other spectrum is taken in the receiver's units. A receiver in phase form throws,
 * and mismatched band counts or unknown operations leave the receiver as it was.
 * groupDelayFromLevel is checked against a first-order low-pass, phaseFromGroupDelay against the
 * phase weight tables, and weightedCosine and sumMaskedBands are checked band by band and on bad
 * input.
 */
#include "acoustics/core/BandSums.h"
#include "acoustics/core/BandTables.h"
#include "acoustics/core/CepstralBasis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace quanvel::acoustics;

namespace
{
// Builds a spectrum with the same level in every band and adds the given delay to every band's
// phase values, which these tests treat as delays in seconds.
BandSpectrum spectrumOf(int levelUnit, double level, double delay)
{
    BandSpectrum s(levelUnit, level);
    s.getPhase() += delay;
    return s;
}
} // namespace

TEST(CepstralBasisMath, CascadeMultipliesAmplitudesAndAddsDelays)
{
    // Every band is equal, so any band will do: 2.0 × 0.5 = 1.0 in amplitude, and 1 ms + 2 ms = 3
    // ms of delay.
    BandSpectrum r = spectrumOf(LevelUnit::Amplitude, 2.0, 1e-3);
    const BandSpectrum o = spectrumOf(LevelUnit::Amplitude, 0.5, 2e-3);
    CepstralBasis::math(r, CepstralBasis::Cascade, o);
    EXPECT_DOUBLE_EQ(r.getLevel()[5], 1.0);
    EXPECT_DOUBLE_EQ(r.getPhase()[5], 3e-3);
    EXPECT_EQ(r.getLevelUnit(), LevelUnit::Amplitude);
}

TEST(CepstralBasisMath, CascadeAddsDbLevels)
{
    BandSpectrum r = spectrumOf(LevelUnit::Db, -3.0, 0.0);
    // In dB the levels add: −3 + 5 = 2; the delays add to 0 + 1 ms.
    CepstralBasis::math(r, CepstralBasis::Cascade, spectrumOf(LevelUnit::Db, 5.0, 1e-3));
    EXPECT_DOUBLE_EQ(r.getLevel()[0], 2.0);
    EXPECT_DOUBLE_EQ(r.getPhase()[0], 1e-3);
}

TEST(CepstralBasisMath, RemoveDividesAndGivesZeroForZeros)
{
    BandSpectrum r = spectrumOf(LevelUnit::Power, 8.0, 3e-3);
    r.getLevel()[1] = 0.0;
    BandSpectrum o = spectrumOf(LevelUnit::Power, 2.0, 1e-3);
    o.getLevel()[2] = 0.0;
    // Power 8 / 2 = 4 in band 0. A zero numerator in band 1 and a zero divisor in band 2 both give
    // 0, not an infinity or NaN. The delay is 3 ms − 1 ms = 2 ms.
    CepstralBasis::math(r, CepstralBasis::Remove, o);
    EXPECT_DOUBLE_EQ(r.getLevel()[0], 4.0);
    EXPECT_EQ(r.getLevel()[1], 0.0);
    EXPECT_EQ(r.getLevel()[2], 0.0);
    EXPECT_DOUBLE_EQ(r.getPhase()[0], 2e-3);

    BandSpectrum db = spectrumOf(LevelUnit::Db, 6.0, 0.0);
    // In dB, Remove subtracts: 6 − 1 = 5, and the delay becomes 0 − 1 ms = −1 ms.
    CepstralBasis::math(db, CepstralBasis::Remove, spectrumOf(LevelUnit::Db, 1.0, 1e-3));
    EXPECT_DOUBLE_EQ(db.getLevel()[9], 5.0);
    EXPECT_DOUBLE_EQ(db.getPhase()[9], -1e-3);
}

TEST(CepstralBasisMath, OtherIsTakenInTheReceiversUnits)
{
    BandSpectrum r = spectrumOf(LevelUnit::Amplitude, 3.0, 0.0);
    BandSpectrum o = spectrumOf(LevelUnit::Db, 20.0, 1e-3); // amplitude 10
    // Only the phase unit changes here, so o now holds 20 dB levels with phases. math accepts this
    // for the other spectrum, converts it to amplitude 10 with a 1 ms delay, and gives 3 × 10 =
    // 30, all without touching o itself.
    o.convert(LevelUnit::Db, PhaseUnit::Phase);
    CepstralBasis::math(r, CepstralBasis::Cascade, o);
    EXPECT_NEAR(r.getLevel()[4], 30.0, 1e-9);
    EXPECT_NEAR(r.getPhase()[4], 1e-3, 1e-15);
    EXPECT_EQ(o.getLevelUnit(), LevelUnit::Db); // the argument itself is untouched
}

TEST(CepstralBasisMath, ReceiverInPhaseFormIsRefusedUnchanged)
{
    BandSpectrum r = spectrumOf(LevelUnit::Amplitude, 2.0, 1e-3);
    // Converting the receiver to phase form is what makes math refuse it. The expected exception
    // carries the exact message, and r is left exactly as it was.
    r.convert(LevelUnit::Amplitude, PhaseUnit::Phase);
    const BandSpectrum before = r;
    try
    {
        CepstralBasis::math(r, CepstralBasis::Cascade, spectrumOf(LevelUnit::Amplitude, 2.0, 0.0));
        FAIL() << "expected std::invalid_argument";
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ(e.what(), "Invalid arguments CepstralBasis::math");
    }
    EXPECT_EQ(r.getLevel(), before.getLevel());
    EXPECT_EQ(r.getPhase(), before.getPhase());
}

TEST(CepstralBasisMath, MismatchedCountsAndUnknownOperationsDoNothing)
{
    // This spectrum has zero bands, so its count differs from r's. The operations 2 and −1 below
    // are neither Cascade nor Remove.
    const BandSpectrum empty(ValueArray(), ValueArray(), LevelUnit::Amplitude, PhaseUnit::Delay);
    BandSpectrum r = spectrumOf(LevelUnit::Amplitude, 2.0, 1e-3);
    const BandSpectrum before = r;
    CepstralBasis::math(r, CepstralBasis::Cascade, empty);
    CepstralBasis::math(r, 2, spectrumOf(LevelUnit::Amplitude, 2.0, 1e-3));
    CepstralBasis::math(r, -1, spectrumOf(LevelUnit::Amplitude, 2.0, 1e-3));
    EXPECT_EQ(r.getLevel(), before.getLevel());
    EXPECT_EQ(r.getPhase(), before.getPhase());
}

TEST(GroupDelayFromLevel, EqualLevelsImplyNoDelay)
{
    for (int unit : {LevelUnit::Amplitude, LevelUnit::Power, LevelUnit::Db})
    {
        // A flat level in any unit implies zero delay in all BandCount bands. An empty spectrum
        // gives an empty result.
        const ValueArray d = CepstralBasis::groupDelayFromLevel(BandSpectrum(unit, 0.3));
        ASSERT_EQ(d.getCount(), BandCount);
        for (double v : d)
            EXPECT_NEAR(v, 0.0, 1e-15) << unit;
    }
    EXPECT_TRUE(
        CepstralBasis::groupDelayFromLevel(BandSpectrum(ValueArray(), ValueArray(), 0, 0)).isEmpty());
}

TEST(GroupDelayFromLevel, FirstOrderLowPassGivesItsMinimumPhaseDelay)
{
    // |H|^2 = 1 / (1 + (f / fc)^2) has the group delay 1 / (2 pi fc (1 + (f / fc)^2)).
    // Sampled at the exact band centres 10^(k/10), where the grid places the levels.
    const double fc = 1000.0;
    // Band i lies at 10^((15 + i) / 10) Hz, so band 0 is about 31.6 Hz and band 15 is exactly 1
    // kHz, the corner fc.
    ValueArray f(BandCount);
    for (std::size_t i = 0; i < BandCount; ++i)
        f[i] = std::pow(10.0, (15.0 + i) / 10.0);
    BandSpectrum s(LevelUnit::Power, 1.0);
    for (std::size_t i = 0; i < BandCount; ++i)
        s.getLevel()[i] = 1.0 / (1.0 + f[i] * f[i] / (fc * fc));

    const ValueArray d = CepstralBasis::groupDelayFromLevel(s);
    ASSERT_EQ(d.getCount(), BandCount);
    // The grid ends at 16 kHz while the low-pass keeps falling, which costs a few
    // microseconds; up to 1 kHz the delay is within 10 us of the exact one.
    for (std::size_t i = 0; i <= 15; ++i)
    {
        // At band 15 this is 1 / (2π · 1000 · 2), about 79.6 µs.
        const double expected = 1.0 / (2.0 * M_PI * fc * (1.0 + f[i] * f[i] / (fc * fc)));
        EXPECT_NEAR(d[i], expected, 1e-5) << f[i];
    }
    // The same response in dB or as amplitudes implies the same delay.
    const ValueArray fromDb = CepstralBasis::groupDelayFromLevel(s.converted(LevelUnit::Db));
    const ValueArray fromAmplitude = CepstralBasis::groupDelayFromLevel(s.converted(LevelUnit::Amplitude));
    for (std::size_t i = 0; i < BandCount; ++i)
    {
        EXPECT_NEAR(fromDb[i], d[i], 1e-12);
        EXPECT_NEAR(fromAmplitude[i], d[i], 1e-12);
    }
}

TEST(GroupDelayFromLevel, ZeroLevelCountsAsVeryLowRatherThanZeroDb)
{
    BandSpectrum withZero(LevelUnit::Amplitude, 1.0);
    withZero.getLevel()[10] = 0.0;
    // Band 10 becomes an amplitude of zero. The check is on band 9, where a notch treated as 0 dB
    // would imply no delay change.
    const ValueArray d = CepstralBasis::groupDelayFromLevel(withZero);
    // A notch of about -313 dB implies a large delay change next to it, unlike a
    // level of 1 (0 dB), which would imply none.
    EXPECT_GT(std::abs(d[9]), 1e-3);
}

TEST(PhaseFromGroupDelay, EqualDelaysGiveZeroPhase)
{
    // Equal delays give zero phase in every band. So do a 27-band input and the argument 1, each
    // giving zeros of the input's length, while an empty input gives an empty result.
    const ValueArray p = CepstralBasis::phaseFromGroupDelay(ValueArray(28, 0.0123), 3);
    EXPECT_EQ(p, ValueArray(28, 0.0));
    EXPECT_EQ(CepstralBasis::phaseFromGroupDelay(ValueArray(27, 0.01), 3), ValueArray(27, 0.0));
    EXPECT_EQ(CepstralBasis::phaseFromGroupDelay(ValueArray(28, 0.01), 1), ValueArray(28, 0.0));
    EXPECT_TRUE(CepstralBasis::phaseFromGroupDelay(ValueArray(), 3).isEmpty());
}

TEST(PhaseFromGroupDelay, FollowsThePhaseWeightSums)
{
    const ValueArray& c = getPhaseWeights(3);
    const ValueArray& s = getPhaseWeightSteps(3);
    ValueArray d(28);
    for (std::size_t i = 0; i < 28; ++i)
        d[i] = 1e-3 * std::sin(0.7 * i) + 2e-4 * i;

    const ValueArray p = CepstralBasis::phaseFromGroupDelay(d, 3);
    for (std::size_t i = 0; i < 28; ++i)
    {
        // Expected phase: p[i] = 1000 × (d[i]·c[i] + Σ over j < i of d[j]·s[j]), with d in
        // seconds.
        double expected = d[i] * c[i];
        for (std::size_t j = 0; j < i; ++j)
            expected += d[j] * s[j];
        EXPECT_NEAR(p[i], 1000.0 * expected, 1e-9) << i;
    }

    // A delay step of 1 ms from band 5 on gives c[5] radians from there on.
    ValueArray step(28, 0.0);
    // A 1 ms step from band 5 on: q[4] is 0 because every earlier delay is zero, and q[5] = 1000 ×
    // 1e-3 × c[5] = c[5]. By the formula above, q[27] equalling c[5] means c[27] plus s[5] through
    // s[26] sums to c[5].
    for (std::size_t i = 5; i < 28; ++i)
        step[i] = 1e-3;
    const ValueArray q = CepstralBasis::phaseFromGroupDelay(step, 3);
    EXPECT_EQ(q[4], 0.0);
    EXPECT_NEAR(q[5], c[5], 1e-12);
    EXPECT_NEAR(q[27], c[5], 1e-12);
}

TEST(WeightedCosine, CosineOfTheDifferenceTimesTheCrossTermWeight)
{
    ValueArray a(28, 0.0), b(28, 0.0);
    // a holds differences in cycles and b holds phase terms in radians. Band 0 gives cos(π) = −1,
    // and band 1 gives cos(4π) shifted by π, also −1. Band 2 is expected to be exactly 0, band 3
    // gives cos(−2.5π) = 0, and band 4, with no difference, gives exactly 1.
    a[0] = 0.5;   // half a cycle apart: cos(pi) = -1
    a[1] = 2.0;   // whole cycles: cos 0 = 1
    b[1] = M_PI;  // and a phase term of pi
    a[2] = 6.0;   // too far apart to interfere
    a[3] = -1.25; // quarter cycle: cos = 0
    const ValueArray w = weightedCosine(a, b, 3);
    ASSERT_EQ(w.getCount(), 28u);
    EXPECT_NEAR(w[0], -crossTermWeight(0.5, 3), 1e-12);
    EXPECT_NEAR(w[1], -crossTermWeight(2.0, 3), 1e-12);
    EXPECT_EQ(w[2], 0.0);
    EXPECT_NEAR(w[3], 0.0, 1e-12);
    EXPECT_EQ(w[4], 1.0);
}

TEST(WeightedCosine, MismatchedInputGivesZeros)
{
    // Inputs of mismatched length, or an empty one, give 28 zeros. The argument 1 gives an empty
    // result.
    EXPECT_EQ(weightedCosine(ValueArray(27, 0.0), ValueArray(28, 0.0), 3), ValueArray(28, 0.0));
    EXPECT_EQ(weightedCosine(ValueArray(28, 0.0), ValueArray(), 3), ValueArray(28, 0.0));
    EXPECT_TRUE(weightedCosine(ValueArray(28, 0.0), ValueArray(28, 0.0), 1).isEmpty());
}

TEST(SumMaskedBands, SumsTheMaskedBandsInTheRequestedUnit)
{
    BandSpectrum s(LevelUnit::Amplitude, 2.0);
    struct Case
    {
        std::uint32_t mask;
        int unit;
        double expected;
    };
    // Every band holds amplitude 2, so power 4. All 28 bands sum to 56 in amplitude or 112 in
    // power. Bits 0, 1 and 3 give 3 × 4 = 12. Of bits 27 to 31, only bit 27 is a band, giving 2.
    // An empty mask gives 0.
    const Case cases[] = {
        {0xFFFFFFFFu, LevelUnit::Amplitude, 56.0},
        {0xFFFFFFFFu, LevelUnit::Power, 112.0},
        {0b1011u, LevelUnit::Power, 12.0},
        {0xF8000000u, LevelUnit::Amplitude, 2.0}, // bits beyond band 27 count no band
        {0u, LevelUnit::Amplitude, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(sumMaskedBands(s, c.unit, FrequencyMask(c.mask)), c.expected) << std::hex << c.mask;

    // Summing in another unit leaves the spectrum in its own unit. An empty spectrum sums to 0.
    EXPECT_EQ(s.getLevelUnit(), LevelUnit::Amplitude);
    const BandSpectrum empty(ValueArray(), ValueArray(), LevelUnit::Power, PhaseUnit::Delay);
    EXPECT_EQ(sumMaskedBands(empty, LevelUnit::Power, FrequencyMask()), 0.0);
}
