/*
 * Tests for SplColorScale's mapping from a level to a colour. They cover the hue ramp across the
 * set range, the blends beyond either end, how a reversed or empty range is handled, the two
 * easing helpers, the colour function that follows the scale, and a level that is NaN. Each test
 * builds its own scale and checks colours either as channel fractions within one 8-bit step or as
 * exact packed RGB.
 */
#include "src/views/Adapters/SplColorScale.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace quanvel;

namespace {

// One row of the table: a level and the expected red, green and blue as fractions from 0 to 1.
struct ScaleCase
{
    double level;
    double red, green, blue; // fractions
};

TEST(SplColorScale, LevelsMapToTheHueRampAndTheEndBlends)
{
    SplColorScale scale;
    // With the range 80..110, the ends are blue and red, the midpoint 95 is green, and 87.5 and
    // 102.5 are cyan and yellow. Below the range, 77 gives (15, 0, 167.5)/255 and 74 gives (30, 0,
    // 80)/255; -500 gives the same as 74, so the blend stops 6 dB down. Above the range, 113 gives
    // (255, 125, 125) and 116 equals 1e9.
    scale.setRange(80, 110);
    const ScaleCase cases[] = {
        {80, 0, 0, 1},       {95, 0, 1, 0},          {110, 1, 0, 0},
        {87.5, 0, 1, 1},     {102.5, 1, 1, 0},       {77, 15 / 255., 0, 167.5 / 255.},
        {74, 30 / 255., 0, 80 / 255.}, {-500, 30 / 255., 0, 80 / 255.},
        {113, 1, 125 / 255., 125 / 255.}, {116, 1, 250 / 255., 250 / 255.}, {1e9, 1, 250 / 255., 250 / 255.},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.level);
        const QColor colour = scale.colorAt(c.level);
        // 8-bit channels: within one step.
        EXPECT_NEAR(colour.redF(), c.red, 1.01 / 255);
        EXPECT_NEAR(colour.greenF(), c.green, 1.01 / 255);
        EXPECT_NEAR(colour.blueF(), c.blue, 1.01 / 255);
        // Every case is fully opaque.
        EXPECT_EQ(colour.alpha(), 255);
    }
}

TEST(SplColorScale, ReversedRangeIsLoggedAndSwappedAndEqualBoundsPaintGreen)
{
    test::LogCapture log;
    SplColorScale scale;
    // Reversed bounds are swapped and logged once, so 80 becomes the bottom and paints blue.
    scale.setRange(100, 80);
    EXPECT_EQ(scale.minLevel(), 80);
    EXPECT_EQ(scale.maxLevel(), 100);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"SPL order incorrect"});
    EXPECT_EQ(scale.colorAt(80).rgba(), qRgb(0, 0, 255));

    // In a zero-width range, the level at the bound paints the pure green that the middle of a
    // range gets.
    scale.setRange(90, 90);
    EXPECT_EQ(scale.colorAt(90).rgba(), qRgb(0, 255, 0));
}

TEST(SplColorScale, HueEasingKeepsSectorBoundsAndEasesWithin)
{
    // SectorEase keeps 0 and 1 fixed and lies above the identity inside, for example 0.25 gives
    // about 0.371.
    const std::pair<double, double> ease[] = {
        {0, 0}, {1, 1}, {0.25, 0.3711203504069177}, {0.5, 0.6387007082420298}, {0.75, 0.841878589315676}};
    for (const auto& [a, expected] : ease)
        EXPECT_NEAR(SplColorScale::SectorEase(a), expected, 1e-12) << a;
    // HueWarp keeps 2/6 fixed, and 5/12 and 7/12 map to values that sum to 1. Both -0.75 and 1.25
    // map as 0.25 does, so the hue is taken modulo 1.
    const std::pair<double, double> warp[] = {{1 / 12., 0.1064501180403381},
                                              {0.25, 0.22688321529299493},
                                              {5 / 12., 0.4397834513736716},
                                              {7 / 12., 0.5602165486263284},
                                              {2 / 6., 2 / 6.},
                                              {-0.75, 0.22688321529299493},
                                              {1.25, 0.22688321529299493}};
    for (const auto& [h, expected] : warp)
        EXPECT_NEAR(SplColorScale::HueWarp(h), expected, 1e-12) << h;
}

TEST(SplColorScale, TheColourFunctionFollowsLaterRangeChanges)
{
    SplColorScale scale;
    // The function reads the scale's current range. With the default range, 110 is pure red; after
    // moving the range to 100..140 it is not.
    const auto colourOf = ColorFunctionOf(scale);
    EXPECT_EQ(colourOf(110).rgba(), qRgb(255, 0, 0));
    scale.setRange(100, 140);
    EXPECT_EQ(colourOf(110), scale.colorAt(110));
    EXPECT_NE(colourOf(110).rgba(), qRgb(255, 0, 0));
}

TEST(SplColorScale, ALevelThatIsNoNumberGetsAColourAllTheSame)
{
    SplColorScale scale;
    // NaN gets the same colour as a level far below the range in the first test.
    const QColor colour = scale.colorAt(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(colour.isValid());
    EXPECT_EQ(colour.rgba(), qRgb(30, 0, 80));
}

} // namespace
