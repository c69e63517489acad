/*
 * Builds the base-ten fractional-octave series. fractionalOctaveExponent gives the exponent of
 * each centre, and fractionalOctaveCentres walks e up from 0, keeping OctaveRatio raised to that
 * exponent while it lies within the limits. When asked, nominalFrequency rounds each kept centre
 * to its preferred-number form.
 */
#include "acoustics/core/FractionalOctave.h"

#include <cmath>

namespace quanvel::acoustics
{

double fractionalOctaveExponent(int e, int n)
{
    if (n % 2 != 0)
        return static_cast<double>(e) / n;
    // Even N puts the centre half a step off the power of ten. For example, N = 2 and e = 0 give
    // 1/4, which is 10^0.075, about 1.189 Hz.
    return (2.0 * e + 1.0) / (2.0 * n);
}

std::vector<double> fractionalOctaveCentres(int n, double lo, double hi, bool nominal)
{
    std::vector<double> centres;
    // An infinite upper limit would never end the series.
    if (n <= 0 || !(lo > 0.0) || !(lo < hi) || !std::isfinite(hi))
        return centres;

    const double halfBand = std::pow(OctaveRatio, 1.0 / (2.0 * n));
    // The series starts at e = 0, so no centre lies below the first one, which is 1 Hz for odd N,
    // whatever lo is.
    for (int e = 0;; ++e)
    {
        const double g = std::pow(OctaveRatio, fractionalOctaveExponent(e, n));
        if (g > hi)
            break;
        if (g >= lo)
            centres.push_back(nominal ? nominalFrequency(g, n) : g);
        // Stops once the band's upper edge passes hi. For example, with N = 1 and hi = 1200, the
        // centre 1000 is kept, and its edge 1000 * 1.41 is about 1413, which ends the loop.
        if (g * halfBand > hi)
            break;
    }
    return centres;
}

double nominalFrequency(double x, int n)
{
    if (!(x > 0.0) || !std::isfinite(x) || n == 0)
        return x;

    // For example, x = 3162.3 gives t = 3 and scale = 100, so y is 31.623. Odd N rounds this to
    // halves, giving 31.5, and the result is 3150.
    const double t = std::trunc(std::log10(x));
    const double scale = std::pow(10.0, t - 1.0);
    double y = x / scale;

    if (n % 2 != 0)
    {
        y = std::round(y * 2.0) / 2.0;
        // 79.43 lies nearer to 79.5 than to 80, but the preferred number is 80.
        if (y == 79.5)
            y = 80.0;
    }
    else if (y < 50.0)
    {
        // Below 50 the even-N value keeps two decimals after scaling; from 50 up it keeps one.
        y = std::floor(y * 100.0 + 0.5) / 100.0;
    }
    else
    {
        y = std::floor(y * 10.0 + 0.5) / 10.0;
    }
    return y * scale;
}

} // namespace quanvel::acoustics
