// The vector sine and cosine on every instruction set this processor runs,
// against the standard library.

#include "acoustics/engine/PairSums.h"
#include "acoustics/engine/SinCos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace quanvel::acoustics {
namespace {

using detail::sinCos;
using detail::sinCosFastLimit;

class SinCos : public ::testing::Test
{
protected:
    // Drops the forced instruction set after each test so later tests run on the default one, not
    // on the last one forced here.
    void TearDown() override { forceSimdTarget(0); }
};

TEST_F(SinCos, AgreesWithTheLibraryOverTheRangeOfUse)
{
    for (const auto target : simdTargets())
    {
        forceSimdTarget(target);
        // The generator is reseeded for each target, so every instruction set is checked on the
        // same angles.
        std::mt19937_64 rng(5);
        // The ranges reach 1e9 radians while the tolerance stays an absolute 4e-16, so argument
        // reduction must keep full precision on large inputs.
        for (double range : {1.0, 100.0, 1e4, 1e6, 1e9})
        {
            std::uniform_real_distribution<double> angle(-range, range);
            // 4001 is odd, so for any even vector width some angles fall past the last full vector
            // and take the remainder path.
            std::vector<double> x(4001), s(x.size()), c(x.size());
            for (auto& v : x)
                v = angle(rng);
            sinCos(x.data(), s.data(), c.data(), x.size());
            for (std::size_t i = 0; i < x.size(); ++i)
            {
                ASSERT_NEAR(s[i], std::sin(x[i]), 4e-16) << simdTargetName(target) << " " << x[i];
                ASSERT_NEAR(c[i], std::cos(x[i]), 4e-16) << simdTargetName(target) << " " << x[i];
            }
        }
    }
}

TEST_F(SinCos, QuadrantsEdgesAndNonNumbers)
{
    const double pi = 3.141592653589793;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // sinCosFastLimit, its negative and the next double above it sit on both sides of the limit.
    // Infinity and NaN must give NaN for both sine and cosine.
    const std::vector<double> x{0.0, -0.0, pi / 4, pi / 2, 3 * pi / 4, pi, -pi / 2, -pi, 5 * pi / 4, 7 * pi / 4,
                                2 * pi, -2.5 * pi, 1e-300, sinCosFastLimit, -sinCosFastLimit,
                                std::nextafter(sinCosFastLimit, 1e300), std::numeric_limits<double>::infinity(), nan};
    for (const auto target : simdTargets())
    {
        forceSimdTarget(target);
        // Every count up to the whole list, so that each angle also falls in
        // the part after the last full vector.
        for (std::size_t n = 1; n <= x.size(); ++n)
        {
            std::vector<double> s(n), c(n);
            sinCos(x.data(), s.data(), c.data(), n);
            for (std::size_t i = 0; i < n; ++i)
            {
                // Non-finite inputs have no library value to compare against; the only rule for
                // them is that both outputs are NaN.
                if (!std::isfinite(x[i]))
                {
                    EXPECT_TRUE(std::isnan(s[i]) && std::isnan(c[i])) << simdTargetName(target) << " " << x[i];
                    continue;
                }
                EXPECT_NEAR(s[i], std::sin(x[i]), 4e-16) << simdTargetName(target) << " " << x[i];
                EXPECT_NEAR(c[i], std::cos(x[i]), 4e-16) << simdTargetName(target) << " " << x[i];
            }
        }
    }
}

} // namespace
} // namespace quanvel::acoustics
