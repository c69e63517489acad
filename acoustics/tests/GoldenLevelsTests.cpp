// Every level of the golden venues, as an earlier engine computed them (data
// made by tools/golden/make-golden-levels.sh), against today's engine: the
// speed work of the engine must change no result beyond rounding.

#include "acoustics/beams/LoudspeakerRegistry.h"
#include "acoustics/engine/PairSums.h"
#include "acoustics/tests/GoldenVenues.h"
#include "acoustics/tests/SimdTargetsToCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace quanvel::acoustics {
namespace {

// Rounding only: summing the same terms in another order or with fused
// multiply-adds moves a sum by a few units in the last place per term.
constexpr double kRelativeTolerance = 1e-9;

using Golden = std::map<std::string, std::vector<golden::PointLevels>>;

const Golden& goldenLevels()
{
    static const Golden all = [] {
        Golden read;
        std::ifstream in(QUANVEL_TEST_DATA_DIR "/golden-levels.txt");
        std::string line;
        std::vector<golden::PointLevels>* current = nullptr;
        while (std::getline(in, line))
        {
            if (line.rfind("case ", 0) == 0)
            {
                current = &read[line.substr(5)];
                continue;
            }
            if (current == nullptr || line.empty())
                continue;
            std::istringstream fields(line);
            golden::PointLevels point;
            fields >> point.set >> point.id;
            for (double v = 0.0; fields >> v;)
                point.power.push_back(v);
            current->push_back(point);
        }
        return read;
    }();
    return all;
}

bool silent(const std::vector<double>& power)
{
    return std::all_of(power.begin(), power.end(), [](double v) { return v == 0.0; });
}

class GoldenLevels : public ::testing::TestWithParam<golden::Case>
{
protected:
    static void SetUpTestSuite() { LoudspeakerRegistry::getInstance().loadFolder(QUANVEL_LPK_STANDARD_DIR); }
};

// Every instruction set of the summation's vector code this processor runs.
TEST_P(GoldenLevels, MatchTheEarlierEngineOnEveryInstructionSet)
{
    const golden::Case& c = GetParam();
    const auto stored = goldenLevels().find(c.name);
    ASSERT_NE(stored, goldenLevels().end()) << "no golden levels of case " << c.name;
    const auto& expected = stored->second;
    for (const auto target : testing::simdTargetsToCompare())
    {
        forceSimdTarget(target);
        const std::string path = simdTargetName(target);
        const auto actual = golden::calculate(c);
        ASSERT_EQ(actual.size(), expected.size()) << path;

        double largest = 0.0;
        std::size_t silentPoints = 0;
        for (std::size_t i = 0; i < actual.size(); ++i)
        {
            const auto& a = actual[i];
            const auto& e = expected[i];
            ASSERT_EQ(a.set, e.set) << path;
            ASSERT_EQ(a.id, e.id) << path;
            ASSERT_EQ(a.power.size(), e.power.size()) << path << " point " << a.id;
            // A point that hears no array is silent in every band, in both.
            ASSERT_EQ(silent(a.power), silent(e.power)) << path << " point " << a.id;
            silentPoints += silent(e.power) ? 1 : 0;
            for (std::size_t b = 0; b < a.power.size(); ++b)
            {
                const double scale = std::max(std::fabs(a.power[b]), std::fabs(e.power[b]));
                const double difference = scale == 0.0 ? 0.0 : std::fabs(a.power[b] - e.power[b]) / scale;
                largest = std::max(largest, difference);
                EXPECT_LE(difference, kRelativeTolerance) << path << " point " << a.id << " band " << b << ": "
                                                          << a.power[b] << " against " << e.power[b];
            }
        }
        std::printf("%s on %s: largest relative difference %.3g, %zu silent points of %zu\n", c.name.c_str(),
                    path.c_str(), largest, silentPoints, actual.size());
    }
    forceSimdTarget(0);
}

INSTANTIATE_TEST_SUITE_P(Venues, GoldenLevels, ::testing::ValuesIn(golden::cases()),
                         [](const ::testing::TestParamInfo<golden::Case>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
} // namespace quanvel::acoustics
