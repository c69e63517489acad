// Zoom levels to pixels per metre and back, as fit-to-content uses it.
#include "src/views/Adapters/ZoomScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quanvel {
namespace {

TEST(AdapterZoomScale, LevelsMapGeometricallyFromPointTwoToFiveHundred)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double level;
        double pixelsPerMeter;
        double tolerance;
    };
    const Case cases[] = {
        {1.0, 0.2, 1e-12},  {50.5, 10.0, 1e-9}, {60.0, 21.19, 0.005}, {100.0, 500.0, 1e-9},
        // Outside 1 to 100 the view falls back to 50 pixels per metre.
        {0.0, 50.0, 0.0},   {0.999, 50.0, 0.0}, {100.001, 50.0, 0.0}, {-5.0, 50.0, 0.0},
        {nan, 50.0, 0.0},   {std::numeric_limits<double>::infinity(), 50.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PixelsPerMeterForZoomLevel(c.level), c.pixelsPerMeter, c.tolerance) << "level " << c.level;

    // One level more is the same factor everywhere.
    const double factor = std::pow(2500.0, 1.0 / 99.0);
    for (double level : {1.0, 17.0, 37.9, 99.0})
        EXPECT_NEAR(PixelsPerMeterForZoomLevel(level + 1) / PixelsPerMeterForZoomLevel(level), factor, 1e-12);
}

TEST(AdapterZoomScale, FitGoesOneLevelBelowTheExactFit)
{
    for (double level : {2.0, 37.9, 50.5, 60.0, 100.0})
        EXPECT_NEAR(FitZoomLevel(PixelsPerMeterForZoomLevel(level)), level - 1, 1e-9) << "level " << level;
    // Beyond either end the level stays within 1 to 99.
    EXPECT_DOUBLE_EQ(FitZoomLevel(5000.0), 99.0);
    EXPECT_DOUBLE_EQ(FitZoomLevel(0.2), 1.0);
    EXPECT_DOUBLE_EQ(FitZoomLevel(0.001), 1.0);
    EXPECT_DOUBLE_EQ(FitZoomLevel(0.0), 1.0);
    EXPECT_DOUBLE_EQ(FitZoomLevel(-3.0), 1.0);
    EXPECT_DOUBLE_EQ(FitZoomLevel(std::numeric_limits<double>::quiet_NaN()), 1.0);
}

} // namespace
} // namespace quanvel
