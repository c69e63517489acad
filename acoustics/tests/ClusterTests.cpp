/*
 * Tests LoudspeakerClusterImpl: how modules connect and stack, renumbering after removal, and gain
 * and delay clamping. It also covers mute propagation, the beam limit, the per-tap beam filters,
 * the maximum gain set by module headroom and beam peak, band gain scaling when two beams leave no
 * headroom, concurrent readers and the design of per-channel transducer filters. WatchedArray
 * attaches a CodeRecorder to an array for a test's lifetime, so change codes can be counted. The
 * expected numbers rest on the standard module: 12 transducers, 0.984 m between mounting points,
 * 28 bands and two beams at most.
 */
#include "acoustics/beams/BeamSteerAsymImpl.h"
#include "acoustics/beams/BeamSteerFactory.h"
#include "acoustics/beams/BeamSteerImpl.h"
#include "acoustics/beams/FirDesign.h"
#include "acoustics/core/ChangeCodes.h"
#include "acoustics/core/Environment.h"
#include "acoustics/core/PropChangeListener.h"
#include "acoustics/engine/ArrivalsSum.h"
#include "acoustics/tests/Pyxo10Modules.h"
#include "acoustics/tests/CapturingLogger.h"
#include "acoustics/tests/CodeRecorder.h"
#include "acoustics/tests/ScopedAir.h"
#include "src/math/tests/Angles.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace quanvel::acoustics {
namespace {

using quanvel::test::kDegree;
// The standard module's mounting point hangs the next module this far below.
constexpr double kModuleHeight = 0.984;

using testing::CodeRecorder;

// An array with a recorder on its notifier.
struct WatchedArray
{
    // Registers the recorder at construction; the destructor removes it before dropping the beams,
    // so the BeamChanged codes raised by that removal go unrecorded.
    explicit WatchedArray(unsigned modules) : cluster(testing::makeArray(modules))
    {
        cluster->addListener(&rec);
    }
    ~WatchedArray()
    {
        cluster->removeListener(&rec);
        cluster->removeAllBeamSteers();
    }
    std::shared_ptr<BeamSteer> addBeam(int algorithm)
    {
        // Adds a factory-made beam of the given algorithm; a refusal records a failure, but the
        // beam is still returned.
        auto beam = BeamSteerFactory::instance().createBeamSteer(algorithm);
        EXPECT_TRUE(cluster->addBeamSteer(beam));
        return beam;
    }
    std::shared_ptr<LoudspeakerClusterImpl> cluster;
    CodeRecorder rec;
};

TEST(Cluster, ANewArrayIsEmpty)
{
    // A default-constructed array has no modules: the 50 dB gain cap with 0 dB gain leaves 50 dB
    // headroom, and with no beam slots addBeamSteer fails.
    LoudspeakerClusterImpl c;
    EXPECT_EQ(c.getMaxGain(), 50.0);
    EXPECT_EQ(c.getGain(), 0.0);
    EXPECT_EQ(c.getGainHeadroom(), 50.0);
    EXPECT_EQ(c.getDelay(), 0.0);
    EXPECT_FALSE(c.isMuted());
    EXPECT_EQ(c.getMaxBeamSteers(), 0u);
    EXPECT_FALSE(c.supportsBeamSteering());
    EXPECT_FALSE(c.addBeamSteer(BeamSteerFactory::instance().createBeamSteer(1)));
    EXPECT_TRUE(c.getSupportedAlgorithms().empty());
    EXPECT_EQ(c.getHeight(), 0.0);
    EXPECT_EQ(c.getWidth(), 0.0);
    EXPECT_TRUE(math::Vec3::IsZero(c.getBoundingBox().min));
    EXPECT_TRUE(c.getTransducerFilters().empty());
}

TEST(Cluster, ModulesStackDownwardsThroughTheirConnection)
{
    WatchedArray w(0);
    for (unsigned i = 0; i < 3; ++i) {
        auto m = testing::makePyxo10();
        ASSERT_TRUE(w.cluster->canConnectComponent(m));
        ASSERT_TRUE(w.cluster->connectComponent(m));
        // Module i lands at z = -0.984 × i with index i, so the third hangs at -1.968 and the
        // stack spans 2.952 m.
        EXPECT_NEAR(m->getPosition().z, -kModuleHeight * i, 1e-12) << i;
        EXPECT_EQ(m->getIndex(), static_cast<int>(i));
    }
    EXPECT_EQ(w.rec.count(ComponentAdded), 3);
    EXPECT_EQ(w.cluster->getComponentCount(), 3u);
    EXPECT_NEAR(w.cluster->getHeight(), 3 * kModuleHeight, 1e-6);
    // The modules hang below the array's origin, its top point.
    EXPECT_NEAR(w.cluster->getBoundingBox().max.z, 0.0, 1e-6);
    EXPECT_NEAR(w.cluster->getBoundingBox().min.z, -3 * kModuleHeight, 1e-6);
    // Once modules are present the array allows two beams and algorithms 1, 2 and 3.
    EXPECT_EQ(w.cluster->getMaxBeamSteers(), 2u);
    EXPECT_EQ(w.cluster->getSupportedAlgorithms(), (std::vector<int>{1, 2, 3}));
    EXPECT_NEAR(w.cluster->getComponentTotal(), 3 * 14.5, 1e-5);

    auto fourth = testing::makePyxo10();
    // The array takes three of these modules; a fourth and a null are both refused without
    // changing the count.
    EXPECT_FALSE(w.cluster->canConnectComponent(fourth));
    EXPECT_FALSE(w.cluster->connectComponent(fourth));
    EXPECT_EQ(w.cluster->getComponentCount(), 3u);
    EXPECT_FALSE(w.cluster->connectComponent(nullptr));
}

TEST(Cluster, AModelWithoutAMatchingMountingPointIsRefused)
{
    const juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                  .getChildFile("quanvel-cluster-" + juce::Uuid().toString());
    ASSERT_TRUE(testing::writePyxo10Variant(folder.getChildFile("Other.lpk"), "Pyxo", "Other"));
    testing::makePyxo10(); // the standard model first, as every test sees it
    LoudspeakerRegistry::getInstance().loadFolder(folder.getFullPathName().toStdString());
    // The folder is deleted right after loading, and the later createLoudspeaker still succeeds.
    folder.deleteRecursively();
    const auto other = LoudspeakerRegistry::getInstance().createLoudspeaker("Other");
    ASSERT_NE(other, nullptr);

    WatchedArray w(1);
    // The variant is refused by canConnectComponent and connectComponent alike, and no
    // ComponentAdded is raised.
    EXPECT_FALSE(w.cluster->canConnectComponent(other));
    EXPECT_FALSE(w.cluster->connectComponent(other));
    EXPECT_EQ(w.cluster->getComponentCount(), 1u);
    EXPECT_EQ(w.rec.count(ComponentAdded), 0);
}

TEST(Cluster, RemovingTheMiddleModuleRenumbersAndKeepsPositions)
{
    WatchedArray w(3);
    const auto list = w.cluster->getChildren<LoudspeakerImpl>();
    const std::vector<std::shared_ptr<LoudspeakerImpl>> modules(list.begin(), list.end());
    ASSERT_EQ(modules.size(), 3u);
    // Removing index 1 renumbers the last module to 1 but leaves it at -2 × 0.984, so a gap
    // remains where the middle module was.
    w.cluster->removeComponentAt(1);
    EXPECT_EQ(w.rec.count(ComponentRemoved), 1);
    EXPECT_EQ(modules[0]->getIndex(), 0);
    EXPECT_EQ(modules[2]->getIndex(), 1);
    EXPECT_NEAR(modules[2]->getPosition().z, -2 * kModuleHeight, 1e-12);
    // Removing a module that is no longer a child, or an index past the end, raises nothing and
    // keeps the count at 2.
    w.cluster->removeComponent(modules[1]); // no longer a child
    w.cluster->removeComponentAt(5);
    EXPECT_EQ(w.rec.count(ComponentRemoved), 1);
    EXPECT_EQ(w.cluster->getComponentCount(), 2u);
}

TEST(Cluster, GainAndDelayAreClampedAndChangesRaisedOnce)
{
    WatchedArray w(1);
    // setGain returns the value it kept: -100 dB is clamped to the -60 dB floor, and anything
    // above getMaxGain to that maximum.
    EXPECT_EQ(w.cluster->setGain(-100.0), -60.0);
    EXPECT_NEAR(w.cluster->getGain(), -60.0, 1e-9);
    const double max = w.cluster->getMaxGain();
    EXPECT_EQ(w.cluster->setGain(max + 20.0), max);
    w.rec.codes.clear();
    w.cluster->setGain(-3.0);
    w.cluster->setGain(-3.0);
    // Setting the same gain twice raises a single GainChanged.
    EXPECT_EQ(w.rec.codes, std::vector<int>{GainChanged});
    // Unit 0 yields the amplitude ratio: -3 dB gives 10^(-3/20), about 0.708.
    EXPECT_NEAR(w.cluster->getGainIn(0), std::pow(10.0, -3.0 / 20.0), 1e-12);

    // A negative delay is clamped to 0.
    EXPECT_EQ(w.cluster->setDelay(-5.0), 0.0);
    EXPECT_EQ(w.cluster->getDelay(), 0.0);
    w.rec.codes.clear();
    EXPECT_EQ(w.cluster->setDelay(2.5), 2.5);
    w.cluster->setDelay(2.5);
    EXPECT_EQ(w.rec.codes, std::vector<int>{DelayChanged});
    // Unit 0 turns the stored 2.5 into 0.0025.
    EXPECT_DOUBLE_EQ(w.cluster->getDelayIn(0), 0.0025);
}

TEST(Cluster, MuteReachesTheModulesAndRaisesOnChangeOnly)
{
    WatchedArray w(2);
    w.cluster->setMuted(true);
    // Muting an already muted array raises no second MuteChanged.
    w.cluster->setMuted(true);
    EXPECT_EQ(w.rec.count(MuteChanged), 1);
    for (const auto& m : w.cluster->getChildren<LoudspeakerImpl>())
        EXPECT_TRUE(m->isMuted());
    // Muting a muted array raises nothing but still reaches every module.
    const auto first = w.cluster->getChildren<LoudspeakerImpl>().front();
    first->setMuted(false);
    // Re-muting the muted array still pushes the state down, so the module unmuted by hand is
    // muted again, silently.
    w.cluster->setMuted(true);
    EXPECT_TRUE(first->isMuted());
    EXPECT_EQ(w.rec.count(MuteChanged), 1);

    // Toggling flips the state and raises the code like any other change.
    w.cluster->toggleMuted();
    EXPECT_FALSE(w.cluster->isMuted());
    EXPECT_EQ(w.rec.count(MuteChanged), 2);
}

TEST(Cluster, PlacementRaisesTheTransformChange)
{
    WatchedArray w(1);
    w.cluster->setPosition({1.0, 2.0, 3.0});
    EXPECT_EQ(w.rec.count(TransformChanged), 1);
    // Setting an unchanged position raises no further TransformChanged.
    w.cluster->setPosition({1.0, 2.0, 3.0});
    EXPECT_EQ(w.rec.count(TransformChanged), 1);
}

TEST(Cluster, AtMostTwoBeamsAndEachRemovalRaisesABeamChange)
{
    WatchedArray w(2);
    auto b0 = w.addBeam(1);
    auto b1 = w.addBeam(2);
    // A third beam is refused once the two slots are taken.
    EXPECT_FALSE(w.cluster->addBeamSteer(BeamSteerFactory::instance().createBeamSteer(3)));
    EXPECT_EQ(w.cluster->getBeamSteerCount(), 2u);
    // Each added beam is told the array's module count, here 2.
    EXPECT_EQ(b0->getModuleCount(), 2u);
    EXPECT_EQ(b1->getConstraints()->getModuleCount(), 2u);
    EXPECT_EQ(w.cluster->getBeamSteerAt(1), b1);
    EXPECT_EQ(w.cluster->getBeamSteerAt(2), nullptr);

    w.rec.codes.clear();
    w.cluster->removeAllBeamSteers();
    EXPECT_EQ(w.cluster->getBeamSteerCount(), 0u);
    // Removing all beams raises one BeamChanged per beam and detaches each, so their module count
    // drops to 0.
    EXPECT_EQ(w.rec.count(BeamChanged), 2);
    EXPECT_EQ(b0->getModuleCount(), 0u);

    // A removed beam no longer reaches the array.
    w.rec.codes.clear();
    // Changes on a detached beam no longer reach the array's listeners.
    b0->setGain(4.0);
    EXPECT_TRUE(w.rec.codes.empty());
}

TEST(Cluster, BeamsFollowModuleChangesAndKeepTheirSpread)
{
    WatchedArray w(2);
    auto beam = w.addBeam(1);
    double spread = 35.0 * kDegree;
    ASSERT_TRUE(beam->getConstraints()->setSpread(spread));
    // Connecting a third module updates the attached beam to 3 modules and 36 taps (3 × 12) while
    // its 35° spread is kept.
    w.cluster->connectComponent(testing::makePyxo10());
    EXPECT_EQ(beam->getModuleCount(), 3u);
    EXPECT_EQ(beam->getSteeringTaps().size(), 36u);
    EXPECT_NEAR(beam->getConstraints()->getSpread(), 35.0 * kDegree, 1e-12);
}

TEST(Cluster, BeamFiltersCarryTapGainAndDelay)
{
    const testing::ScopedAir air(false, 20.0, 0.0);
    WatchedArray w(2);
    auto beam = w.addBeam(2); // asymmetrical: no EQ
    double s = 12.0 * kDegree;
    beam->getConstraints()->setSteering(s);
    beam->getConstraints()->setSmoothing(true);
    ASSERT_EQ(beam->getEqGain(), 0.0);

    for (const SteeringTap& tap : beam->getSteeringTaps()) {
        // A flat unit spectrum, so the filter's effect shows directly as level and phase.
        BandSpectrum s0(LevelUnit::Amplitude, 1.0);
        w.cluster->applyBeamFilter(s0, 0, tap.moduleIndex, tap.transducerIndex);
        for (std::size_t k = 0; k < 28; ++k) {
            // Each band takes the tap's gain as level and its total delay as phase.
            ASSERT_NEAR(s0.getLevel()[k], tap.gain, 1e-12);
            ASSERT_NEAR(s0.getPhase()[k], tap.totalDelay, 1e-15);
        }
    }
    // With a single beam no band is scaled down: every band gain is 1.
    const BandSpectrum bandGains = w.cluster->getBandGains();
    for (double v : bandGains.getLevel())
        EXPECT_EQ(v, 1.0);

    // No filter for an unknown transducer or beam: the spectrum stays as it was.
    BandSpectrum s1(LevelUnit::Amplitude, 0.5);
    // Module 7 does not exist and beam 1 was never added; both calls leave the spectrum as it was.
    w.cluster->applyBeamFilter(s1, 0, 7, 0);
    w.cluster->applyBeamFilter(s1, 1, 0, 0);
    EXPECT_EQ(s1.getLevel()[3], 0.5);
    EXPECT_EQ(s1.getPhase()[3], 0.0);
}

// A beam whose EQ is set as an EQ lookup would set it; the asymmetrical
// recompute leaves the EQ as it is.
struct EqBeam : BeamSteerAsymImpl
{
    // Band k gets 0.5 + k / 100, so that a shifted band shows.
    static double bandGain(std::size_t k) { return 0.5 + static_cast<double>(k) / 100.0; }

    void setEq(double frequency, double gain)
    {
        {
            // The fields are written under the beam's own lock, and BeamChanged is raised only
            // after it is released.
            std::lock_guard<std::recursive_timed_mutex> lock(m_lock);
            m_eqFrequency = frequency;
            m_eqGain = gain;
            for (std::size_t k = 0; k < m_bandEqGains.getCount(); ++k)
                m_bandEqGains[k] = bandGain(k);
        }
        propChanged(BeamChanged);
    }
};

TEST(Cluster, BeamFiltersCarryTheBandEqOnlyWhenTheBeamHasOne)
{
    WatchedArray w(2);
    const auto beam = std::make_shared<EqBeam>();
    ASSERT_TRUE(w.cluster->addBeamSteer(beam));
    ASSERT_EQ(beam->getBandEqGains().getCount(), 28u);

    struct Case
    {
        double frequency, gain;
        bool applied;
    };
    // The band EQ shows only when the frequency is above 0 and the gain is non-zero: (1000, 6) and
    // (125, -3) apply it, while a zero gain, a zero frequency or a negative frequency leave every
    // band at the tap gain.
    for (const Case c : {Case{1000.0, 6.0, true}, Case{1000.0, 0.0, false},
                         Case{0.0, 6.0, false}, Case{-50.0, -3.0, false},
                         Case{125.0, -3.0, true}}) {
        beam->setEq(c.frequency, c.gain);
        const auto taps = beam->getSteeringTaps();
        // Two modules of 12 transducers give 24 taps.
        ASSERT_EQ(taps.size(), 24u);
        for (const SteeringTap& tap : taps) {
            BandSpectrum s(LevelUnit::Amplitude, 1.0);
            w.cluster->applyBeamFilter(s, 0, tap.moduleIndex, tap.transducerIndex);
            for (std::size_t k = 0; k < 28; ++k)
                ASSERT_NEAR(s.getLevel()[k], tap.gain * (c.applied ? EqBeam::bandGain(k) : 1.0),
                            1e-12)
                    << "f " << c.frequency << " gain " << c.gain << " band " << k;
        }
    }
}

TEST(Cluster, ASpreadBeamsFiltersCarryItsLookedUpEq)
{
    WatchedArray w(2);
    auto beam = w.addBeam(1);
    double spread = 30.0 * kDegree;
    beam->getConstraints()->setSpread(spread);
    // A spread beam of algorithm 1 gets a non-zero EQ gain from its lookup, and its top band
    // differs from 1 by more than 0.05, so a missing EQ would show.
    ASSERT_NE(beam->getEqGain(), 0.0);
    const ValueArray eq = std::dynamic_pointer_cast<BeamSteerImpl>(beam)->getBandEqGains();
    ASSERT_GT(std::fabs(eq[27] - 1.0), 0.05);
    for (const SteeringTap& tap : beam->getSteeringTaps()) {
        BandSpectrum s(LevelUnit::Amplitude, 1.0);
        w.cluster->applyBeamFilter(s, 0, tap.moduleIndex, tap.transducerIndex);
        for (std::size_t k = 0; k < 28; ++k)
            ASSERT_NEAR(s.getLevel()[k], tap.gain * eq[k], 1e-12) << k;
    }
}

TEST(Cluster, BeamGainScalesItsFilters)
{
    WatchedArray w(1);
    auto beam = w.addBeam(2);
    beam->setGain(6.0);
    const SteeringTap tap = beam->getSteeringTaps().front();
    BandSpectrum s(LevelUnit::Amplitude, 1.0);
    w.cluster->applyBeamFilter(s, 0, tap.moduleIndex, tap.transducerIndex);
    // A 6 dB beam gain multiplies the filter by 10^(6/20), about 1.995.
    EXPECT_NEAR(s.getLevel()[10], tap.gain * std::pow(10.0, 6.0 / 20.0), 1e-12);
}

TEST(Cluster, MaximumGainFollowsModuleHeadroomAndBeamPeak)
{
    WatchedArray w(1);
    const auto module = w.cluster->getChildren<LoudspeakerImpl>().front();
    double factors = 1.0;
    // The product of every transducer's gain factor in the one module.
    for (const auto& t : module->getDescendants<Transducer>())
        factors *= t->getGainFactor();
    // The standard module's drive headroom: 15 W over the 1 W of its levels, in every band.
    const double headroom = 15.0;
    // Without beams the peak stays at -50 dB: far above the 50 dB cap.
    EXPECT_EQ(w.cluster->getMaxGain(), 50.0);

    auto beam = w.addBeam(2);
    beam->getConstraints()->setSmoothing(false); // every tap at gain 1: the filters peak at 0 dB
    // With every filter peaking at 0 dB, the maximum gain is 10 log10(headroom / factors): a
    // product of 1.5, for example, gives 10 dB.
    EXPECT_NEAR(w.cluster->getMaxGain(), 10.0 * std::log10(headroom / factors), 1e-5);

    beam->setGain(6.0);
    // The beam's 6 dB gain raises the filter peak by 6 dB and lowers the maximum by the same
    // amount.
    EXPECT_NEAR(w.cluster->getMaxGain(), 10.0 * std::log10(headroom / factors) - 6.0, 1e-5);
}

TEST(Cluster, ABeamChangeLowersTheGainToTheNewMaximumFirst)
{
    WatchedArray w(1);
    // Gain at the 50 dB cap, above what the beam will allow.
    w.cluster->setGain(50.0);
    ASSERT_EQ(w.cluster->getGain(), 50.0);
    w.rec.codes.clear();
    w.addBeam(2);
    const double max = w.cluster->getMaxGain();
    EXPECT_LT(max, 50.0);
    EXPECT_NEAR(w.cluster->getGain(), max, 1e-9);
    const auto gain = std::find(w.rec.codes.begin(), w.rec.codes.end(), GainChanged);
    const auto beam = std::find(w.rec.codes.begin(), w.rec.codes.end(), BeamChanged);
    ASSERT_NE(gain, w.rec.codes.end());
    // The gain is lowered to the new maximum, and GainChanged is raised before BeamChanged,
    // leaving no headroom.
    EXPECT_LT(gain, beam);
    EXPECT_NEAR(w.cluster->getGainHeadroom(), 0.0, 1e-9);
}

TEST(Cluster, TwoBeamsAreScaledDownOnlyWithoutHeadroom)
{
    WatchedArray w(1);
    w.addBeam(1);
    w.addBeam(2);
    const double max = w.cluster->getMaxGain();
    // With a little over 6 dB of headroom the two beams are not scaled: the factor and every band
    // gain stay 1.
    w.cluster->setGain(max - 6.03);
    EXPECT_EQ(w.cluster->computeBandGainFactor(), 1.0);
    const BandSpectrum unscaled = w.cluster->getBandGains();
    for (double v : unscaled.getLevel())
        EXPECT_EQ(v, 1.0);

    w.cluster->setGain(max);
    ASSERT_NEAR(w.cluster->getGainHeadroom(), 0.0, 1e-12);
    // At the maximum gain there is no headroom left, so the band gain factor falls below 1.
    const double factor = w.cluster->computeBandGainFactor();
    EXPECT_LT(factor, 1.0);

    // Without headroom the factor brings the largest coherent sum of the two
    // beams' filters over all transducers down to exactly 0 dB.
    double peak = 0.0;
    const auto module = w.cluster->getChildren<LoudspeakerImpl>().front();
    for (const auto& t : module->getDescendants<Transducer>()) {
        std::vector<Arrival> both;
        for (std::uint64_t b = 0; b < 2; ++b) {
            BandSpectrum s(LevelUnit::Amplitude, 1.0);
            // Each beam's filter for this transducer is applied to a unit spectrum, and the two
            // results are summed coherently as cross power.
            w.cluster->applyBeamFilter(s, b, module->getIndex(), t->getIndex());
            both.emplace_back(math::Vec3{}, math::Vec3{}, std::move(s));
        }
        const BandSpectrum power = ArrivalsSumCrossPower().sum(both);
        for (double v : power.getLevel())
            peak = std::max(peak, v);
    }
    ASSERT_GT(peak, 1.0);
    // Factor = 1 / √peak, so a peak power of 4 gives 0.5 and brings the largest sum back to 0 dB.
    EXPECT_NEAR(factor, 1.0 / std::sqrt(peak), 1e-9);
    const BandSpectrum scaled = w.cluster->getBandGains();
    for (double v : scaled.getLevel())
        EXPECT_DOUBLE_EQ(v, factor);
}

// The calculation threads read the array's filters and gains while the
// user-interface thread edits its beams.
TEST(Cluster, ReadersOnOtherThreadsWhileBeamsAreEdited)
{
    WatchedArray w(2);
    auto beam = w.addBeam(1);
    std::atomic<bool> done{false};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        // Each reader keeps applying filters and reading gain, mute, beam count and band gains. It
        // fails on any value that could not arise from the edits: a muted array, a negative
        // amplitude, more than two beams, or a band count other than 28.
        readers.emplace_back([&] {
            while (!done.load()) {
                BandSpectrum s(LevelUnit::Amplitude, 1.0);
                w.cluster->applyBeamFilter(s, 0, 1, 5);
                w.cluster->applyBeamFilter(s, 1, 0, 3);
                const BandSpectrum gains = w.cluster->getBandGains();
                if (w.cluster->isMuted() || w.cluster->getGainIn(LevelUnit::Amplitude) < 0.0
                    || w.cluster->getBeamSteerCount() > 2 || gains.getLevel().getCount() != 28)
                    ADD_FAILURE();
                ++reads;
            }
        });
    }
    // Edit until the readers have had their turn, within a bound.
    for (int i = 0; i < 40 || (reads.load() < 10 && i < 4000); ++i) {
        // Steering cycles from -16° to +16° in 4° steps, and the beam gain from -2 to +2 dB.
        double s = (i % 9 - 4) * 4.0 * kDegree;
        beam->getConstraints()->setSteering(s);
        beam->setGain(i % 5 - 2.0);
        // A second beam is added at indices ending in 3 and removed at those ending in 7, so the
        // array never holds more than two.
        if (i % 10 == 3)
            w.addBeam(2);
        if (i % 10 == 7)
            w.cluster->removeBeamSteerAt(1);
        // Array gain moves between the current maximum and 2 dB below it.
        w.cluster->setGain(w.cluster->getMaxGain() - (i % 3));
    }
    // Drops a second beam left over if the loop ended between an add and its removal; if none is
    // there, the removal does nothing and the count stays at one.
    w.cluster->removeBeamSteerAt(1);
    done = true;
    for (auto& t : readers)
        t.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(w.cluster->getBeamSteerCount(), 1u);
}

// The filters designed straight from the beam's taps, in tap order.
std::vector<TransducerFilter> designFromTaps(const BeamSteer& beam)
{
    // Tap delays and gains in tap order, with the beam's gain and EQ settings, give a reference
    // design to compare with the array's filters.
    std::vector<double> delays, gains;
    for (const auto& t : beam.getSteeringTaps()) {
        delays.push_back(t.totalDelay);
        gains.push_back(t.gain);
    }
    return designTransducerFilters(beam.getGain(), delays, gains, beam.getEqFrequency(),
                                   beam.getEqShape(), beam.getEqGain());
}

TEST(TransducerFilters, WithoutBeamsOneDefaultRecordPerChannel)
{
    const auto c = testing::makeArray(2);
    // Without beams each module still gets one record per transducer, of kind 3 ("FIR"), with no
    // frequency points.
    const auto filters = c->getTransducerFilters();
    ASSERT_EQ(filters.size(), 2u);
    for (const auto& module : filters) {
        ASSERT_EQ(module.size(), 12u);
        for (const auto& f : module) {
            EXPECT_EQ(f.kind, 3);
            EXPECT_EQ(f.kindName, "FIR");
            EXPECT_TRUE(f.frequencies.empty());
        }
    }
}

TEST(TransducerFilters, OneBeamIsDesignedPerTapInOrder)
{
    WatchedArray w(2);
    auto beam = w.addBeam(1);
    double s = 10.0 * kDegree, p = 20.0 * kDegree;
    beam->getConstraints()->setSteering(s);
    beam->getConstraints()->setSpread(p);
    const auto expected = designFromTaps(*beam);
    const auto filters = w.cluster->getTransducerFilters();
    ASSERT_EQ(filters.size(), 2u);
    for (std::size_t m = 0; m < 2; ++m) {
        ASSERT_EQ(filters[m].size(), 12u);
        for (std::size_t i = 0; i < 12; ++i) {
            const auto& f = filters[m][i];
            // Each record holds 513 points, and record i of module m matches design entry m × 12 +
            // i.
            ASSERT_EQ(f.realParts.size(), 513u);
            EXPECT_EQ(f.realParts, expected[m * 12 + i].realParts);
            EXPECT_EQ(f.imagParts, expected[m * 12 + i].imagParts);
        }
    }
}

TEST(TransducerFilters, TwoBeamsAreAdded)
{
    WatchedArray w(1);
    auto b0 = w.addBeam(2);
    // Filters with only b0 are captured first, then those with only b1 after b0 is removed. After
    // b0 is added back, the combined filters must equal their sum.
    const auto one = w.cluster->getTransducerFilters();
    auto b1 = w.addBeam(2);
    double s = -10.0 * kDegree;
    b1->getConstraints()->setSteering(s);
    w.cluster->removeBeamSteerAt(0);
    const auto other = w.cluster->getTransducerFilters();
    ASSERT_TRUE(w.cluster->addBeamSteer(b0));
    const auto both = w.cluster->getTransducerFilters();
    for (std::size_t i = 0; i < 12; ++i)
        for (std::size_t k : {0u, 100u, 512u}) {
            EXPECT_NEAR(both[0][i].realParts[k], one[0][i].realParts[k] + other[0][i].realParts[k], 1e-12);
            EXPECT_NEAR(both[0][i].imagParts[k], one[0][i].imagParts[k] + other[0][i].imagParts[k], 1e-12);
        }
}

using testing::CapturingLogger;

TEST(TransducerFilters, MoreChannelsThanTapsNeverReadPastTheDesign)
{
    WatchedArray w(2);
    w.addBeam(1);
    // A channel without a driver: one more record to fill than there are taps.
    const auto module = w.cluster->getChildren<LoudspeakerImpl>().back();
    // An extra channel without a driver gives the last module 13 records against its 12 taps.
    ASSERT_TRUE(module->addChild(std::make_shared<Transformer>("Spare", 99, 3)));

    CapturingLogger log;
    const auto filters = w.cluster->getTransducerFilters();
    ASSERT_EQ(filters.size(), 2u);
    ASSERT_EQ(filters[1].size(), 13u);
    EXPECT_EQ(filters[1][11].realParts.size(), 513u);
    // The last record stays empty rather than taking a design that does not exist, and a single
    // message reports the channel left unfiltered.
    EXPECT_TRUE(filters[1][12].realParts.empty());
    ASSERT_EQ(log.messages.size(), 1);
    EXPECT_TRUE(log.messages[0].contains("1 channels are left unfiltered")) << log.messages[0];
}

TEST(TransducerFilters, MoreTapsThanChannelsFillEveryChannelInTapOrder)
{
    WatchedArray w(2);
    auto beam = w.addBeam(1);
    double spread = 20.0 * kDegree;
    beam->getConstraints()->setSpread(spread);
    // A second driver on the last module's first channel: one tap more than
    // there are channels.
    const auto module = w.cluster->getChildren<LoudspeakerImpl>().back();
    const auto channel = module->getChildren<Transformer>().front();
    ASSERT_TRUE(channel->addChild(std::make_shared<Transducer>("Extra", 12, 1, 1)));
    // The taps are recomputed so the new driver is counted: 25 taps against 24 channels.
    beam->recompute();

    ASSERT_EQ(beam->getSteeringTaps().size(), 25u);
    const auto designed = designFromTaps(*beam);

    CapturingLogger log;
    const auto filters = w.cluster->getTransducerFilters();
    ASSERT_EQ(filters.size(), 2u);
    std::size_t flat = 0;
    for (const auto& moduleFilters : filters) {
        ASSERT_EQ(moduleFilters.size(), 12u);
        for (const auto& f : moduleFilters) {
            // Designs are handed out in flat tap order across modules, so the last of the 25
            // designs is left over.
            EXPECT_EQ(f.realParts, designed[flat].realParts) << flat;
            EXPECT_EQ(f.imagParts, designed[flat].imagParts) << flat;
            ++flat;
        }
    }
    ASSERT_EQ(log.messages.size(), 1);
    // One message reports the surplus design.
    EXPECT_TRUE(log.messages[0].contains("1 filters are left unused")) << log.messages[0];
}

} // namespace
} // namespace quanvel::acoustics
