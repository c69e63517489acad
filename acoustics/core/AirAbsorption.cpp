/*
 * Evaluates the pure-tone air absorption formula. It converts temperature to kelvin and humidity
 * to a molar water-vapour concentration, derives the oxygen and nitrogen relaxation frequencies,
 * and then adds a classical term and two relaxation terms for each frequency before scaling to dB.
 */
#include "acoustics/core/AirAbsorption.h"

#include <cmath>

namespace quanvel::acoustics
{

namespace
{
constexpr double ReferenceKelvin = 293.15;
constexpr double TriplePointKelvin = 273.16;

// A quotient whose divisor is 0 counts as 0 (absolute zero, zero frequency).
double divide(double a, double b)
{
    return b == 0.0 ? 0.0 : a / b;
}
} // namespace

bool airAbsorption(double celsius, double humidityPercent, const std::vector<double>& frequencies,
                   ValueArray& out)
{
    if (frequencies.empty())
        return false;

    const double kelvin = celsius + 273.15;
    const double relative = kelvin / ReferenceKelvin; // T / T0

    // Molar concentration of water vapour, in percent.
    const double exponent = 4.6151 - 6.8346 * std::pow(divide(TriplePointKelvin, kelvin), 1.261);
    const double h = humidityPercent * std::pow(10.0, exponent);

    // Both relaxation frequencies are in Hz and rise with the vapour concentration h; the nitrogen
    // one also depends on temperature.
    const double oxygenRelaxation = 24.0 + 40400.0 * h * divide(0.02 + h, 0.391 + h);
    const double nitrogenRelaxation =
        divide(1.0, std::sqrt(relative)) *
        (9.0 + 280.0 * h * std::exp(-4.17 * (divide(1.0, std::cbrt(relative)) - 1.0)));

    const double classical = 1.84e-11 * std::sqrt(relative);
    const double relaxationScale = divide(1.0, std::pow(relative, 2.5));
    const double oxygen = 0.01275 * std::exp(-divide(2239.1, kelvin));
    const double nitrogen = 0.1068 * std::exp(-divide(3352.0, kelvin));

    out = ValueArray(frequencies.size());
    for (std::size_t i = 0; i < frequencies.size(); ++i)
    {
        // Frequencies enter only squared, so a negative frequency gives the same value as its
        // magnitude.
        const double f2 = frequencies[i] * frequencies[i];
        const double relaxation =
            divide(oxygen, oxygenRelaxation + divide(f2, oxygenRelaxation)) +
            divide(nitrogen, nitrogenRelaxation + divide(f2, nitrogenRelaxation));
        // 8.686 is 20/ln 10, which turns the attenuation from nepers into decibels, and the minus
        // sign makes the result a loss.
        out[i] = -8.686 * f2 * (classical + relaxationScale * relaxation);
    }
    return true;
}

} // namespace quanvel::acoustics
