#include "acoustics/core/BandTables.h"

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

// The matrix that turns third-octave levels in dB into the group delay they imply.
//
// A level response on the band grid is read as a smooth curve over log frequency:
// a cubic spline through the band centres with zero slope at both ends, constant
// below the lowest and above the highest band. The minimum-phase group delay of
// that magnitude follows from its real cepstrum c (folded to the causal side):
// tau(f) = sum over n of n * 2c[n] * cos(2 pi f n / fs) samples. Everything is linear
// in the levels, so column j is the delay answer to 1 dB in band j alone.
//
// The cepstrum is kept to its first 42.7 ms: the delays a 1/3-octave grid can
// support at the lowest bands are bounded, and a longer cepstrum only lets the
// delay at 31.5 and 40 Hz grow with the length of the analysis. A level offset
// common to all bands lives in c[0] alone, so every row sums to (nearly) zero.

namespace quanvel::acoustics
{

namespace
{
constexpr double SampleRate = 48000.0;
constexpr std::size_t FftSize = 16384;
constexpr std::size_t CepstrumLength = 2048;
constexpr double Pi = 3.141592653589793;
constexpr double NepersPerDb = 0.11512925464970229; // ln(10) / 20

using Complex = std::complex<double>;

void inverseFft(std::vector<Complex>& a)
{
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = 2.0 * Pi / static_cast<double>(len);
        const Complex step(std::cos(angle), std::sin(angle));
        for (std::size_t start = 0; start < n; start += len)
        {
            Complex w(1.0, 0.0);
            for (std::size_t k = 0; k < len / 2; ++k)
            {
                const Complex u = a[start + k];
                const Complex v = a[start + k + len / 2] * w;
                a[start + k] = u + v;
                a[start + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
    for (Complex& x : a)
        x /= static_cast<double>(n);
}

// Cubic spline through (x, y) with zero slope at both ends; answers the second
// derivatives at the knots.
std::vector<double> clampedSpline(const std::vector<double>& x, const std::vector<double>& y)
{
    const std::size_t n = x.size();
    std::vector<double> y2(n), u(n);
    y2[0] = -0.5;
    u[0] = 3.0 / (x[1] - x[0]) * ((y[1] - y[0]) / (x[1] - x[0]));
    for (std::size_t i = 1; i + 1 < n; ++i)
    {
        const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const double p = sig * y2[i - 1] + 2.0;
        y2[i] = (sig - 1.0) / p;
        const double slopes = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6.0 * slopes / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }
    const double qn = 0.5;
    const double un = 3.0 / (x[n - 1] - x[n - 2]) * (-(y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
    y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0);
    for (std::size_t k = n - 1; k-- > 0;)
        y2[k] = y2[k] * y2[k + 1] + u[k];
    return y2;
}

// The spline at xv, held constant outside the knots.
double splineAt(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& y2,
                double xv)
{
    const std::size_t n = x.size();
    if (xv <= x.front())
        return y.front();
    if (xv >= x.back())
        return y.back();
    std::size_t lo = 0, hi = n - 1;
    while (hi - lo > 1)
    {
        const std::size_t mid = (lo + hi) / 2;
        (x[mid] > xv ? hi : lo) = mid;
    }
    const double h = x[hi] - x[lo];
    const double a = (x[hi] - xv) / h;
    const double b = (xv - x[lo]) / h;
    return a * y[lo] + b * y[hi] + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * (h * h) / 6.0;
}

ValueArray buildCepstralMatrix()
{
    const std::size_t bands = static_cast<std::size_t>(BandCount);

    // Exact third-octave centres 10^(k/10), k = 15..42, and their log frequencies.
    std::vector<double> centres(bands), logCentres(bands);
    for (std::size_t i = 0; i < bands; ++i)
    {
        centres[i] = std::pow(10.0, (15.0 + static_cast<double>(i)) / 10.0);
        logCentres[i] = std::log(centres[i]);
    }

    // cos(2 pi f_i n / fs) for every band and quefrency.
    std::vector<double> cosines(bands * CepstrumLength);
    for (std::size_t i = 0; i < bands; ++i)
        for (std::size_t n = 0; n < CepstrumLength; ++n)
            cosines[i * CepstrumLength + n] = std::cos(2.0 * Pi * centres[i] * static_cast<double>(n) / SampleRate);

    ValueArray matrix(bands * bands);
    std::vector<Complex> spectrum(FftSize);
    for (std::size_t j = 0; j < bands; ++j)
    {
        std::vector<double> unit(bands, 0.0);
        unit[j] = 1.0;
        const std::vector<double> y2 = clampedSpline(logCentres, unit);

        for (std::size_t k = 0; k <= FftSize / 2; ++k)
        {
            const double f = static_cast<double>(k) * SampleRate / static_cast<double>(FftSize);
            const double level = f > 0.0 ? splineAt(logCentres, unit, y2, std::log(f)) : unit.front();
            spectrum[k] = Complex(level * NepersPerDb, 0.0);
            if (k > 0 && k < FftSize / 2)
                spectrum[FftSize - k] = spectrum[k];
        }
        inverseFft(spectrum);

        for (std::size_t i = 0; i < bands; ++i)
        {
            double samples = 0.0;
            for (std::size_t n = 1; n < CepstrumLength; ++n)
                samples += 2.0 * static_cast<double>(n) * spectrum[n].real() * cosines[i * CepstrumLength + n];
            matrix[i * bands + j] = samples / SampleRate * 1000.0;
        }
    }
    return matrix;
}
} // namespace

const ValueArray& getCepstralMatrix(int resolution)
{
    if (resolution != 3)
    {
        static const ValueArray empty;
        return empty;
    }
    static const ValueArray matrix = buildCepstralMatrix();
    return matrix;
}

} // namespace quanvel::acoustics
