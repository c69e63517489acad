// The levels the engine computes for arrays of the standard module: what a
// column of twelve small drivers can plausibly give, at 0 dB and at full drive.

#include "acoustics/beams/LoudspeakerClusterImpl.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/VelkorAcousticsImpl.h"
#include "acoustics/tests/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <iostream>

namespace quanvel::acoustics {
namespace {

constexpr double moduleHeight = double(0.984f);

// The broadband level on the array's axis at 10 m, level with the middle of its
// modules, at the array gain given (dB), or at its maximum gain when none is given.
double levelAt10m(int modules, const double* gainDb)
{
    constexpr double top = 4.0;
    auto array = std::dynamic_pointer_cast<LoudspeakerClusterImpl>(testing::standardArray(modules, 1, 0.0, 0.0, top));
    if (!array)
        return 0.0;
    const double set = gainDb ? *gainDb : array->getMaxGain();
    EXPECT_NEAR(array->setGain(set), set, 1e-9);
    auto engine = std::make_shared<VelkorAcousticsImpl>();
    engine->addLoudspeakerCluster(array);
    auto points = std::make_shared<FieldPoints>();
    // The modules hang below the array's position.
    const double middle = top - modules * moduleHeight / 2.0;
    points->addPoint({0.0, 10.0, middle, 1});
    engine->setFieldPoints(1, points);
    engine->recalculate(true);
    const auto levels = testing::levels(engine->getResult(1));
    engine->removeLoudspeakerCluster(array);
    EXPECT_EQ(levels.size(), 1u);
    return levels.empty() ? 0.0 : levels.front();
}

TEST(StandardLevels, OnAxisAt10mArePlausibleForAColumnOfSmallDrivers)
{
    const double zero = 0.0;
    const double oneAt0dB = levelAt10m(1, &zero);
    const double oneAtMax = levelAt10m(1, nullptr);
    const double threeAt0dB = levelAt10m(3, &zero);
    const double threeAtMax = levelAt10m(3, nullptr);
    std::cout << "on axis at 10 m: one module " << oneAt0dB << " dB at 0 dB gain, " << oneAtMax
              << " dB at maximum gain; three modules " << threeAt0dB << " dB at 0 dB gain, " << threeAtMax
              << " dB at maximum gain\n";

    // Twelve drivers of 88 dB at 1 W, 1 m in phase, 20 dB down at 10 m.
    EXPECT_NEAR(oneAt0dB, 88.0 + 20.0 * std::log10(12.0) - 20.0, 2.0);
    // Full drive: 15 W a driver.
    EXPECT_GE(oneAtMax, 98.0);
    EXPECT_LE(oneAtMax, 105.0);
    // Three modules: up to 9.5 dB more, less where their paths differ.
    EXPECT_GT(threeAt0dB, oneAt0dB + 6.0);
    EXPECT_LT(threeAt0dB, oneAt0dB + 9.6);
    EXPECT_LE(threeAtMax, 115.0);
}

TEST(StandardLevels, MaximumGainRaisesTheLevelByExactlyThatGain)
{
    auto array = std::dynamic_pointer_cast<LoudspeakerClusterImpl>(testing::standardArray(1, 1, 0.0, 0.0, 4.0));
    ASSERT_TRUE(array);
    const double maxGain = array->getMaxGain();
    // 15 W a driver is 11.8 dB above 1 W; the beam's filters take their peak off.
    EXPECT_GT(maxGain, 0.0);
    EXPECT_LE(maxGain, 10.0 * std::log10(15.0) + 1e-9);
    const double zero = 0.0;
    EXPECT_NEAR(levelAt10m(1, nullptr) - levelAt10m(1, &zero), maxGain, 0.01);
}

} // namespace
} // namespace quanvel::acoustics
