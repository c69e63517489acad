/*
 * Turns a sound level into a colour: setRange fixes the band, colorAt picks a hue inside it or
 * blends toward fixed colours outside it, and HueWarp with SectorEase reshapes the hue within each
 * sixth of the circle.
 */
#include "src/views/Adapters/SplColorScale.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/math/Interpolate.h"

#include <cmath>

namespace quanvel {

namespace {

const double kSqrt2 = std::sqrt(2.0);
constexpr double kBlendSpan = 6.0; // dB over which the ends fade out
const QColor kBelowRange(30, 0, 80);
const QColor kAboveRange(255, 250, 250);

QColor hueColor(double hue)
{
    return QColor::fromHslF(SplColorScale::HueWarp(hue), 1.0, 0.5, 1.0);
}

QColor blend(const QColor& from, const QColor& to, double t)
{
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), 1.0);
}

} // namespace

void SplColorScale::setRange(double lower, double upper)
{
    if (lower > upper) {
        TidewellLogger::instance().log(LogLevel::Error, "SPL order incorrect");
        m_minLevel = upper;
        m_maxLevel = lower;
        return;
    }
    m_minLevel = lower;
    m_maxLevel = upper;
}

// Maps [0,1] onto [0,1] with both ends fixed and a steeper start: 0 gives 0, 1 gives 1, 0.5 gives
// about 0.64.
double SplColorScale::SectorEase(double a)
{
    const double b = 0.1, s = kSqrt2;
    return (std::sqrt(0.5 - 2 * s * b + 4 * b * b + 4 * s * b * a) + 2 * b - 1 / s - 2 * b * a) / (2 * b);
}

double SplColorScale::HueWarp(double hue)
{
    const double h = std::fmod(std::fmod(hue, 1.0) + 1.0, 1.0);
    const double sixths = 6.0 * h;
    const int k = int(sixths);
    const double f = sixths - k;
    // Odd sectors mirror the ease, so each sixth keeps its ends and the hue stays continuous; hue
    // 1/12 gives (0 + 0.64)/6 ≈ 0.106.
    const double w = k % 2 == 0 ? (k + SectorEase(f)) / 6.0 : (k + 1 - SectorEase(1 - f)) / 6.0;
    return std::fmod(std::fmod(w, 1.0) + 1.0, 1.0);
}

QColor SplColorScale::colorAt(double level) const
{
    // A level that is no number shows as far below the range.
    if (std::isnan(level))
        return kBelowRange;
    if (level < m_minLevel) {
        // With a range of 80 to 110, level 77 gives t = 0.5, halfway from purple to blue.
        const double t = math::InterpolateClamped(m_minLevel - kBlendSpan, 0, m_minLevel, 1, level);
        return blend(kBelowRange, hueColor(2.0 / 3.0), t);
    }
    if (level > m_maxLevel) {
        const double t = math::InterpolateClamped(m_maxLevel, 0, m_maxLevel + kBlendSpan, 1, level);
        return blend(hueColor(0), kAboveRange, t);
    }
    // With 80 to 110, level 95 gives hue 1/3, green.
    return hueColor(math::InterpolateClamped(m_minLevel, 2.0 / 3.0, m_maxLevel, 0, level));
}

std::function<QColor(double)> ColorFunctionOf(const SplColorScale& scale)
{
    // The lambda holds a reference, so the scale must outlive the returned function.
    return [&scale](double level) { return scale.colorAt(level); };
}

} // namespace quanvel
