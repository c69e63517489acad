/*
 * Tests the beam steering of Pyxo10 arrays. For algorithms 1 to 3, a beam from the factory is
 * attached to a cluster of one to three modules, then steered, spread or aimed through its
 * constraints. Its steering taps are checked against the geometry of a plane wave or a circular
 * arc at the current speed of sound. SteeredArray holds the air, cluster, beam and constraints
 * together, and tapsByHeight sorts the taps bottom first so that neighbours can be compared. Other
 * tests cover shading gains, gain clamping and change notifications, band EQ taken from the
 * module, and the spiral's need for twelve transducers.
 */
#include "acoustics/beams/BeamSteerFactory.h"
#include "acoustics/beams/BeamSteerSpiralImpl.h"
#include "acoustics/beams/BeamSteerSymImpl.h"
#include "acoustics/core/ChangeCodes.h"
#include "acoustics/core/Environment.h"
#include "acoustics/core/PropChangeListener.h"
#include "acoustics/tests/Pyxo10Modules.h"
#include "acoustics/tests/CapturingLogger.h"
#include "acoustics/tests/CodeRecorder.h"
#include "acoustics/tests/ScopedAir.h"
#include "src/math/tests/Angles.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quanvel::acoustics {
namespace {

using quanvel::test::kDegree;

using testing::CodeRecorder;

// An array of Pyxo10 modules carrying one beam of the given algorithm, in air
// of 20 degrees Celsius and 0 % humidity.
struct SteeredArray
{
    SteeredArray(int algorithm, unsigned modules) : air(false, 20.0, 0.0)
    {
        cluster = testing::makeArray(modules);
        beam = BeamSteerFactory::instance().createBeamSteer(algorithm);
        // The beam gets its modules only through this call; getSteeringTaps, getEqGain and the
        // rest read from the cluster it joined.
        EXPECT_TRUE(cluster->addBeamSteer(beam));
        constraints = beam->getConstraints();
    }
    // The beams are detached while the cluster is still alive. The ScopedAir member is destroyed
    // last, so the air is restored only after the whole array is gone.
    ~SteeredArray() { cluster->removeAllBeamSteers(); }

    // Both values are set on every call, so the default spread of zero clears a spread left over
    // from an earlier steer on the same array.
    void steer(double steering, double spread = 0.0)
    {
        constraints->setSpread(spread);
        constraints->setSteering(steering);
    }

    // getSteeringTaps lists module 0 first, and module 0 hangs at the top. Sorting ascending by z
    // therefore puts the lowest transducer first. The z values are distinct, since the pitch is
    // 0.082 m, so the unstable sort still gives one order.
    std::vector<SteeringTap> tapsByHeight() const
    {
        auto taps = beam->getSteeringTaps();
        std::sort(taps.begin(), taps.end(),
                  [](const SteeringTap& a, const SteeringTap& b) { return a.z < b.z; });
        return taps;
    }

    // First, so that the air is put back after the array has gone.
    testing::ScopedAir air;
    std::shared_ptr<LoudspeakerClusterImpl> cluster;
    std::shared_ptr<BeamSteer> beam;
    std::shared_ptr<BeamConstraints> constraints;
};

// Seconds per metre, read from the environment on each call, so it follows any change made with
// getEnvironment().set.
double inverseSpeed()
{
    return getEnvironment().getInverseSpeedOfSound();
}

struct SteerCase
{
    int algorithm;
    unsigned modules;
    double degrees;
};

// Lets googletest print a readable case in parameterised failure messages instead of raw bytes.
void PrintTo(const SteerCase& c, std::ostream* os)
{
    *os << "algorithm " << c.algorithm << ", " << c.modules << " modules, " << c.degrees << " deg";
}

class LinearSteering : public ::testing::TestWithParam<SteerCase>
{
};

// A plane wave leaving at elevation s reaches a transducer z higher later by
// z sin(s) / c: the delays grow linearly with height at that slope.
TEST_P(LinearSteering, DelaysGrowAlongTheArrayWithTheSlopeOfTheAngle)
{
    const SteerCase c = GetParam();
    SteeredArray a(c.algorithm, c.modules);
    a.steer(c.degrees * kDegree);
    // Within the limits, the steering angle reads back unchanged, so the delays below are tested
    // at the very angle requested.
    ASSERT_NEAR(a.constraints->getSteering(), c.degrees * kDegree, 1e-12);

    const auto taps = a.tapsByHeight();
    // Twelve taps per module.
    ASSERT_EQ(taps.size(), 12u * c.modules);
    // Metres per second in air of 20 degrees, not any other unit.
    ASSERT_NEAR(1.0 / inverseSpeed(), 343.2, 0.5);
    // Worked example at 10 degrees: sin is about 0.1736, and divided by 343.2 m/s that gives about
    // 5.06e-4 s per metre. Times the 0.082 m pitch, neighbouring delays differ by about 41.5
    // microseconds.
    const double slope = std::sin(c.degrees * kDegree) * inverseSpeed();
    double smallest = taps.front().totalDelay;
    for (std::size_t i = 0; i < taps.size(); ++i) {
        smallest = std::min(smallest, taps[i].totalDelay);
        // With no spread, the whole delay is steering delay and the spread part is exactly zero.
        EXPECT_DOUBLE_EQ(taps[i].totalDelay, taps[i].steeringDelay) << i;
        EXPECT_EQ(taps[i].spreadDelay, 0.0) << i;
        if (i > 0) {
            const double dz = taps[i].z - taps[i - 1].z;
            EXPECT_NEAR(dz, 0.082, 1e-6) << i; // the module's driver pitch, across modules too
            EXPECT_NEAR(taps[i].totalDelay - taps[i - 1].totalDelay, dz * slope, 1e-15) << i;
        }
    }
    // The delays are offset so that the earliest transducer fires at zero.
    EXPECT_EQ(smallest, 0.0);
    // Steered up, the lowest transducer leads; steered down, the highest.
    EXPECT_EQ(c.degrees > 0 ? taps.front().totalDelay : taps.back().totalDelay, 0.0);
}

// Six cases: algorithms 1 and 2, one to three modules, both signs of angle, none beyond 20
// degrees.
INSTANTIATE_TEST_SUITE_P(
    WithinTheLimits, LinearSteering,
    ::testing::Values(SteerCase{1, 1, 10.0}, SteerCase{1, 2, -15.0}, SteerCase{1, 3, 20.0},
                      SteerCase{2, 1, -10.0}, SteerCase{2, 2, 5.0}, SteerCase{2, 3, -20.0}));

TEST(BeamSteering, OppositeAnglesGiveMirroredDelays)
{
    struct Case
    {
        int algorithm;
        double spreadDegrees;
    };
    // Symmetrical beams with a spread, asymmetrical ones steered only.
    for (const Case c : {Case{1, 12.0}, Case{2, 0.0}}) {
        for (unsigned modules : {1u, 2u, 3u}) {
            // Two independent arrays, so the second steer cannot inherit state from the first.
            SteeredArray up(c.algorithm, modules), down(c.algorithm, modules);
            up.steer(8.0 * kDegree, c.spreadDegrees * kDegree);
            down.steer(-8.0 * kDegree, c.spreadDegrees * kDegree);
            const auto u = up.tapsByHeight();
            const auto d = down.tapsByHeight();
            ASSERT_EQ(u.size(), d.size());
            bool anyDelay = false;
            for (std::size_t i = 0; i < u.size(); ++i) {
                // The i-th transducer from the bottom mirrors the i-th from the top.
                const std::size_t mirror = u.size() - 1 - i;
                // Checks the geometry first: heights counted from the bottom of the up-steered
                // array equal heights counted from the top of the down-steered one.
                EXPECT_NEAR(u[i].z - u.front().z, d.back().z - d[mirror].z, 1e-12)
                    << c.algorithm << " " << modules << " " << i;
                EXPECT_NEAR(u[i].totalDelay, d[mirror].totalDelay, 1e-15)
                    << c.algorithm << " " << modules << " " << i;
                // Guards against passing trivially when every delay is zero.
                anyDelay = anyDelay || u[i].totalDelay > 1e-6;
            }
            EXPECT_TRUE(anyDelay);
        }
    }
}

TEST(BeamSteering, SpreadDelaysAreSymmetricAboutTheCentre)
{
    for (unsigned modules : {1u, 2u, 3u}) {
        SteeredArray a(1, modules);
        a.steer(0.0, 15.0 * kDegree);
        const auto taps = a.tapsByHeight();
        const std::size_t n = taps.size();
        for (std::size_t i = 0; i < n / 2; ++i) {
            // The array is centred on z = 0, so the i-th tap from the bottom sits at minus the
            // height of the i-th from the top.
            EXPECT_NEAR(taps[i].z, -taps[n - 1 - i].z, 1e-12) << modules << " " << i;
            EXPECT_NEAR(taps[i].totalDelay, taps[n - 1 - i].totalDelay, 1e-15) << modules << " " << i;
            // A spread beam diverges: the edges wait for the centre.
            if (i > 0) {
                // The taps run from the bottom edge inwards, so each step towards the centre must
                // lower the delay.
                EXPECT_LT(taps[i].totalDelay, taps[i - 1].totalDelay) << modules << " " << i;
            }
        }
        // For 12 taps, n/2 is index 6, the innermost driver just above the centre. It fires first,
        // so its delay is zero.
        EXPECT_NEAR(taps[n / 2].totalDelay, 0.0, 1e-18);
    }
}

TEST(BeamSteering, SpreadArcSubtendsTheFittedOpeningAngle)
{
    // One module, smoothing off, spread 10 degrees: the transducers are delayed
    // onto a circular arc whose chord over the array subtends 15.36329 degrees.
    // A transducer at height z then lies sqrt(R^2 - z^2) from the centre.
    SteeredArray a(1, 1);
    a.steer(0.0, 10.0 * kDegree);
    const auto taps = a.tapsByHeight();
    const double extent = taps.back().z - taps.front().z;
    // The fitted quadratic in the spread angle, evaluated at 10 degrees (100 is 10 squared):
    // -0.17661 + 10.079 + 5.4609 = 15.36329.
    const double gamma = -0.0017661 * 100.0 + 1.0079 * 10.0 + 5.4609;
    EXPECT_NEAR(gamma, 15.36329, 1e-5);
    // A chord of length L subtends gamma on a circle of radius R = L / (2 sin(gamma/2)).
    const double r = extent / (2.0 * std::sin(gamma * kDegree / 2.0));
    // The delays are measured from the innermost driver, so its spread delay is zero and every
    // other driver lags by its extra distance behind the arc.
    const double innermost = taps[taps.size() / 2].z;
    for (const auto& t : taps) {
        const double behind = std::sqrt(r * r - innermost * innermost) - std::sqrt(r * r - t.z * t.z);
        EXPECT_NEAR(t.spreadDelay, behind * inverseSpeed(), 1e-15) << t.z;
    }
    // The edge sits (extent/2) tan(gamma/4) behind the chord's middle.
    EXPECT_NEAR(r - std::sqrt(r * r - taps.front().z * taps.front().z),
                extent / 2.0 * std::tan(gamma * kDegree / 4.0), 1e-12);

    // Below one degree of spread there is no arc at all.
    a.steer(0.0, 0.5 * kDegree);
    // The order of the taps does not matter here, so they are read unsorted. The new spread takes
    // effect through steer alone.
    for (const auto& t : a.beam->getSteeringTaps())
        EXPECT_EQ(t.spreadDelay, 0.0);
}

TEST(BeamSteering, DelaysFollowTheSpeedOfSound)
{
    SteeredArray a(2, 2);
    a.steer(12.0 * kDegree);
    const auto cold = a.tapsByHeight();
    const double coldInverse = inverseSpeed();
    // The air is changed after the first read. tapsByHeight reads the taps again with no explicit
    // recompute, and ScopedAir restores the air afterwards.
    getEnvironment().set(false, 35.0, 0.0);
    const auto warm = a.tapsByHeight();
    const double ratio = inverseSpeed() / coldInverse;
    // Warmer air carries sound faster. The ratio must be clearly below one so that scaling is
    // distinguishable from unchanged delays within the tolerance.
    ASSERT_LT(ratio, 0.99);
    for (std::size_t i = 0; i < cold.size(); ++i)
        EXPECT_NEAR(warm[i].totalDelay, cold[i].totalDelay * ratio, 1e-16) << i;
}

TEST(BeamSteering, AsymmetricalShadingFallsNineDecibelsToTheTop)
{
    SteeredArray a(2, 2);
    // Algorithm 2 has smoothing on without being asked.
    ASSERT_TRUE(a.constraints->getSmoothing());
    a.steer(5.0 * kDegree);
    const auto taps = a.tapsByHeight();
    // -9 dB is an amplitude ratio of about 0.355 from the bottom tap to the top tap.
    EXPECT_NEAR(taps.back().gain / taps.front().gain, std::pow(10.0, -9.0 / 20.0), 1e-12);
    double sumSquares = 0.0;
    for (std::size_t i = 0; i < taps.size(); ++i) {
        sumSquares += taps[i].gain * taps[i].gain;
        if (i > 0) {
            EXPECT_LT(taps[i].gain, taps[i - 1].gain);
        }
    }
    // The gains are normalised so that their squares sum to the tap count, giving an RMS gain of
    // one.
    EXPECT_NEAR(sumSquares, static_cast<double>(taps.size()), 1e-9);
    // The steered-only asymmetrical beam gets no EQ gain.
    EXPECT_EQ(a.beam->getEqGain(), 0.0);
}

TEST(BeamSteering, SymmetricalShadingIsCentredAndNormalised)
{
    SteeredArray a(1, 3);
    // Smoothing is set explicitly here rather than relying on the default for algorithm 1.
    a.constraints->setSmoothing(true);
    a.steer(3.0 * kDegree, 20.0 * kDegree);
    const auto taps = a.tapsByHeight();
    const std::size_t n = taps.size();
    double sumSquares = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        sumSquares += taps[i].gain * taps[i].gain;
        EXPECT_NEAR(taps[i].gain, taps[n - 1 - i].gain, 1e-12);
    }
    EXPECT_NEAR(sumSquares, static_cast<double>(n), 1e-9);
    // Full in the middle (the innermost drivers sit 41 mm off the centre, where
    // the shading has barely started), -9 dB at the ends.
    EXPECT_NEAR(taps.front().gain / taps[n / 2].gain, std::pow(10.0, -9.0 / 20.0), 1e-3);

    // Turning smoothing off brings every gain back to exactly one, with no further steer needed.
    a.constraints->setSmoothing(false);
    for (const auto& t : a.beam->getSteeringTaps())
        EXPECT_DOUBLE_EQ(t.gain, 1.0);
}

TEST(BeamSteering, TapsCarryTheirModuleAndTransducer)
{
    SteeredArray a(1, 3);
    const auto taps = a.beam->getSteeringTaps();
    ASSERT_EQ(taps.size(), 36u);
    EXPECT_EQ(a.beam->getTransducerCount(), 36u);
    EXPECT_EQ(a.beam->getModuleCount(), 3u);
    for (std::size_t i = 0; i < taps.size(); ++i) {
        EXPECT_EQ(taps[i].moduleIndex, static_cast<std::int64_t>(i / 12)) << i;
        EXPECT_EQ(taps[i].transducerIndex, static_cast<std::int64_t>(i % 12)) << i;
    }
    // Module 0 hangs at the top.
    EXPECT_GT(taps.front().z, taps.back().z);
}

TEST(BeamSteering, GainIsClampedAndUnchangedGainRaisesNothing)
{
    SteeredArray a(1, 1);
    CodeRecorder rec;
    // The listener interface lives on BeamSteerImpl, not on the BeamSteer handle.
    auto impl = std::dynamic_pointer_cast<BeamSteerImpl>(a.beam);
    impl->addListener(&rec);
    a.beam->setGain(15.0);
    // 15 dB is clamped to the +10 dB limit. The clamped change still raises exactly one
    // BeamChanged.
    EXPECT_EQ(a.beam->getGain(), 10.0);
    EXPECT_EQ(rec.codes, std::vector<int>{BeamChanged});
    rec.codes.clear();
    // Setting the value already held, after the clamp, notifies no one.
    a.beam->setGain(10.0);
    EXPECT_TRUE(rec.codes.empty());
    a.beam->setGain(-40.0);
    EXPECT_EQ(a.beam->getGain(), -10.0);
    impl->removeListener(&rec);
}

TEST(BeamSteering, WithoutModulesARecomputeDoesNothing)
{
    // The beam never joins a cluster, so it has no modules.
    auto beam = BeamSteerFactory::instance().createBeamSteer(1);
    auto impl = std::dynamic_pointer_cast<BeamSteerImpl>(beam);
    CodeRecorder rec;
    impl->addListener(&rec);
    beam->recompute();
    beam->setGain(3.0);
    EXPECT_TRUE(rec.codes.empty());
    EXPECT_TRUE(beam->getSteeringTaps().empty());
    // The gain is still stored even though nothing is recomputed or announced.
    EXPECT_EQ(beam->getGain(), 3.0);
    impl->removeListener(&rec);
}

TEST(BeamSteerFactory, KnownAlgorithmsOnly)
{
    auto& f = BeamSteerFactory::instance();
    // Algorithm numbers outside 1 to 3 give no beam.
    EXPECT_EQ(f.createBeamSteer(0), nullptr);
    EXPECT_EQ(f.createBeamSteer(4), nullptr);
    for (int a : {1, 2, 3}) {
        const auto beam = f.createBeamSteer(a);
        ASSERT_NE(beam, nullptr);
        EXPECT_EQ(beam->getAlgorithm(), a);
        EXPECT_NE(beam->getConstraints(), nullptr);
        EXPECT_EQ(beam->getMinModuleCount(), 1);
        EXPECT_EQ(beam->getMaxModuleCount(), 3);
        EXPECT_EQ(beam->getMinGain(), -10.0);
        EXPECT_EQ(beam->getMaxGain(), 10.0);
    }
}

TEST(BeamSteering, SpreadBeamTakesItsEqFromTheModule)
{
    SteeredArray a(1, 2);
    a.steer(0.0, 30.0 * kDegree);
    // A spread of 30 degrees on two modules yields a non-zero EQ from the module's tables.
    const double g = a.beam->getEqGain();
    ASSERT_NE(g, 0.0);
    EXPECT_GT(a.beam->getEqFrequency(), 0.0);
    EXPECT_GE(a.beam->getEqShape(), 0.0);
    EXPECT_LE(a.beam->getEqShape(), 10.0);
    const ValueArray bands = std::dynamic_pointer_cast<BeamSteerImpl>(a.beam)->getBandEqGains();
    // Twenty-eight bands, indexed 0 to 27 below.
    ASSERT_EQ(bands.getCount(), 28u);
    // A shelf: near 0 dB in the lowest band, towards -g dB in the highest.
    EXPECT_NEAR(20.0 * std::log10(bands[0]), 0.0, 0.5);
    EXPECT_GT(std::fabs(20.0 * std::log10(bands[27])), 0.5 * std::fabs(g));
    // The shelf goes towards -g dB, so its sign is inverted: a g of -3 dB lifts the top band
    // towards +3 dB, above one.
    EXPECT_EQ(bands[27] > 1.0, g < 0.0);
}

// Reaches the EQ fields as the EQ lookup would write them.
struct EqProbe : BeamSteerSymImpl
{
    // Writes the three EQ fields directly, then returns whatever computeBandEqGains reports. This
    // reaches the band computation without any module tables.
    bool setEq(double frequency, double shape, double gain)
    {
        m_eqFrequency = frequency;
        m_eqShape = shape;
        m_eqGain = gain;
        return computeBandEqGains();
    }
};

using testing::CapturingLogger;

TEST(BeamSteering, BandEqGainsWithoutUsableEqAreOneAndAFailureIsLogged)
{
    EqProbe beam;
    // A working EQ is set first so that the later reset to unity is observable.
    ASSERT_TRUE(beam.setEq(1000.0, 0.5, 6.0));
    ASSERT_LT(beam.getBandEqGains()[27], 0.9);

    CapturingLogger log;
    // A shape of 12 is refused. All band gains drop to one and exactly one message is logged.
    EXPECT_FALSE(beam.setEq(1000.0, 12.0, 6.0));
    for (double v : beam.getBandEqGains())
        EXPECT_EQ(v, 1.0);
    EXPECT_EQ(log.messages.size(), 1);

    // Non-unity gains are restored before the all-zero case so that its reset shows as well.
    ASSERT_TRUE(beam.setEq(1000.0, 0.5, 6.0));
    EXPECT_FALSE(beam.setEq(0.0, 0.0, 0.0)); // EQ data that returned zeros
    for (double v : beam.getBandEqGains())
        EXPECT_EQ(v, 1.0);
    // The all-zero EQ also fails, but adds no log message: the count stays at one.
    EXPECT_EQ(log.messages.size(), 1);
}

TEST(BeamSteering, AModelWithoutTheEqTableLeavesTheBeamWithoutEq)
{
    // Algorithm 1 gets its EQ from a spread and algorithm 3 from its top aim.
    for (int algorithm : {1, 3}) {
        SteeredArray a(algorithm, 2);
        if (algorithm == 1) {
            a.steer(0.0, 30.0 * kDegree);
        } else {
            double topRear = 5.0 * kDegree;
            a.constraints->setTopRear(topRear, 25.0);
        }
        ASSERT_NE(a.beam->getEqGain(), 0.0) << algorithm;
        auto impl = std::dynamic_pointer_cast<BeamSteerImpl>(a.beam);
        ASSERT_NE(impl->getBandEqGains()[27], 1.0) << algorithm;

        // The first module loses its EQ tables: the beam's EQ from before must
        // not stay behind.
        a.cluster->getChildren<LoudspeakerImpl>().front()->setEQData({});
        // The beam is recomputed explicitly after the module's tables are emptied.
        a.beam->recompute();
        EXPECT_EQ(a.beam->getEqGain(), 0.0) << algorithm;
        EXPECT_EQ(a.beam->getEqFrequency(), 0.0) << algorithm;
        for (double v : impl->getBandEqGains())
            EXPECT_EQ(v, 1.0) << algorithm;
    }
}

TEST(BeamSteering, SpiralCurvesWithoutSteeringOrShading)
{
    SteeredArray a(3, 1);
    double topRear = 5.0 * kDegree;
    a.constraints->setTopRear(topRear, 25.0);
    double bottomFront = -20.0 * kDegree, distance = 8.0;
    a.constraints->setBottomFront(bottomFront, distance);

    const auto taps = a.beam->getSteeringTaps();
    ASSERT_EQ(taps.size(), 12u);
    double largest = 0.0, smallest = 1.0;
    for (const auto& t : taps) {
        // The spiral uses neither steering delay nor shading: its whole delay is spread delay and
        // every gain is one.
        EXPECT_EQ(t.steeringDelay, 0.0);
        EXPECT_EQ(t.gain, 1.0);
        largest = std::max(largest, t.totalDelay);
        smallest = std::min(smallest, t.totalDelay);
    }
    // As in the other algorithms, the earliest transducer fires at zero, while a real curve leaves
    // the largest delay above 10 microseconds.
    EXPECT_EQ(smallest, 0.0);
    EXPECT_GT(largest, 1e-5);

    auto spiral = std::dynamic_pointer_cast<BeamSteerSpiralImpl>(a.beam);
    ASSERT_NE(spiral, nullptr);
    EXPECT_GT(spiral->getUpperAimPoint().z, spiral->getLowerAimPoint().z);
    EXPECT_GT(spiral->getOpeningAngle(), 0.0);
    // The lower transducers aim further down: their neighbour-to-neighbour delay
    // steps fall the way a downward-steered plane wave's would.
    const double upperStep = taps[1].spreadDelay - taps[0].spreadDelay;
    // Taps come from getSteeringTaps unsorted, top first, so index 0 is the top driver and 11 the
    // bottom.
    const double lowerStep = taps[11].spreadDelay - taps[10].spreadDelay;
    EXPECT_GT(lowerStep, upperStep);
}

TEST(BeamSteering, SpiralNeedsTwelveTransducers)
{
    const testing::ScopedAir air(false, 20.0, 0.0);
    auto module = testing::makePyxo10();
    // Two amplifier channels fewer: ten drivers left.
    const auto transformers = module->getChildren<Transformer>();
    // Removing the first and last Transformer children leaves the module with ten drivers.
    ASSERT_TRUE(module->removeChild(transformers.front()));
    ASSERT_TRUE(module->removeChild(transformers.back()));
    auto cluster = std::make_shared<LoudspeakerClusterImpl>();
    ASSERT_TRUE(cluster->connectComponent(module));
    auto beam = BeamSteerFactory::instance().createBeamSteer(3);
    ASSERT_TRUE(cluster->addBeamSteer(beam));
    double topRear = 5.0 * kDegree;
    beam->getConstraints()->setTopRear(topRear, 25.0);

    const auto taps = beam->getSteeringTaps();
    // With ten transducers, the spiral leaves every delay at zero and every gain at one.
    ASSERT_EQ(taps.size(), 10u);
    for (const auto& t : taps) {
        EXPECT_EQ(t.totalDelay, 0.0);
        EXPECT_EQ(t.gain, 1.0);
    }
    // The beams are detached before the cluster goes. The ScopedAir, declared first, restores the
    // air last.
    cluster->removeAllBeamSteers();
}

} // namespace
} // namespace quanvel::acoustics
