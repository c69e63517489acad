/*
 * Checks Polar, a grid of per-band levels and delays over directions. The tests cover how the
 * resolution fixes the grid size and the accepted resolutions and band counts. They check how
 * lookup turns a direction into a bilinear blend of grid points, wrapping the azimuth. They check
 * how levels become amplitudes against band array 2 and when setGrids leaves no table. The last
 * tests cover the defaults and whether concurrent lookups agree. codedPolar writes the indices of
 * each grid point into its values, so a looked-up delay tells which points were read and in what
 * shares.
 */
#include "acoustics/packages/Polar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace quanvel::acoustics;
using quanvel::math::Vec3;

namespace {
// Radians per degree, π/180.
constexpr double degree = 0.017453292519943295;
// The band count the constructor accepts; 27 is refused below.
constexpr unsigned bands = 28;

/// A Polar whose grid encodes its own coordinates: at point (i, j) every band has
/// the amplitude i * 100 + j + 1 and the delay i * 100 + j.
Polar codedPolar(double resolutionDegrees)
{
    Polar polar(resolutionDegrees * degree, bands);
    // With the reference at 20·log10(1/2e-5) dB, a grid value of -20·log10(v) becomes the
    // amplitude 2e-5 · (1/2e-5) · v = v, so amplitudes equal the coded numbers.
    polar.setBandArray(2, ValueArray(bands, 20 * std::log10(1 / 2e-5))); // reference amplitude 1
    // The grid holds azimuth points × polar points × bands values, filled azimuth first, then
    // polar row, then band.
    const uint32_t count = polarGridValueCount(polar.getResolution(), bands);
    ValueArray levels(count), delays(count);
    size_t at = 0;
    for (uint32_t i = 0; i < polar.getAzimuthPoints(); ++i)
        for (uint32_t j = 0; j < polar.getPolarPoints(); ++j)
            for (unsigned k = 0; k < bands; ++k, ++at)
            {
                levels[at] = -20 * std::log10(i * 100.0 + j + 1);
                delays[at] = i * 100.0 + j;
            }
    polar.setGrids(std::move(levels), std::move(delays));
    return polar;
}

double delayAt(const Polar& polar, const Vec3& direction)
{
    const auto s = polar.lookup(direction);
    EXPECT_EQ(s.getPhase().getCount(), bands);
    // Band 0's delay, or -1 when the lookup gave an empty spectrum.
    return s.getPhase().getCount() ? s.getPhase()[0] : -1.0;
}
} // namespace

// At 5, 1 and 90 degrees the counts are 360/r azimuth points and 180/r + 1 polar points. At 3 and
// 6 degrees each count is one lower: for example 3 degrees gives 119 and 60, not 120 and 61.
TEST(Polar, GridSizesFollowTheRoundTripThroughRadians)
{
    struct Case { double degrees; uint32_t azimuth, polar; };
    for (const auto& c : {Case{5, 72, 37}, Case{3, 119, 60}, Case{1, 360, 181}, Case{6, 59, 30}, Case{90, 4, 3}})
    {
        Polar p(c.degrees * degree, bands);
        EXPECT_EQ(p.getAzimuthPoints(), c.azimuth) << c.degrees;
        EXPECT_EQ(p.getPolarPoints(), c.polar) << c.degrees;
        EXPECT_EQ(polarGridValueCount(c.degrees * degree, bands), c.azimuth * c.polar * bands) << c.degrees;
    }
    // A zero or negative resolution gives no grid values.
    EXPECT_EQ(polarGridValueCount(0.0, bands), 0u);
    EXPECT_EQ(polarGridValueCount(-1.0, bands), 0u);
    EXPECT_EQ(polarGridValueCount(1e-12, bands), 0u); // would not fit 32 bits
}

TEST(Polar, ConstructorRefusesResolutionsAndBandCountsOutOfRange)
{
    // The accepted resolutions run from 0.1 to 90 degrees inclusive. NaN, zero, negative values
    // and values just outside this range throw invalid_argument.
    EXPECT_NO_THROW(Polar(0.1 * degree, bands));
    EXPECT_NO_THROW(Polar(90 * degree, bands));
    for (double resolution : {0.09 * degree, 91 * degree, 0.0, -5 * degree, std::nan("")})
        EXPECT_THROW(Polar(resolution, bands), std::invalid_argument) << resolution;
    try
    {
        Polar(5 * degree, 27);
        FAIL();
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ(e.what(), "Invalid arguments Polar::ctor");
    }
}

// In the coded 5-degree grid the delay is column · 100 + row. The row is the polar angle from +x
// divided by 5, and the column is the azimuth from +y toward +z divided by 5. For example, +z lies
// at polar 90 and azimuth 90, giving column 18 and row 18, so 1818.
TEST(Polar, LookupFindsTheGridPointsOfTheAxesAndCorners)
{
    const Polar p = codedPolar(5);
    struct Case { Vec3 direction; double delay; };
    const Case cases[] = {
        {{1, 0, 0}, 0},              // polar 0, azimuth 0
        {{0, 1, 0}, 18},             // polar 90, azimuth 0
        {{0, 0, 1}, 18 * 100 + 18},  // polar 90, azimuth 90
        {{0, 0, -1}, 54 * 100 + 18}, // azimuth 270
        {{-1, 0, 0}, 36},            // polar 180: the last row
        {{0, 0, 0}, 18},             // treated as polar 90, azimuth 0
        {{0, 1, -1e-300}, 18},       // azimuth computed as 360: column 0
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(delayAt(p, c.direction), c.delay) << c.direction.x << " " << c.direction.y << " " << c.direction.z;
    // The level of grid point (0, 0) is exactly its amplitude.
    EXPECT_NEAR(p.lookup({1, 0, 0}).getLevel()[5], 1.0, 1e-12);
}

TEST(Polar, LookupWrapsTheAzimuthAndInterpolatesBilinearly)
{
    const Polar p = codedPolar(5);
    const double a = 357.5 * degree;
    // Halfway between column 71 (355 degrees) and column 0, on the 90-degree row.
    EXPECT_NEAR(delayAt(p, {0, std::cos(a), std::sin(a)}), (71 * 100 + 18 + 18) / 2.0, 1e-6);
    // Halfway between polar rows 0 and 1 at azimuth 0.
    const double t = 2.5 * degree;
    // Rows 0 and 1 hold delays 0 and 1, so the blend gives 0.5.
    EXPECT_NEAR(delayAt(p, {std::cos(t), std::sin(t), 0}), 0.5, 1e-6);
    // Amplitudes 1 and 2 blend to 1.5, so interpolation works on amplitudes, not decibels.
    EXPECT_NEAR(p.lookup({std::cos(t), std::sin(t), 0}).getLevel()[0], 1.5, 1e-6);
}

TEST(Polar, LevelsAreAmplitudesAgainstBandArrayTwo)
{
    Polar p(90 * degree, bands);
    p.setBandArray(2, ValueArray(bands, 94.0));
    const uint32_t count = polarGridValueCount(p.getResolution(), bands);
    p.setGrids(ValueArray(count, 6.0), ValueArray(count, 0.0));
    ASSERT_TRUE(p.hasTable());
    // A 94 dB reference and a grid value of 6 give an amplitude of 2e-5 · 10^(88/20).
    EXPECT_NEAR(p.lookup({1, 0, 0}).getLevel()[0], 2e-5 * std::pow(10.0, 88.0 / 20), 1e-12);
}

TEST(Polar, GridsOfTheWrongLengthLeaveNoTableAndLookupRefuses)
{
    Polar p(90 * degree, bands);
    const uint32_t count = polarGridValueCount(p.getResolution(), bands);
    // The first call has both grids one short; the second has delays one too long. Neither call
    // builds a table.
    p.setGrids(ValueArray(count - 1), ValueArray(count - 1));
    p.setGrids(ValueArray(count), ValueArray(count + 1));
    EXPECT_FALSE(p.hasTable());
    EXPECT_THROW(p.lookup({1, 0, 0}), std::out_of_range);
}

TEST(Polar, LevelsThatOverflowAsAmplitudesBuildNoTable)
{
    // Finite decibels either way: one grid value of -7000 dB (the last, so that the
    // rest of the table is built first), or a reference of 7000 dB.
    struct Case { const char* what; double reference, lastAttenuation; };
    // 94 dB plus 7000 dB, or a 7000 dB reference over grid values of 0, gives 2e-5 · 10^(7094/20)
    // or 2e-5 · 10^(7000/20), beyond the range of a double.
    for (const auto& c : {Case{"one gain of 7000 dB", 94.0, -7000.0}, Case{"reference of 7000 dB", 7000.0, 7000.0}})
    {
        Polar p(90 * degree, bands);
        p.setBandArray(2, ValueArray(bands, c.reference));
        const uint32_t count = polarGridValueCount(p.getResolution(), bands);
        ValueArray levels(count, 0.0);
        levels[count - 1] = c.lastAttenuation;
        p.setGrids(std::move(levels), ValueArray(count, 0.0));
        EXPECT_FALSE(p.hasTable()) << c.what;
    }
}

TEST(Polar, NewPolarHasItsDefaults)
{
    Polar p(10 * degree, bands);
    EXPECT_EQ(p.getId(), 0);
    EXPECT_EQ(p.getBandMask().getBits(), 0xffffffffu);
    // At a resolution of 10 degrees the inverse step is 1/10.
    EXPECT_DOUBLE_EQ(p.getInverseStep(), 0.1);
    EXPECT_EQ(p.getBandArray(2)[0], 1.0);
    // Band arrays start at 1.0 for array 2 and at 0 for array 4, and each holds one value per
    // band.
    EXPECT_EQ(p.getBandArray(4)[27], 0.0);
    EXPECT_EQ(p.getBandArray(8).getCount(), bands);
}

TEST(Polar, ConcurrentLookupsAgree)
{
    const Polar p = codedPolar(5);
    const Vec3 direction{0.2, -0.7, 0.4};
    const BandSpectrum expected = p.lookup(direction);
    // Four threads each make 200 lookups in one const Polar and compare the levels exactly with a
    // single-threaded result.
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
                mismatches[size_t(t)] += p.lookup(direction).getLevel() != expected.getLevel();
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}
