#include "acoustics/engine/SinCos.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace quanvel::acoustics::detail
{

namespace
{
constexpr double twoOverPi = 6.36619772367581382433e-01;
// pi/2 in three parts of 33 bits each: k * part is exact for |k| < 2^20.
constexpr double pio2Part1 = 1.57079632673412561417e+00;
constexpr double pio2Part2 = 6.07710050630396597660e-11;
constexpr double pio2Part3 = 2.02226624871116645580e-21;
// Adding and subtracting this rounds a double below 2^51 to an integer.
constexpr double roundingShift = 6755399441055744.0;

// fdlibm kernels on [-pi/4, pi/4].
inline double kernelSin(double r, double z)
{
    constexpr double s1 = -1.66666666666666324348e-01, s2 = 8.33333333332248946124e-03,
                     s3 = -1.98412698298579493134e-04, s4 = 2.75573137070700676789e-06,
                     s5 = -2.50507602534068634195e-08, s6 = 1.58969099521155010221e-10;
    const double p = s2 + z * (s3 + z * (s4 + z * (s5 + z * s6)));
    return r + r * z * (s1 + z * p);
}

inline double kernelCos(double z)
{
    constexpr double c1 = 4.16666666666666019037e-02, c2 = -1.38888888888741095749e-03,
                     c3 = 2.48015872894767294178e-05, c4 = -2.75573143513906633035e-07,
                     c5 = 2.08757232129817482790e-09, c6 = -1.13596475577881948265e-11;
    const double p = z * z * (c1 + z * (c2 + z * (c3 + z * (c4 + z * (c5 + z * c6)))));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    return w + (((1.0 - w) - hz) + p);
}
} // namespace

void sinCos(const double* angles, double* sines, double* cosines, std::size_t n)
{
    // Straight-line arithmetic and plain selects only, so that the loop vectorises.
    for (std::size_t i = 0; i < n; ++i)
    {
        const double x = angles[i];
        // Nearest multiple k of pi/2. The shifted sum holds k in its low
        // mantissa bits (two's complement), which give the quadrant without a
        // conversion; angles beyond the limit are worked out again below.
        const double shifted = x * twoOverPi + roundingShift;
        const double k = shifted - roundingShift;
        std::uint64_t bits = 0;
        std::memcpy(&bits, &shifted, sizeof bits);
        const std::uint32_t quadrant = static_cast<std::uint32_t>(bits) & 3u;
        const double r = ((x - k * pio2Part1) - k * pio2Part2) - k * pio2Part3;
        const double z = r * r;
        const double s = kernelSin(r, z);
        const double c = kernelCos(z);
        const double sv = (quadrant & 1u) != 0 ? c : s;
        const double cv = (quadrant & 1u) != 0 ? s : c;
        sines[i] = (quadrant & 2u) != 0 ? -sv : sv;
        cosines[i] = ((quadrant + 1u) & 2u) != 0 ? -cv : cv;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (!(std::fabs(angles[i]) <= sinCosFastLimit))
        {
            sines[i] = std::sin(angles[i]);
            cosines[i] = std::cos(angles[i]);
        }
}

} // namespace quanvel::acoustics::detail
