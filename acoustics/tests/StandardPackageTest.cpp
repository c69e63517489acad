// The generated standard package, loaded as every later subsystem will load it.

#include "PackageTestSupport.h"

#include "acoustics/packages/EQDataSpread.h"
#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/packages/PackageLoading.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quanvel::acoustics;
using quanvel::math::Vec3;

namespace {
std::shared_ptr<LoudspeakerImpl> prototype()
{
    // The function-local static loads the package once, and every test shares that one prototype.
    // If loading fails, each test stops at its ASSERT_TRUE. No test may change the prototype,
    // which is why the copy test works on a copy.
    static const auto loaded = tryLoadLoudspeakerPackage(quanvel::acoustics::test::standardPackage().getFullPathName().toStdString());
    return loaded;
}

// The float 0.984 widened to double, so tolerances of 1e-9 compare against the height exactly as
// the package stores it.
constexpr double packageModuleHeight = double(0.984f);
// Third-octave bands from 31.5 Hz: 31.5, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500,
// 630, 800, 1000. That puts 1 kHz at index 15, 125 Hz at 6 and 8 kHz at 24.
constexpr int band1k = 15; // 1 kHz in the 28-band grid from 31.5 Hz
} // namespace

TEST(StandardPackage, DescribesThePyxo10Module)
{
    auto m = prototype();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->getName(), "Pyxo10");
    EXPECT_EQ(m->getFamily(), "Pyxo");
    EXPECT_EQ(m->getDescription(), "Pyxo10 Powered Beam-steering Array Loudspeaker");
    EXPECT_EQ(m->getMaxBeamSteers(), 2);
    EXPECT_TRUE(m->supportsBeamSteering());
    EXPECT_EQ(m->getSupportedAlgorithms(), (std::vector<int>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(m->getComponentValue(), 14.5);
    // Only the first bill-of-materials entry is checked by name and count.
    ASSERT_EQ(m->getBOM().size(), 2u);
    EXPECT_EQ(m->getBOM().at(0).name, "Pyxo10");
    EXPECT_EQ(m->getBOM().at(0).count, 1);
}

TEST(StandardPackage, TwelveDriversEachOnItsOwnChannelSharingOneDirectivity)
{
    auto m = prototype();
    ASSERT_TRUE(m);
    ASSERT_EQ(m->getTransducers().size(), 12u);
    ASSERT_EQ(m->getTransformers().size(), 12u);
    ASSERT_EQ(m->getPolars().size(), 1u);
    for (size_t i = 0; i < 12; ++i)
    {
        EXPECT_EQ(m->getTransducers()[i]->getIndex(), int(i));
        // Each driver's transformer id matches the transformer at the same index, so drivers and
        // channels pair one to one.
        EXPECT_EQ(m->getTransducers()[i]->getTransformerId(), m->getTransformers()[i]->getTransformerId());
        EXPECT_EQ(m->getTransformers()[i]->getLevel(), 100);
        EXPECT_EQ(m->getTransducers()[i]->getGainFactor(), 1.0);
    }
    // The prototype keeps the model's positions, about the module's middle: top
    // driver first, 82 mm pitch.
    EXPECT_NEAR(m->getTransducers().front()->getPosition().z, packageModuleHeight / 2 - 0.041, 1e-6);
    // Twelve drivers at an 82 mm pitch span 11 × 0.082 = 0.902 m, so they sit from 0.451 m down to
    // -0.451 m about the middle of the 0.984 m module.
    EXPECT_NEAR(m->getTransducers().back()->getPosition().z, -packageModuleHeight / 2 + 0.041, 1e-6);
}

TEST(StandardPackage, OutlineHangsBelowTheModulesOriginAndIsOneModuleHigh)
{
    auto m = prototype();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->getFaces().size(), 6u);
    for (const auto& face : m->getFaces())
        EXPECT_EQ(face.points.size(), 4u);
    EXPECT_NEAR(m->getHeight(), packageModuleHeight, 1e-9);
    EXPECT_NEAR(m->getWidth(), 0.15, 1e-6);
    EXPECT_NEAR(m->getDepth(), 0.12, 1e-6);
    // Moved down by half its height when loaded: its top is the module's
    // mounting point.
    const auto box = m->getBoundingBox();
    // Half the height, 0.492 m, is subtracted on load, so the box runs from -0.984 m up to 0.
    EXPECT_NEAR(box.min.z, -packageModuleHeight, 1e-9);
    EXPECT_NEAR(box.max.z, 0.0, 1e-9);
}

TEST(StandardPackage, BelowMountingPointIsNamedAfterTheModelAndOneModuleDown)
{
    auto m = prototype();
    ASSERT_TRUE(m);
    const auto& set = m->getConnections();
    EXPECT_EQ(set.name, "Pyxo10");
    ASSERT_EQ(set.connections.size(), 1u);
    const auto& below = set.connections.front();
    EXPECT_EQ(below.name, m->getName());
    EXPECT_EQ(below.side, 2);
    EXPECT_EQ(below.flags, 1);
    // The origin carried through the connection's transform is the next module's mounting point.
    // It lies straight below, one module height down, so modules stack downwards.
    const Vec3 next = quanvel::math::TransformPoint(below.transform, {0, 0, 0});
    EXPECT_NEAR(next.x, 0.0, 1e-12);
    EXPECT_NEAR(next.z, -packageModuleHeight, 1e-6);
}

TEST(StandardPackage, CopiesLinkTheirDriversCentredUnderTheirChannels)
{
    auto m = prototype();
    ASSERT_TRUE(m);
    // Copy construction yields a linked instance with a new id, whose children are the twelve
    // transformers, each with its driver below it.
    auto copy = std::make_shared<LoudspeakerImpl>(*m);
    EXPECT_TRUE(copy->isLinked());
    EXPECT_NE(copy->getId(), m->getId());
    EXPECT_EQ(copy->getChildren<Transformer>().size(), 12u);
    const auto drivers = copy->getDescendants<Transducer>();
    ASSERT_EQ(drivers.size(), 12u);
    int expected = 0;
    for (const auto& d : drivers)
    {
        EXPECT_EQ(d->getIndex(), expected++);
        // Every driver of the copy points at the prototype's single polar, not at a copy of it.
        EXPECT_EQ(d->getPolar().lock(), m->getPolars().front());
    }
    // Moved with the outline: in their slots below the mounting point.
    EXPECT_NEAR(drivers.front()->getPosition().z, -0.041, 1e-6);
    // The copy's drivers follow the outline's move: the top one is at -0.041 m and the bottom one
    // at -0.984 + 0.041 = -0.943 m.
    EXPECT_NEAR(drivers.back()->getPosition().z, -packageModuleHeight + 0.041, 1e-6);
    // The prototype itself is never moved.
    EXPECT_NEAR(m->getTransducers().front()->getPosition().z, packageModuleHeight / 2 - 0.041, 1e-6);
}

TEST(StandardPackage, EQTablesAnswerForSpreadAndSpiralOnly)
{
    auto m = prototype();
    ASSERT_TRUE(m);
    const auto& eq = m->getEQData();
    ASSERT_EQ(eq.count(1), 1u);
    ASSERT_EQ(eq.count(3), 1u);
    // Keys 1 and 3 hold the spread and spiral tables. Key 2 has no table, though algorithm 2 is
    // listed as supported.
    EXPECT_EQ(eq.count(2), 0u);
    ASSERT_TRUE(eq.at(1) && eq.at(3));

    const auto spread = eq.at(1)->getEQ(EQRequestDataSpread(false, 20, 1));
    EXPECT_DOUBLE_EQ(spread.lowCutFreq, 3000);
    EXPECT_DOUBLE_EQ(spread.tilt, 1.5);
    EXPECT_DOUBLE_EQ(spread.boostOrCut, -2.25);
    // Halfway between 20 and 25 degrees, shading on.
    const auto between = eq.at(1)->getEQ(EQRequestDataSpread(true, 22.5, 2));
    // With shading on, 22.5 degrees falls between the 20 and 25 degree rows. The tilt comes out
    // between the rows rather than snapping to either one.
    EXPECT_NEAR(between.tilt, 1.5625, 1e-12);
    EXPECT_EQ(eq.at(1)->getEQ(EQRequestDataSpread(false, 0, 1)).boostOrCut, 0.0);

    const auto spiral = eq.at(3)->getEQ(EQRequestDataSpiral(3, 12, 33, 18));
    // The tolerance is 0.01 because the table stores this frequency to six significant digits.
    EXPECT_NEAR(spiral.lowCutFreq, 2500 / std::sqrt(3.0), 0.01); // six digits in the table
    EXPECT_DOUBLE_EQ(spiral.tilt, 1.5);
    EXPECT_NEAR(spiral.boostOrCut, -(5.0 * 30 / 70 * (1 + 10 / 60.0) + 0.4), 1e-5);
    EXPECT_EQ(eq.at(3)->getEQ(EQRequestDataSpiral(4, 0, 30, 10)).tilt, 0.0);
}

TEST(StandardPackage, OnAxisBandsSumTo88dBAt1WAndFullDriveIs15W)
{
    auto m = prototype();
    ASSERT_TRUE(m);
    const auto polar = m->getPolars().front();
    const auto onAxis = polar->lookup({1, 0, 0});
    ASSERT_EQ(onAxis.getLevel().getCount(), 28u);
    // The engine sums the bands as powers: one driver at 1 W, 1 m, broadband.
    double power = 0.0;
    for (double pa : onAxis.getLevel())
        power += (pa / 2e-5) * (pa / 2e-5);
    EXPECT_NEAR(10 * std::log10(power), 88.0, 0.01);
    // Drive headroom as a power ratio in every band.
    const auto& headroom = polar->getBandArray(4);
    ASSERT_EQ(headroom.getCount(), 28u);
    for (double v : headroom)
        EXPECT_NEAR(v, 15.0, 1e-6);
}

TEST(StandardPackage, DirectivityIsFlatInThePassBandAndFallsOffAxisAndBehind)
{
    auto m = prototype();
    ASSERT_TRUE(m);
    const auto polar = m->getPolars().front();
    EXPECT_EQ(polar->getAzimuthPoints(), 72u);
    EXPECT_EQ(polar->getPolarPoints(), 37u);
    auto dB = [](double pa) { return 20 * std::log10(pa / 2e-5); };

    const auto onAxis = polar->lookup({1, 0, 0});
    ASSERT_EQ(onAxis.getLevel().getCount(), 28u);
    // Index band1k - 3 = 12 is 500 Hz.
    EXPECT_NEAR(dB(onAxis.getLevel()[band1k]), dB(onAxis.getLevel()[band1k - 3]), 0.1); // 1 kHz and 500 Hz
    // Low-frequency roll-off of the small driver: well down at 31.5 Hz.
    EXPECT_LT(dB(onAxis.getLevel()[0]), dB(onAxis.getLevel()[band1k]) - 15.0);
    EXPECT_GT(dB(onAxis.getLevel()[0]), dB(onAxis.getLevel()[band1k]) - 35.0);

    const auto side = polar->lookup({0, 1, 0});
    const auto behind = polar->lookup({-1, 0, 0});
    const int band8k = 24, band125 = 6;
    // Nearly omnidirectional at low frequencies, narrow at high ones.
    EXPECT_NEAR(dB(side.getLevel()[band125]), dB(onAxis.getLevel()[band125]), 1.0);
    EXPECT_LT(dB(side.getLevel()[band8k]), dB(onAxis.getLevel()[band8k]) - 15.0);
    EXPECT_LT(behind.getLevel()[band1k], side.getLevel()[band1k]);
    // Axially symmetric: the azimuth changes nothing.
    const auto a = polar->lookup({0.5, 0.5, 0});
    const auto b = polar->lookup({0.5, 0, -0.5});
    for (int k = 0; k < 28; ++k)
        EXPECT_NEAR(a.getLevel()[k], b.getLevel()[k], 1e-12 + 1e-9 * a.getLevel()[k]);
}
