#include "acoustics/core/SpeedOfSound.h"

#include <cmath>

namespace quanvel::acoustics
{

namespace
{
struct SaturationPoint
{
    double celsius;
    double pascal;
};

constexpr SaturationPoint SaturationTable[] = {{5, 872},   {10, 1228}, {15, 1705},
                                               {20, 2338}, {30, 4243}, {40, 7376}};
constexpr int SaturationPoints = 6;

// Saturation vapour pressure, linear between the table points and extrapolated
// from the first interval below 5 degrees and the last one from 40 degrees on.
double saturationPressure(double t)
{
    int upper = 1; // also for a temperature that compares with nothing (NaN)
    if (t >= SaturationTable[SaturationPoints - 1].celsius)
    {
        upper = SaturationPoints - 1;
    }
    else if (t >= SaturationTable[0].celsius)
    {
        while (upper < SaturationPoints - 1 && !(SaturationTable[upper].celsius > t))
            ++upper;
    }
    const SaturationPoint& a = SaturationTable[upper - 1];
    const SaturationPoint& b = SaturationTable[upper];
    const double width = b.celsius - a.celsius;
    const double slope = width != 0.0 ? (b.pascal - a.pascal) / width : 0.0;
    return a.pascal + (t - a.celsius) * slope;
}

double quotientOrZero(double numerator, double denominator)
{
    return (numerator == 0.0 || denominator == 0.0) ? 0.0 : numerator / denominator;
}
} // namespace

double speedOfSound(double celsius, double humidityPercent)
{
    const double dry = 331.45 * std::sqrt((celsius + 273.15) / 273.15);
    if (humidityPercent == 0.0)
        return dry;

    // Molar fraction of water vapour: vapour pressure over one standard atmosphere.
    const double h = saturationPressure(celsius) * (humidityPercent / 100.0) * 9.869232667160129e-6;
    const double inner = quotientOrZero(quotientOrZero(7.0 + h, 5.0 + h), 29.0 - 11.0 * h);
    // sqrt(29 / 1.4) makes the humid formula equal the dry one at h = 0.
    return dry * std::sqrt(inner) * std::sqrt(29.0 / 1.4);
}

} // namespace quanvel::acoustics
