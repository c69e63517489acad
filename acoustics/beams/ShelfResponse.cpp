/*
 * Computes the beam EQ shelf magnitude. It derives a slope k and a base b from the gain and shape,
 * places two real poles and two real zeros as powers of b, and then evaluates the magnitude of the
 * resulting second-order filter at each frequency on the unit circle.
 */
#include "acoustics/beams/ShelfResponse.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace quanvel::acoustics {

namespace {
constexpr double kTwoPi = 6.283185307179586;
// 2 pi x 1.08: places the shelf's corner where the EQ tables expect it.
constexpr double kCornerScale = 6.785840131753954;
} // namespace

bool shelfResponse(const double* frequencies, double* magnitudes, std::size_t n,
                   double gainDb, double cornerHz, double shape, bool scaled,
                   double sampleRate)
{
    if (frequencies == nullptr || magnitudes == nullptr || n == 0 || !(shape >= 0.0)
        || !(shape <= 10.0))
        return false;

    if (gainDb == 0.0 || !(cornerHz > 0.0)) {
        std::fill(magnitudes, magnitudes + n, 1.0);
        return true;
    }

    // The sign of k follows the gain. For example, gainDb 6 and shape 2 give k = 0.12 + 0.16 =
    // 0.28 and b = 10^(-6/11.2), about 0.29.
    const double k = 0.06 * std::copysign(shape, gainDb) + gainDb / 37.5;
    const double b = std::pow(10.0, gainDb / (-40.0 * k));
    const double w = (kCornerScale / sampleRate) * cornerHz / (b - 0.068);

    // For a boost (k > 0) the poles use exponents 1 and 2 and the zeros use 1-k and 2-k; for a cut
    // the roles swap, so the zeros keep exponents 1 and 2.
    const double kmin = std::min(k, 0.0);
    const double kmax = std::max(k, 0.0);
    const double p1 = std::exp(-std::pow(b, kmin + 1.0) * w);
    const double p2 = std::exp(-std::pow(b, kmin + 2.0) * w);
    const double z1 = std::exp(-std::pow(b, 1.0 - kmax) * w);
    const double z2 = std::exp(-std::pow(b, 2.0 - kmax) * w);

    const double t = scaled ? std::pow(10.0, -gainDb / 20.0) : 1.0;
    // At omega = pi the numerator is (1+z1)(1+z2) and the denominator is (1+p1)(1+p2), so norm
    // pins the unscaled response to 1 at fs/2.
    const double norm = (1.0 + p1) * (1.0 + p2) / ((1.0 + z1) * (1.0 + z2));

    for (std::size_t i = 0; i < n; ++i) {
        const double omega = kTwoPi * frequencies[i] / sampleRate;
        const std::complex<double> e1 = std::polar(1.0, -omega);
        const std::complex<double> e2 = std::polar(1.0, -2.0 * omega);
        const double num = std::abs(1.0 - (z1 + z2) * e1 + z1 * z2 * e2);
        const double den = std::abs(1.0 - (p1 + p2) * e1 + p1 * p2 * e2);
        // A zero numerator or denominator gives 0 rather than a division by zero.
        magnitudes[i] = (num == 0.0 || den == 0.0) ? 0.0 : num / den * norm * t;
    }
    return true;
}

} // namespace quanvel::acoustics
