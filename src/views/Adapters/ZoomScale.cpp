/*
 * Converts a zoom level to pixels per metre by interpolating between the logarithms of the two
 * scale bounds. FitZoomLevel inverts that mapping, steps one level lower and keeps the result at
 * least 1.
 */
#include "src/views/Adapters/ZoomScale.h"

#include <algorithm>
#include <cmath>

namespace quanvel {
namespace {
constexpr double kMaxPixelsPerMeter = 500.0;
constexpr double kMinPixelsPerMeter = 0.2;
} // namespace

double PixelsPerMeterForZoomLevel(double level)
{
    if (!(level >= kMinZoomLevel && level <= kMaxZoomLevel))
        return kFallbackPixelsPerMeter;
    // t is 0 at level 100 and 1 at level 1, so level 50.5 gives t 0.5 and the geometric mean
    // sqrt(500 × 0.2) = 10 pixels per metre.
    const double t = (kMaxZoomLevel - level) / (kMaxZoomLevel - kMinZoomLevel);
    return std::exp((1.0 - t) * std::log(kMaxPixelsPerMeter) + t * std::log(kMinPixelsPerMeter));
}

double FitZoomLevel(double pixelsPerMeter)
{
    double t = (std::log(pixelsPerMeter) - std::log(kMaxPixelsPerMeter))
        / (std::log(kMinPixelsPerMeter) - std::log(kMaxPixelsPerMeter));
    // NaN (a scale of zero or below) counts as the farthest level.
    t = std::isnan(t) ? 1.0 : std::clamp(t, 0.0, 1.0);
    return std::max(kMinZoomLevel, 99.0 - 99.0 * t);
}

} // namespace quanvel
