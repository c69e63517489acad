#pragma once

#include <QColor>

#include <cstdint>
#include <functional>

namespace quanvel {

// Turns a sound level in dB into the colour of the SPL maps: through the hue
// circle from blue at the lower level to red at the upper level, fading within
// 6 dB below the range to a dark purple and within 6 dB above it to a
// near-white.
class SplColorScale
{
public:
    // The hue ramp with the below-range and above-range blends.
    static constexpr std::int32_t kHueRampWithBlends = 3;

    // The lower level goes first; a reversed pair is logged and swapped.
    void setRange(double lower, double upper);
    QColor colorAt(double level) const;

    std::int32_t scheme() const { return m_scheme; }
    void setScheme(std::int32_t scheme) { m_scheme = scheme; }
    double minLevel() const { return m_minLevel; }
    double maxLevel() const { return m_maxLevel; }

    // Eases a hue fraction within each sixth of the circle; exposed for its tests.
    static double HueWarp(double hue);
    static double SectorEase(double a);

private:
    std::int32_t m_scheme = kHueRampWithBlends;
    double m_minLevel = 80.0;
    double m_maxLevel = 110.0;
};

// A level-to-colour function that asks the scale at the time of each call, so
// that it follows later range changes.
std::function<QColor(double)> ColorFunctionOf(const SplColorScale& scale);

} // namespace quanvel
