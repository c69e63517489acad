// The vector group delay of a level response on every instruction set this
// processor runs, against the plain formula.

#include "acoustics/core/BandTables.h"
#include "acoustics/core/GroupDelayTerms.h"
#include "acoustics/core/SimdTarget.h"
#include "acoustics/core/UnitConversions.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace quanvel::acoustics {
namespace {

using Bands = std::array<double, BandCount>;

// Computes the expected result directly. Each band's level plus groupDelayLevelFloor becomes dB:
// 20·log10 for amplitude, 10·log10 for power, and unchanged for Db. Any sum not above zero counts
// as 0 dB, NaN included, since the comparison fails. The dB vector is then multiplied by the
// row-major BandCount×BandCount matrix from getCepstralMatrix(3). For example, a summed amplitude
// of 10 gives 20 dB, and a summed power of 10 gives 10 dB.
Bands plainTerms(const Bands& level, int unit)
{
    const ValueArray& matrix = getCepstralMatrix(3);
    Bands db{};
    for (std::size_t j = 0; j < BandCount; ++j)
    {
        const double v = level[j] + groupDelayLevelFloor;
        if (unit == LevelUnit::Db)
            db[j] = v;
        else
            db[j] = v > 0.0 ? (unit == LevelUnit::Amplitude ? 20.0 : 10.0) * std::log10(v) : 0.0;
    }
    Bands terms{};
    for (std::size_t i = 0; i < BandCount; ++i)
        for (std::size_t j = 0; j < BandCount; ++j)
            terms[i] += matrix[i * BandCount + j] * db[j];
    return terms;
}

TEST(GroupDelayTerms, EveryInstructionSetAgreesWithThePlainFormula)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A fixed seed, so every run checks the same levels.
    std::mt19937_64 random(11);
    // The draws are strictly positive, so every smooth band goes through the logarithm.
    std::uniform_real_distribution<double> amplitude(1e-4, 10.0);
    Bands smooth{};
    for (double& v : smooth)
        v = amplitude(random);
    // Silent, negative, not-a-number, subnormal and huge levels among ordinary
    // ones: what is not positive counts 0 dB, and an infinite level takes the
    // standard logarithm's answer.
    Bands awkward = smooth;
    awkward[0] = 0.0;
    awkward[3] = -2.0;
    awkward[9] = nan;
    awkward[14] = 4.9e-324;
    awkward[20] = 1e300;
    awkward[27] = 0.0;
    Bands infinite = smooth;
    // log10 of infinity is infinity, so the expected terms that use this band come out infinite or
    // NaN, depending on the matrix entries.
    infinite[26] = inf;

    const std::vector<std::pair<std::string, Bands>> levels{{"smooth", smooth}, {"awkward", awkward},
                                                            {"infinite", infinite}};
    // Each instruction set is forced in turn, so groupDelayTerms takes that path for every level
    // set and every unit.
    for (const auto target : simdTargets())
    {
        forceSimdTarget(target);
        for (const auto& [name, level] : levels)
            for (const int unit : {LevelUnit::Amplitude, LevelUnit::Power, LevelUnit::Db})
            {
                const Bands expected = plainTerms(level, unit);
                Bands got{};
                groupDelayTerms(level.data(), unit, got.data());
                for (std::size_t i = 0; i < BandCount; ++i)
                {
                    // Where the plain formula is not finite, only the kind of value is compared:
                    // the vector result must be non-finite too, and NaN exactly when the
                    // expectation is NaN.
                    if (!std::isfinite(expected[i]))
                    {
                        EXPECT_FALSE(std::isfinite(got[i]))
                            << simdTargetName(target) << " " << name << " unit " << unit << " band " << i;
                        EXPECT_EQ(std::isnan(got[i]), std::isnan(expected[i]))
                            << simdTargetName(target) << " " << name << " unit " << unit << " band " << i;
                        continue;
                    }
                    // The tolerance is 1e-12 absolute below magnitude 1 and relative above it; an
                    // expected term of 500 allows 5e-10.
                    EXPECT_NEAR(got[i], expected[i], 1e-12 * std::max(1.0, std::fabs(expected[i])))
                        << simdTargetName(target) << " " << name << " unit " << unit << " band " << i;
                }
            }
    }
    // Sets the forced target back to 0, so tests run after this one do not inherit the last target
    // of the loop.
    forceSimdTarget(0);
}

} // namespace
} // namespace quanvel::acoustics
