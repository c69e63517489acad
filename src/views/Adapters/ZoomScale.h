#pragma once

namespace quanvel {

// The zoom level of a view, 1 (0.2 pixels per metre) to 100 (500 pixels per
// metre), geometric in between: each level is about 8.2 % closer.
constexpr double kMinZoomLevel = 1.0;
constexpr double kMaxZoomLevel = 100.0;
// The scale of a level outside 1 to 100, NaN included.
constexpr double kFallbackPixelsPerMeter = 50.0;

double PixelsPerMeterForZoomLevel(double level);

// The level a fit to content uses for a wanted scale: one level below the
// exact fit, so the content keeps a margin; at least 1. A scale of zero,
// below zero or NaN gives level 1.
double FitZoomLevel(double pixelsPerMeter);

} // namespace quanvel
