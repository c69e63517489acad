// The group-delay terms of an arrival in vector code, compiled once per
// instruction set and dispatched at run time.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "acoustics/core/GroupDelayTerms.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

#include "acoustics/core/BandTables.h"
#include "acoustics/core/ValueArray.h"
#include "acoustics/core/GroupDelayTerms.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

// Shared by every instruction set's pass through this file: made once.
#ifndef QUANVEL_GROUP_DELAY_TERMS_SHARED
#define QUANVEL_GROUP_DELAY_TERMS_SHARED
namespace quanvel::acoustics {
namespace {

// Bands rounded up to whole vectors of the widest instruction set.
constexpr std::size_t kRows = 32;
static_assert(BandCount <= kRows, "the bands fit the padded rows");

// The cepstral matrix by columns, each padded with zeros to kRows: column j
// at [j * kRows], so that one column times one dB value adds to every band.
struct Columns
{
    alignas(64) std::array<double, BandCount * kRows> values{};

    Columns()
    {
        const ValueArray& matrix = getCepstralMatrix(3);
        for (std::size_t i = 0; i < BandCount; ++i)
            for (std::size_t j = 0; j < BandCount; ++j)
                values[j * kRows + i] = matrix[i * BandCount + j];
    }
};

const double* columns()
{
    static const Columns all;
    return all.values.data();
}

} // namespace
} // namespace quanvel::acoustics
#endif

HWY_BEFORE_NAMESPACE();
namespace quanvel::acoustics {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void GroupDelayTermsOf(const double* HWY_RESTRICT level, double dbPerDecade, double* HWY_RESTRICT terms,
                       const double* HWY_RESTRICT matrix)
{
    const hn::ScalableTag<double> d;
    const std::size_t lanes = hn::Lanes(d);
    HWY_ALIGN double db[kRows] = {};
    for (std::size_t j = 0; j < BandCount; ++j)
        db[j] = level[j] + groupDelayLevelFloor;
    const auto zero = hn::Zero(d);
    if (dbPerDecade != 0.0)
    {
        const auto largest = hn::Set(d, std::numeric_limits<double>::max());
        const auto factor = hn::Set(d, dbPerDecade);
        bool inRange = true;
        for (std::size_t j = 0; j < BandCount; j += lanes)
        {
            const auto v = hn::Load(d, db + j);
            // Not positive (NaN too) counts 0 dB. The vector logarithm stops
            // at the largest double: beyond it the standard one answers below.
            const auto positive = hn::Gt(v, zero);
            inRange = inRange && hn::AllFalse(d, hn::Gt(v, largest));
            hn::Store(hn::IfThenElseZero(positive, hn::Mul(factor, hn::Log10(d, hn::IfThenElse(positive, v, largest)))),
                      d, db + j);
        }
        if (!inRange)
            for (std::size_t j = 0; j < BandCount; ++j)
            {
                const double v = level[j] + groupDelayLevelFloor;
                db[j] = v > 0.0 ? dbPerDecade * std::log10(v) : 0.0;
            }
    }

    // Column by column, all bands at once.
    constexpr std::size_t kMaxVectors = kRows;
    hn::Vec<decltype(d)> sums[kMaxVectors];
    const std::size_t vectors = (BandCount + lanes - 1) / lanes;
    for (std::size_t v = 0; v < vectors; ++v)
        sums[v] = zero;
    for (std::size_t j = 0; j < BandCount; ++j)
    {
        const auto x = hn::Set(d, db[j]);
        const double* column = matrix + j * kRows;
        for (std::size_t v = 0; v < vectors; ++v)
            sums[v] = hn::MulAdd(hn::Load(d, column + v * lanes), x, sums[v]);
    }
    HWY_ALIGN double out[kRows];
    for (std::size_t v = 0; v < vectors; ++v)
        hn::Store(sums[v], d, out + v * lanes);
    for (std::size_t i = 0; i < BandCount; ++i)
        terms[i] = out[i];
}

} // namespace HWY_NAMESPACE
} // namespace quanvel::acoustics
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "acoustics/core/SimdTarget.h"
#include "acoustics/core/UnitConversions.h"

namespace quanvel::acoustics {

HWY_EXPORT(GroupDelayTermsOf);

void groupDelayTerms(const double* level, int levelUnit, double* terms)
{
    chooseSimdTarget();
    const double dbPerDecade =
        levelUnit == LevelUnit::Amplitude ? 20.0 : levelUnit == LevelUnit::Power ? 10.0 : 0.0;
    HWY_DYNAMIC_DISPATCH(GroupDelayTermsOf)(level, dbPerDecade, terms, columns());
}

} // namespace quanvel::acoustics
#endif // HWY_ONCE
