/*
 * Converts arrays of spectrum values in place between amplitude, power and dB levels, between time
 * units, and between delays and phases over per-band frequencies. Every array routine first runs
 * the same pointer-and-count check, so nothing is touched when it fails. The dB routines share two
 * helpers that differ only in the factor, 20 or 10. convertLevels only picks which routine to
 * call, and convertLevel runs that array path on a one-element array.
 */
#include "acoustics/core/UnitConversions.h"

#include <cmath>

namespace quanvel::acoustics
{

namespace
{
constexpr double Ln10 = 2.302585092994046;
constexpr double TwoPi = 6.283185307179586;

bool usable(const double* values, std::uint64_t n)
{
    return values != nullptr && n > 0;
}

// Computes ref * 10^(v / factor) by way of exp, so 6 dB as an amplitude with ref 1 gives about
// 1.995.
bool fromDb(double* values, std::uint64_t n, double ref, double factor)
{
    if (!usable(values, n))
        return false;
    for (std::uint64_t i = 0; i < n; ++i)
        values[i] = ref * std::exp(values[i] * Ln10 / factor);
    return true;
}

bool toDb(double* values, std::uint64_t n, double ref, double factor)
{
    if (!usable(values, n))
        return false;
    const double reference = ref != 0.0 ? ref : 1.0;
    const double k = 1.0 / reference;
    for (std::uint64_t i = 0; i < n; ++i)
    {
        // A value at or below zero is replaced by the reference itself, so the log is of 1 and the
        // result is exactly 0 dB. With factor 20 and ref 1, 0.5 gives about -6.02 dB.
        const double v = values[i] > 0.0 ? values[i] : reference;
        values[i] = factor * std::log10(v * k);
    }
    return true;
}

bool knownLevelUnit(int unit)
{
    return unit == LevelUnit::Amplitude || unit == LevelUnit::Power || unit == LevelUnit::Db;
}

bool knownTimeUnit(int unit)
{
    return unit == TimeUnit::Seconds || unit == TimeUnit::Milliseconds || unit == TimeUnit::Microseconds;
}
} // namespace

bool dbToAmplitude(double* values, std::uint64_t n, double ref)
{
    return fromDb(values, n, ref, 20.0);
}

bool dbToPower(double* values, std::uint64_t n, double ref)
{
    return fromDb(values, n, ref, 10.0);
}

bool amplitudeToDb(double* values, std::uint64_t n, double ref)
{
    return toDb(values, n, ref, 20.0);
}

bool powerToDb(double* values, std::uint64_t n, double ref)
{
    return toDb(values, n, ref, 10.0);
}

bool amplitudeToPower(double* values, std::uint64_t n)
{
    if (!usable(values, n))
        return false;
    for (std::uint64_t i = 0; i < n; ++i)
        values[i] *= values[i];
    return true;
}

bool powerToAmplitude(double* values, std::uint64_t n)
{
    if (!usable(values, n))
        return false;
    // A negative power, like zero, gives amplitude 0 instead of NaN.
    for (std::uint64_t i = 0; i < n; ++i)
        values[i] = values[i] > 0.0 ? std::sqrt(values[i]) : 0.0;
    return true;
}

bool convertLevels(int from, double* values, int to, std::uint64_t n, double ref)
{
    if (!knownLevelUnit(from) || !knownLevelUnit(to) || !usable(values, n))
        return false;
    if (from == to)
        return true;

    // With both units known and unequal, each case has two targets left, so one comparison picks
    // the routine. The default branch can only be Power.
    switch (from)
    {
    case LevelUnit::Db:
        return to == LevelUnit::Amplitude ? dbToAmplitude(values, n, ref) : dbToPower(values, n, ref);
    case LevelUnit::Amplitude:
        return to == LevelUnit::Power ? amplitudeToPower(values, n) : amplitudeToDb(values, n, ref);
    default: // power
        return to == LevelUnit::Amplitude ? powerToAmplitude(values, n) : powerToDb(values, n, ref);
    }
}

double convertLevel(int from, double value, int to, double ref)
{
    // The answer is ignored: when the units are unknown, nothing is converted and the value comes
    // back as given.
    convertLevels(from, &value, to, 1, ref);
    return value;
}

double convertTime(int from, double value, int to)
{
    if (from == to || !knownTimeUnit(from) || !knownTimeUnit(to))
        return value;
    // Each step between the units is a factor of 1000; divide for the coarser
    // unit so that 2.5 ms gives exactly 0.0025 s.
    const double factor = to > from ? std::pow(1000.0, to - from) : std::pow(1000.0, from - to);
    // Seconds to milliseconds is one step, so 2.5 becomes 2500. Microseconds to seconds is two
    // steps and divides by 1000^2.
    return to > from ? value * factor : value / factor;
}

bool delayToPhase(double* values, const double* frequencies, std::uint64_t n, int mode)
{
    if (!usable(values, n) || frequencies == nullptr)
        return false;
    // Mode 1 delays are scaled to seconds first, so 2 ms at 1000 Hz gives 2 pi * 1000 * 0.002,
    // about 12.57 rad. Any mode other than 1 counts as seconds.
    const double scale = mode == 1 ? 0.001 : 1.0;
    for (std::uint64_t i = 0; i < n; ++i)
        values[i] = TwoPi * frequencies[i] * values[i] * scale;
    return true;
}

bool phaseToDelay(double* values, const double* frequencies, std::uint64_t n, int mode)
{
    if (!usable(values, n) || frequencies == nullptr)
        return false;
    const double scale = mode == 1 ? 1000.0 : 1.0;
    for (std::uint64_t i = 0; i < n; ++i)
    {
        // Avoids dividing by a zero frequency and keeps a zero phase exactly zero.
        if (values[i] == 0.0 || frequencies[i] == 0.0)
            values[i] = 0.0;
        else
            values[i] = values[i] / (TwoPi * frequencies[i]) * scale;
    }
    return true;
}

} // namespace quanvel::acoustics
