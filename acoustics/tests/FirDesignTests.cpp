/*
 * Tests check the transducer FIR design against independent computations. A reference inverse
 * transform turns each designed 513-bin half spectrum back into 1024 samples, so the impulse can
 * be compared with a unit sample or the eight-tap half-sample base filter at the expected place.
 * Further cases check beam and tap gains, the shelf EQ at the top bin, and the flat fallback when
 * the EQ is unusable. Others cover empty or mismatched inputs and the helpers for fractional
 * delay, sample rotation, spectra and the shelf response. PrintTo makes parameterized cases
 * readable in failure output.
 */
#include "acoustics/beams/FirDesign.h"
#include "acoustics/beams/ShelfResponse.h"
#include "acoustics/tests/CapturingLogger.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <complex>

namespace quanvel::acoustics {
namespace {

constexpr double kPi = 3.141592653589793;

// The half-sample base filter, independently of the design code.
const double kHalfBase[8] = {-0.007276, 0.032238, -0.136313, 0.607619,
                             0.607619,  -0.136313, 0.032238, -0.007276};

// Inverse transform of a real filter's half spectrum back to its 1024 samples.
std::vector<double> impulseResponse(const TransducerFilter& f)
{
    const int n = 1024;
    std::vector<double> h(n, 0.0);
    for (int t = 0; t < n; ++t) {
        double sum = 0.0;
        for (int k = 0; k <= 512; ++k) {
            const double a = 2.0 * kPi * k * t / n;
            // This is the real part of bin k times e^(ia), which is all a real signal keeps.
            const double term = f.realParts[k] * std::cos(a) - f.imagParts[k] * std::sin(a);
            // Bins 0 and 512 occur once in a real signal's full spectrum; every other bin also
            // stands for its conjugate mirror, so its term counts twice.
            sum += (k == 0 || k == 512) ? term : 2.0 * term;
        }
        // Dividing by n completes the inverse transform's scaling.
        h[t] = sum / n;
    }
    return h;
}

double magnitude(const TransducerFilter& f, std::size_t k)
{
    return std::hypot(f.realParts[k], f.imagParts[k]);
}

using testing::CapturingLogger;

struct DelayCase
{
    double delaySamples; // the tap's delay in samples at 48 kHz
    double centre;       // where the impulse must land, latency of 3 included
};

void PrintTo(const DelayCase& c, std::ostream* os)
{
    *os << c.delaySamples << " samples";
}

class FirDelayPlacement : public ::testing::TestWithParam<DelayCase>
{
};

TEST_P(FirDelayPlacement, ImpulseLandsOnTheRoundedHalfSample)
{
    const DelayCase c = GetParam();
    // An EQ gain of 0 leaves the shelf flat, so the spectrum holds only the delay; the delay is
    // given in seconds at 48 kHz.
    const auto filters =
        designTransducerFilters(0.0, {c.delaySamples / 48000.0}, {1.0}, 1000.0, 0.1, 0.0);
    ASSERT_EQ(filters.size(), 1u);
    const std::vector<double> h = impulseResponse(filters[0]);

    std::vector<double> expected(1024, 0.0);
    // A whole-sample centre expects a unit impulse there, modulo the frame. A half-sample centre
    // expects the base filter shifted so its tap 3 sits on floor(centre): centre 7.5 places taps
    // on samples 4 to 11, with the two largest at 7 and 8.
    const bool whole = std::floor(c.centre) == c.centre;
    if (whole) {
        expected[static_cast<std::size_t>(c.centre) % 1024] = 1.0;
    } else {
        const int first = static_cast<int>(std::floor(c.centre)) - 3;
        for (int j = 0; j < 8; ++j)
            expected[static_cast<std::size_t>((first + j + 1024) % 1024)] = kHalfBase[j];
    }
    for (int t = 0; t < 1024; ++t)
        ASSERT_NEAR(h[t], expected[t], 1e-6) << "sample " << t;
}

// Each delay is doubled and rounded to whole half samples, then the 3-sample latency is added; for
// example 4.8 samples is 9.6 half samples, which rounds to 10, that is 5 samples, landing on 8,
// and 1030 lands on 1033 modulo 1024, which is 9.
INSTANTIATE_TEST_SUITE_P(
    BothSidesOfWholeSamples, FirDelayPlacement,
    ::testing::Values(DelayCase{0.0, 3.0},      // no delay: the common latency only
                      DelayCase{4.8, 8.0},      // 9.6 half samples round up to 10
                      DelayCase{5.2, 8.0},      // 10.4 round down to 10
                      DelayCase{4.7, 7.5},      // 9.4 -> 9: half-sample base
                      DelayCase{5.3, 8.5},      // 10.6 -> 11
                      DelayCase{0.48, 3.5},     // half-sample base, not rotated
                      DelayCase{1.25, 4.5},     // 2.5 half samples: the half rounds away
                      DelayCase{-0.3, 2.5},     // negative: half a sample earlier
                      DelayCase{-2.0, 1.0},     // two samples earlier
                      DelayCase{1030.0, 9.0})); // beyond the frame: wraps around

TEST(FirDesign, ZeroDelayUnitTapIsAnImpulseAtTheLatency)
{
    const auto filters = designTransducerFilters(0.0, {0.0}, {1.0}, 1000.0, 0.1, 0.0);
    ASSERT_EQ(filters.size(), 1u);
    const TransducerFilter& f = filters[0];
    EXPECT_EQ(f.kind, 3);
    EXPECT_EQ(f.kindName, "FIR");
    ASSERT_EQ(f.frequencies.size(), 513u);
    // The bins are spaced 48000 / 1024 = 46.875 Hz apart, so bin 512 falls on 24 kHz, half the
    // sample rate.
    EXPECT_DOUBLE_EQ(f.frequencies[1], 46.875);
    EXPECT_DOUBLE_EQ(f.frequencies[512], 24000.0);
    for (std::size_t k = 0; k < 513; ++k) {
        const std::complex<double> x{f.realParts[k], f.imagParts[k]};
        // A pure 3-sample delay has spectrum e^(-2πi·3k/1024) at bin k, with magnitude 1
        // everywhere.
        const std::complex<double> want = std::polar(1.0, -2.0 * kPi * 3.0 * k / 1024.0);
        ASSERT_NEAR(std::abs(x - want), 0.0, 1e-12) << "bin " << k;
    }
}

TEST(FirDesign, BeamGainAndTapGainScaleTheSpectrum)
{
    const auto filters = designTransducerFilters(6.0, {0.0, 0.0}, {1.0, 0.5}, 1000.0, 0.1, 0.0);
    ASSERT_EQ(filters.size(), 2u);
    // A beam gain of 6 dB becomes the amplitude 10^(6/20) ≈ 1.9953, and the tap gain of 0.5 then
    // scales it linearly.
    const double a = std::pow(10.0, 6.0 / 20.0);
    EXPECT_NEAR(a, 1.9953, 1e-4);
    for (std::size_t k : {0u, 100u, 512u}) {
        EXPECT_NEAR(magnitude(filters[0], k), a, 1e-12);
        EXPECT_NEAR(magnitude(filters[1], k), 0.5 * a, 1e-12);
    }
}

TEST(FirDesign, EqShelfSetsTheTopBinToMinusTheEqGain)
{
    for (double g : {6.0, -4.0}) {
        const auto filters = designTransducerFilters(0.0, {0.0}, {1.0}, 1000.0, 0.1, g);
        ASSERT_EQ(filters.size(), 1u);
        // At the top bin the shelf reaches 10^(-g/20): about 0.501 for 6 dB and about 1.585 for -4
        // dB.
        EXPECT_NEAR(magnitude(filters[0], 512), std::pow(10.0, -g / 20.0), 1e-9) << g;
        // Low frequencies stay near 0 dB.
        EXPECT_NEAR(20.0 * std::log10(magnitude(filters[0], 0)), 0.0, 0.2) << g;
    }
}

struct NoEqCase
{
    double frequency;
    double shape;
    double gain;
    bool logged;
};

void PrintTo(const NoEqCase& c, std::ostream* os)
{
    *os << "f " << c.frequency << " shape " << c.shape << " gain " << c.gain;
}

class FirWithoutUsableEq : public ::testing::TestWithParam<NoEqCase>
{
};

TEST_P(FirWithoutUsableEq, AppliesNoEqInsteadOfZeroingTheFilter)
{
    const NoEqCase c = GetParam();
    CapturingLogger log;
    const auto filters = designTransducerFilters(0.0, {0.0}, {1.0}, c.frequency, c.shape, c.gain);
    ASSERT_EQ(filters.size(), 1u);
    for (std::size_t k = 0; k < 513; ++k)
        ASSERT_NEAR(magnitude(filters[0], k), 1.0, 1e-12) << "bin " << k;
    // Only a shape outside 0 to 10 is logged; zero-valued EQ data falls back without a message.
    EXPECT_EQ(log.messages.size() > 0, c.logged) << log.messages.joinIntoString("\n");
}

INSTANTIATE_TEST_SUITE_P(
    ZeroesAndOutOfRange, FirWithoutUsableEq,
    ::testing::Values(NoEqCase{0.0, 0.0, 0.0, false},     // EQ data that returned zeros
                      NoEqCase{1000.0, 0.0, 0.0, false},  // gain 0 with shape 0: 0/0
                      NoEqCase{0.0, 0.1, 0.0, false},     // a beam without EQ
                      NoEqCase{0.0, 0.1, 6.0, false},     // frequency 0 would zero bin 0
                      NoEqCase{1000.0, 11.0, 6.0, true},  // shape above 10
                      NoEqCase{1000.0, -1.0, 6.0, true})); // shape below 0

TEST(FirDesign, MismatchedOrEmptyInputsGiveNoFilters)
{
    // Empty inputs, or 3 delays against 4 gains, yield no filters at all.
    EXPECT_TRUE(designTransducerFilters(0.0, {}, {}, 1000.0, 0.1, 0.0).empty());
    EXPECT_TRUE(designTransducerFilters(0.0, {0, 0, 0}, {1, 1, 1, 1}, 1000.0, 0.1, 0.0).empty());
}

TEST(FirDesign, NonFiniteDelayIsTreatedAsNoDelay)
{
    const auto filters = designTransducerFilters(0.0, {std::nan("")}, {1.0}, 1000.0, 0.1, 0.0);
    ASSERT_EQ(filters.size(), 1u);
    const auto h = impulseResponse(filters[0]);
    // A NaN delay acts as zero, so the impulse sits at the 3-sample latency.
    EXPECT_NEAR(h[3], 1.0, 1e-9);
}

TEST(FractionalDelay, HalfSampleBase)
{
    // Eight taps centred at 3.5 must reproduce the base table, which is rounded to six decimals,
    // hence the 5e-7 tolerance.
    const auto h = designFractionalDelay(8, 3.5);
    ASSERT_EQ(h.size(), 8u);
    for (int j = 0; j < 8; ++j)
        EXPECT_NEAR(h[j], kHalfBase[j], 5e-7) << j;
}

TEST(FractionalDelay, PaddedToTheArraySize)
{
    // The third argument pads the taps with zeros up to 16 samples.
    const auto h = designFractionalDelay(8, 3.5, 16u);
    ASSERT_EQ(h.size(), 16u);
    EXPECT_NEAR(h[3], kHalfBase[3], 5e-7);
    EXPECT_EQ(h[8], 0.0);
}

TEST(FractionalDelay, InconsistentArgumentsWriteToStandardError)
{
    ::testing::internal::CaptureStderr();
    // A centre of 5 needs at least 10 taps, so 8 taps fail with an empty result and the exact
    // message on standard error.
    EXPECT_TRUE(designFractionalDelay(8, 5).empty());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "firsize must be >= 2 * delta\n");

    ::testing::internal::CaptureStderr();
    // An array size of 4 is smaller than the 8 taps, so the call fails.
    EXPECT_TRUE(designFractionalDelay(8, 3.5, 4u).empty());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "arraySize must be >= firsize\n");
}

TEST(RotateSamples, NegativeDelaysPositiveAdvances)
{
    const std::vector<double> v{1, 2, 3, 4, 5};
    // A negative count moves samples later, wrapping the tail to the front, and a positive count
    // moves them earlier; -7 equals -2 modulo 5.
    EXPECT_EQ(rotateSamples(v, -2), (std::vector<double>{4, 5, 1, 2, 3}));
    EXPECT_EQ(rotateSamples(v, 2), (std::vector<double>{3, 4, 5, 1, 2}));
    EXPECT_EQ(rotateSamples(v, 0), v);
    EXPECT_EQ(rotateSamples(v, -7), rotateSamples(v, -2));
    EXPECT_TRUE(rotateSamples({}, 3).empty());
}

TEST(ComputeSpectra, MatchesTheDefinitionOfTheTransform)
{
    std::vector<double> x(1024);
    for (int n = 0; n < 1024; ++n)
        x[n] = std::sin(0.37 * n) + 0.25 * std::cos(1.9 * n) + (n % 7 == 0 ? 1.0 : 0.0);
    std::vector<std::vector<std::complex<double>>> full, half;
    // Without the half flag all 1024 bins come back; with it, bins 0 to 512 only.
    computeSpectra({x}, full, false);
    computeSpectra({x}, half, true);
    ASSERT_EQ(full.size(), 1u);
    ASSERT_EQ(full[0].size(), 1024u);
    ASSERT_EQ(half[0].size(), 513u);
    // Bins 700 and 1023 lie above half the rate and exist only in the full spectrum.
    for (int k : {0, 1, 59, 311, 512, 700, 1023}) {
        std::complex<double> want = 0.0;
        for (int n = 0; n < 1024; ++n)
            want += x[n] * std::polar(1.0, -2.0 * kPi * k * n / 1024.0);
        EXPECT_NEAR(std::abs(full[0][k] - want), 0.0, 1e-9) << k;
        if (k <= 512) {
            EXPECT_NEAR(std::abs(half[0][k] - want), 0.0, 1e-9) << k;
        }
    }
}

TEST(ShelfResponse, PublishedPointsOfTheBoostShelf)
{
    const double f[3] = {0.0, 1000.0, 24000.0};
    double m[3] = {};
    // Scaled, a 6 dB shelf with its corner at 1000 Hz gives -0.07 dB at 0 Hz, -3.07 dB at the
    // corner and -6 dB at 24 kHz.
    ASSERT_TRUE(shelfResponse(f, m, 3, 6.0, 1000.0, 0.1, true, 48000.0));
    EXPECT_NEAR(20.0 * std::log10(m[0]), -0.07, 0.005);
    EXPECT_NEAR(20.0 * std::log10(m[1]), -3.07, 0.005);
    EXPECT_NEAR(20.0 * std::log10(m[2]), -6.0, 0.005);

    // Unscaled, the same shelf is 1 at half the sample rate.
    ASSERT_TRUE(shelfResponse(f, m, 3, 6.0, 1000.0, 0.1, false, 48000.0));
    EXPECT_NEAR(m[2], 1.0, 1e-12);
}

TEST(ShelfResponse, RefusesBadArgumentsAndLeavesTheOutput)
{
    const double f[2] = {100.0, 1000.0};
    double m[2] = {7.0, 7.0};
    // Shapes above 10 or below 0, a NaN shape, null frequencies and a zero count are each refused,
    // and the assertions below show the output is left untouched.
    EXPECT_FALSE(shelfResponse(f, m, 2, 6.0, 1000.0, 10.5, true, 48000.0));
    EXPECT_FALSE(shelfResponse(f, m, 2, 6.0, 1000.0, -0.1, true, 48000.0));
    EXPECT_FALSE(shelfResponse(f, m, 2, 6.0, 1000.0, std::nan(""), true, 48000.0));
    EXPECT_FALSE(shelfResponse(nullptr, m, 2, 6.0, 1000.0, 0.1, true, 48000.0));
    EXPECT_FALSE(shelfResponse(f, m, 0, 6.0, 1000.0, 0.1, true, 48000.0));
    EXPECT_EQ(m[0], 7.0);
    EXPECT_EQ(m[1], 7.0);
}

TEST(ShelfResponse, NoShelfForZeroGainOrZeroCorner)
{
    const double f[3] = {0.0, 1000.0, 24000.0};
    // Zero gain or a zero corner frequency is accepted as no shelf, so every frequency gets
    // magnitude 1.
    for (auto [g, f0, s] : {std::tuple{0.0, 1000.0, 0.0}, std::tuple{6.0, 0.0, 0.1},
                            std::tuple{0.0, 0.0, 0.0}}) {
        double m[3] = {};
        ASSERT_TRUE(shelfResponse(f, m, 3, g, f0, s, true, 48000.0));
        for (double v : m)
            EXPECT_EQ(v, 1.0) << g << " " << f0 << " " << s;
    }
}

} // namespace
} // namespace quanvel::acoustics
