// Sine and cosine of many angles at once in vector code, compiled once per
// instruction set and dispatched at run time like the summation's pair loop.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "acoustics/engine/SinCos.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "acoustics/engine/SinCos.h"

HWY_BEFORE_NAMESPACE();
namespace quanvel::acoustics::detail {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// A three-part Cody-Waite reduction by pi/2 and the fdlibm kernel polynomials
// on [-pi/4, pi/4]. The library's own sine and cosine reduce twice and have a
// narrower range (39000); this shares one reduction for both.
template <class D, class V = hn::Vec<D>>
HWY_INLINE void SinCosVector(D d, V x, V& sine, V& cosine)
{
    const hn::RebindToSigned<D> di;
    // pi/2 in three parts of 33 bits each: k * part is exact for |k| < 2^20.
    const V twoOverPi = hn::Set(d, 6.36619772367581382433e-01);
    const V pio2Part1 = hn::Set(d, 1.57079632673412561417e+00);
    const V pio2Part2 = hn::Set(d, 6.07710050630396597660e-11);
    const V pio2Part3 = hn::Set(d, 2.02226624871116645580e-21);
    // Adding and subtracting this rounds a double below 2^51 to an integer,
    // which the low mantissa bits of the sum then hold (two's complement).
    const V roundingShift = hn::Set(d, 6755399441055744.0);

    const V shifted = hn::MulAdd(x, twoOverPi, roundingShift);
    const V k = hn::Sub(shifted, roundingShift);
    const auto quadrant = hn::BitCast(di, shifted);
    const V r = hn::NegMulAdd(k, pio2Part3, hn::NegMulAdd(k, pio2Part2, hn::NegMulAdd(k, pio2Part1, x)));
    const V z = hn::Mul(r, r);

    const V s1 = hn::Set(d, -1.66666666666666324348e-01), s2 = hn::Set(d, 8.33333333332248946124e-03),
            s3 = hn::Set(d, -1.98412698298579493134e-04), s4 = hn::Set(d, 2.75573137070700676789e-06),
            s5 = hn::Set(d, -2.50507602534068634195e-08), s6 = hn::Set(d, 1.58969099521155010221e-10);
    const V ps = hn::MulAdd(z, hn::MulAdd(z, hn::MulAdd(z, hn::MulAdd(z, s6, s5), s4), s3), s2);
    const V s = hn::MulAdd(hn::Mul(r, z), hn::MulAdd(z, ps, s1), r);

    const V c1 = hn::Set(d, 4.16666666666666019037e-02), c2 = hn::Set(d, -1.38888888888741095749e-03),
            c3 = hn::Set(d, 2.48015872894767294178e-05), c4 = hn::Set(d, -2.75573143513906633035e-07),
            c5 = hn::Set(d, 2.08757232129817482790e-09), c6 = hn::Set(d, -1.13596475577881948265e-11);
    const V pc = hn::Mul(hn::Mul(z, z),
                         hn::MulAdd(z, hn::MulAdd(z, hn::MulAdd(z, hn::MulAdd(z, hn::MulAdd(z, c6, c5), c4), c3), c2),
                                    c1));
    const V one = hn::Set(d, 1.0);
    const V hz = hn::Mul(hn::Set(d, 0.5), z);
    const V w = hn::Sub(one, hz);
    const V c = hn::Add(w, hn::Add(hn::Sub(hn::Sub(one, w), hz), pc));

    // Odd quadrants swap sine and cosine; quadrants 2 and 3 negate the sine,
    // 1 and 2 the cosine (bit 1 of q, and of q + 1, moved to the sign bit).
    const auto odd = hn::RebindMask(d, hn::Ne(hn::And(quadrant, hn::Set(di, 1)), hn::Zero(di)));
    const V sineSign = hn::BitCast(d, hn::ShiftLeft<62>(hn::And(quadrant, hn::Set(di, 2))));
    const V cosineSign = hn::BitCast(d, hn::ShiftLeft<62>(hn::And(hn::Add(quadrant, hn::Set(di, 1)), hn::Set(di, 2))));
    sine = hn::Xor(hn::IfThenElse(odd, c, s), sineSign);
    cosine = hn::Xor(hn::IfThenElse(odd, s, c), cosineSign);
}

// The reduction is exact only up to sinCosFastLimit; beyond it (and for what
// is not a number) the standard library answers.
void SinCosAll(const double* HWY_RESTRICT angles, double* HWY_RESTRICT sines, double* HWY_RESTRICT cosines,
               std::size_t n)
{
    const hn::ScalableTag<double> d;
    const std::size_t lanes = hn::Lanes(d);
    const auto limit = hn::Set(d, sinCosFastLimit);
    const auto one = [&](const double* x, double* s, double* c) {
        const auto v = hn::LoadU(d, x);
        hn::Vec<decltype(d)> vs, vc;
        SinCosVector(d, v, vs, vc);
        hn::StoreU(vs, d, s);
        hn::StoreU(vc, d, c);
        if (!hn::AllTrue(d, hn::Le(hn::Abs(v), limit)))
            for (std::size_t k = 0; k < lanes; ++k)
                if (!(std::fabs(x[k]) <= sinCosFastLimit))
                {
                    s[k] = std::sin(x[k]);
                    c[k] = std::cos(x[k]);
                }
    };
    std::size_t i = 0;
    for (; i + lanes <= n; i += lanes)
        one(angles + i, sines + i, cosines + i);
    if (i < n)
    {
        // The last few through one padded vector.
        HWY_ALIGN double in[HWY_LANES(double)] = {};
        HWY_ALIGN double s[HWY_LANES(double)];
        HWY_ALIGN double c[HWY_LANES(double)];
        const std::size_t rest = n - i;
        std::copy_n(angles + i, rest, in);
        one(in, s, c);
        std::copy_n(s, rest, sines + i);
        std::copy_n(c, rest, cosines + i);
    }
}

} // namespace HWY_NAMESPACE
} // namespace quanvel::acoustics::detail
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "acoustics/core/SimdTarget.h"

namespace quanvel::acoustics::detail {

HWY_EXPORT(SinCosAll);

void sinCos(const double* angles, double* sines, double* cosines, std::size_t n)
{
    chooseSimdTarget();
    HWY_DYNAMIC_DISPATCH(SinCosAll)(angles, sines, cosines, n);
}

} // namespace quanvel::acoustics::detail
#endif // HWY_ONCE
