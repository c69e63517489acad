// A calculation planned by a change gives a set its last levels again when
// nothing that set depends on has changed: its points, the arrays' readings
// and every point's line of sight to each array; it works them out from the
// last sums' parts when only gains changed, and follows them from the last
// levels by the pairs of one array when only that array changed. After every
// kind of change the levels of every set must equal those of a calculation
// from scratch, whether the set was calculated, reused or followed, and a set
// is reused or followed only where that holds.

#include "acoustics/beams/BeamConstraints.h"
#include "acoustics/beams/BeamSteer.h"
#include "acoustics/beams/LoudspeakerCluster.h"
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "acoustics/core/BandTables.h"
#include "acoustics/core/SimdTarget.h"
#include "acoustics/engine/ArrayTerms.h"
#include "acoustics/engine/BlockArrivals.h"
#include "acoustics/engine/DataSetImpl.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/VelkorAcousticsImpl.h"
#include "acoustics/tests/EngineTestSupport.h"
#include "acoustics/tests/ScopedAir.h"
#include "acoustics/tests/SimdTargetsToCompare.h"
#include "src/math/Matrix4T.h"
#include "src/math/Ray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <iomanip>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace quanvel::acoustics {
namespace {

using PlanStep = VelkorAcousticsImpl::PlanStep;

// A level rectangle |x| <= 100 by [y0, y1] at height z that moves without
// telling the engine, as a venue surface does.
class SlidingSlab : public ISurface
{
public:
    SlidingSlab(double y0, double y1, double z) { moveTo(y0, y1, z); }
    void moveTo(double y0, double y1, double z)
    {
        std::lock_guard<std::mutex> guard(lock_);
        y0_ = y0;
        y1_ = y1;
        z_ = z;
    }

    bool intersects(const math::Ray& ray, double maxDistance) const override
    {
        std::lock_guard<std::mutex> guard(lock_);
        const auto& o = ray.getOrigin();
        const auto& d = ray.getDirection();
        if (d.z == 0.0)
            return false;
        const double t = (z_ - o.z) / d.z;
        if (!(t > 0.0) || !(t < maxDistance))
            return false;
        const double y = o.y + t * d.y;
        return std::abs(o.x + t * d.x) <= 100.0 && y >= y0_ && y <= y1_;
    }

private:
    mutable std::mutex lock_;
    double y0_ = 0, y1_ = 0, z_ = 0;
};

constexpr std::uint64_t kFloorSet = 1;
constexpr std::uint64_t kBalconySet = 2;

// A floor's points in front of two arrays and a balcony behind the floor with
// points of its own above it; the engine calculates on every change.
struct TwoSetVenue
{
    std::vector<std::shared_ptr<LoudspeakerCluster>> arrays{testing::standardArray(3, 2, 0.0, -2.0, 5.0),
                                                           testing::standardArray(2, 1, 6.0, -2.0, 4.0)};
    std::shared_ptr<SlidingSlab> balcony = std::make_shared<SlidingSlab>(16.0, 20.0, 4.0);
    std::shared_ptr<FieldPoints> floorPoints = testing::grid(-4.0, 2.0, 1.2, 9, 8, 1.5, 1);
    std::shared_ptr<FieldPoints> balconyPoints = testing::grid(-4.0, 16.5, 5.2, 9, 3, 1.5, 1000);

    std::shared_ptr<VelkorAcousticsImpl> engine() const
    {
        auto e = std::make_shared<VelkorAcousticsImpl>();
        e->addSurface(balcony);
        for (const auto& array : arrays)
            e->addLoudspeakerCluster(array);
        e->setFieldPoints(kFloorSet, floorPoints);
        e->setFieldPoints(kBalconySet, balconyPoints);
        return e;
    }

    // The balcony and its points, moved as the map pipeline moves them.
    void moveBalcony(std::uint64_t firstId, double y0, double y1, double z, VelkorAcousticsImpl& engine)
    {
        balcony->moveTo(y0, y1, z);
        balconyPoints = testing::grid(-4.0, y0 + 0.5, z + 1.2, 9, 3, 1.5, firstId);
        engine.setFieldPoints(kBalconySet, balconyPoints);
    }
};

std::vector<double> bothSetsLevels(VelkorAcousticsImpl& engine)
{
    std::vector<double> all = testing::levels(engine.getResult(kFloorSet));
    const std::vector<double> balcony = testing::levels(engine.getResult(kBalconySet));
    all.insert(all.end(), balcony.begin(), balcony.end());
    return all;
}

// An explicit recalculation of a new engine over the same venue.
std::vector<double> bothSetsFromScratch(const TwoSetVenue& venue)
{
    auto fresh = venue.engine();
    fresh->recalculate(true);
    auto levels = bothSetsLevels(*fresh);
    for (const auto& array : venue.arrays)
        fresh->removeLoudspeakerCluster(array);
    return levels;
}

struct EditOfTheVenue
{
    std::string name;
    std::function<void(TwoSetVenue&, VelkorAcousticsImpl&)> apply;
    int reusedSets;   // of the calculation the change starts
    int rescaledSets; // worked out from the parts of the last sums
};

void PrintTo(const EditOfTheVenue& change, std::ostream* out)
{
    *out << change.name;
}

// A venue's engine, counting the sets that take their last levels again;
// the arrays leave it at the end.
template <typename Venue>
class ReuseCountingIn
{
public:
    ReuseCountingIn()
    {
        engine->setPlanningProbe([this](PlanStep step) {
            if (step == PlanStep::SetReused)
                ++reused;
            else if (step == PlanStep::SetRescaled)
                ++rescaled;
            else if (step == PlanStep::SetFollowedOneArray)
                ++followed;
        });
        engine->addCalcListener(&listener);
    }
    ~ReuseCountingIn()
    {
        engine->removeCalcListener(&listener);
        engine->setPlanningProbe({});
        for (const auto& array : venue.arrays)
            engine->removeLoudspeakerCluster(array);
    }

    testing::RecordingListener listener;
    Venue venue;
    std::shared_ptr<VelkorAcousticsImpl> engine = venue.engine();
    std::atomic<int> reused{0};
    std::atomic<int> rescaled{0};
    std::atomic<int> followed{0};
};

using ReuseCounting = ReuseCountingIn<TwoSetVenue>;

class AfterAChangeWhileCalculatingAutomatically : public ::testing::TestWithParam<EditOfTheVenue>, public ReuseCounting
{
};

class ExplicitRecalculation : public ::testing::Test, public ReuseCounting
{
};

class GainsChangedOneAfterTheOther : public ::testing::Test, public ReuseCounting
{
};

TEST_P(AfterAChangeWhileCalculatingAutomatically, EverySetEqualsACalculationFromScratch)
{
    ASSERT_TRUE(venue.arrays[0] && venue.arrays[1]);
    engine->setQuietPeriod(std::chrono::milliseconds(5));
    engine->setEnabled(true);
    ASSERT_TRUE(listener.waitFor(testing::RecordingListener::Kind::Finished)) << listener.describe();
    const std::vector<double> before = bothSetsLevels(*engine);
    ASSERT_FALSE(before.empty());
    listener.clear();
    reused = 0;
    rescaled = 0;

    GetParam().apply(venue, *engine);
    ASSERT_TRUE(listener.waitFor(testing::RecordingListener::Kind::Finished)) << listener.describe();
    const std::vector<double> after = bothSetsLevels(*engine);
    const std::vector<double> expected = bothSetsFromScratch(venue);
    EXPECT_EQ(reused.load(), GetParam().reusedSets);
    EXPECT_EQ(rescaled.load(), GetParam().rescaledSets);
    EXPECT_NE(after, before) << "the change must alter the levels for the test to mean anything";
    ASSERT_EQ(after.size(), expected.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        ASSERT_LE(std::abs(after[i] - expected[i]), 1e-9 * std::max(std::abs(after[i]), std::abs(expected[i])))
            << "level " << i << ": " << after[i] << " against " << expected[i];
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AfterAChangeWhileCalculatingAutomatically,
    ::testing::Values(
        // The first change of gains finds no parts to scale: it calculates
        // the sets, keeping their sums in parts for the next one.
        EditOfTheVenue{"ArrayGain", [](TwoSetVenue& v, VelkorAcousticsImpl&) { v.arrays[0]->setGain(v.arrays[0]->getGain() - 3.0); },
               0, 0},
        EditOfTheVenue{"BothArraysGains",
               [](TwoSetVenue& v, VelkorAcousticsImpl&) {
                   v.arrays[0]->setGain(v.arrays[0]->getGain() + 4.5);
                   v.arrays[1]->setGain(v.arrays[1]->getGain() - 7.0);
               },
               0, 0},
        // A gain and anything else: the sums are taken anew.
        EditOfTheVenue{"ArrayGainAndDelay",
               [](TwoSetVenue& v, VelkorAcousticsImpl&) {
                   v.arrays[0]->setGain(v.arrays[0]->getGain() - 3.0);
                   v.arrays[0]->setDelay(v.arrays[0]->getDelay() + 1.5);
               },
               0, 0},
        EditOfTheVenue{"ArrayMoved",
               [](TwoSetVenue& v, VelkorAcousticsImpl&) { v.arrays[1]->setPosition(math::Vec3(7.0, -2.0, 4.0)); }, 0, 0},
        // The floor's lines of sight stay clear: only the balcony's own set is calculated.
        EditOfTheVenue{"BalconyMovedBack",
               [](TwoSetVenue& v, VelkorAcousticsImpl& e) { v.moveBalcony(2000, 17.0, 21.0, 4.0, e); }, 1, 0},
        // Lowered between the floor and the arrays, it hides some floor points
        // from them: the floor's set must be calculated again.
        EditOfTheVenue{"BalconyMovedIntoTheFloorsLinesOfSight",
               [](TwoSetVenue& v, VelkorAcousticsImpl& e) { v.moveBalcony(3000, -1.0, 1.0, 2.5, e); }, 0, 0},
        // Moved without the engine hearing of it, then some other set changes.
        EditOfTheVenue{"SurfaceMovedUnheardThenOtherPointsChanged",
               [](TwoSetVenue& v, VelkorAcousticsImpl& e) {
                   v.balcony->moveTo(-1.0, 1.0, 2.5);
                   v.balconyPoints = testing::grid(-4.0, 24.0, 2.0, 9, 3, 1.5, 4000);
                   e.setFieldPoints(kBalconySet, v.balconyPoints);
               },
               0, 0}),
    [](const ::testing::TestParamInfo<EditOfTheVenue>& info) { return info.param.name; });

// Gains changed one after the other: the first calculation keeps its sums in
// parts, each one after it scales the parts the one before it left, and the
// levels stay those of a calculation from scratch. Any other change ends that.
TEST_F(GainsChangedOneAfterTheOther, EachEqualsACalculationFromScratch)
{
    ASSERT_TRUE(venue.arrays[0] && venue.arrays[1]);
    engine->setQuietPeriod(std::chrono::milliseconds(5));
    engine->setEnabled(true);
    ASSERT_TRUE(listener.waitFor(testing::RecordingListener::Kind::Finished)) << listener.describe();
    struct Step
    {
        std::function<void(TwoSetVenue&)> change;
        int rescaledSets;
    };
    const auto gain = [](std::size_t array, double step) {
        return [array, step](TwoSetVenue& v) { v.arrays[array]->setGain(v.arrays[array]->getGain() + step); };
    };
    const std::vector<Step> steps{{gain(1, -6.0), 0}, {gain(1, 2.5), 2}, {gain(0, -0.5), 2}, {gain(1, 9.0), 2},
                                  {[](TwoSetVenue& v) { v.arrays[1]->setPosition(math::Vec3(7.0, -2.0, 4.0)); }, 0},
                                  {gain(0, -12.0), 0}, {gain(1, 1.0), 2}};
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        listener.clear();
        rescaled = 0;
        steps[i].change(venue);
        ASSERT_TRUE(listener.waitFor(testing::RecordingListener::Kind::Finished)) << listener.describe();
        EXPECT_EQ(rescaled.load(), steps[i].rescaledSets) << "step " << i;
        EXPECT_TRUE(testing::sameLevels(bothSetsLevels(*engine), bothSetsFromScratch(venue))) << "step " << i;
    }
}

// Two arrays of smoothed beams heard from 90 m away through absorbing air, at
// one point. There the top bands' arrivals lie cycles apart, and the weight of
// two arrivals' interference changes in steps of a hundredth of a cycle of
// their delay difference: a delay that moved by rounding with a gain would
// show in the levels.
struct FarFieldVenue
{
    static constexpr std::uint64_t kSet = 1;

    const testing::ScopedAir air{true, 22.0, 50.0};
    std::vector<std::shared_ptr<LoudspeakerCluster>> arrays{testing::standardArray(3, 2, -3.0, -2.0, 5.0),
                                                           testing::standardArray(2, 1, 4.0, -2.0, 4.0)};
    std::shared_ptr<FieldPoints> points = testing::grid(0.0, 90.0, 1.2, 1, 1, 1.0);

    FarFieldVenue()
    {
        for (const auto& array : arrays)
            for (std::uint64_t b = 0; array && b < array->getBeamSteerCount(); ++b)
                array->getBeamSteerAt(b)->getConstraints()->setSmoothing(true);
    }

    std::shared_ptr<VelkorAcousticsImpl> engine() const
    {
        auto e = std::make_shared<VelkorAcousticsImpl>();
        for (const auto& array : arrays)
            e->addLoudspeakerCluster(array);
        e->setFieldPoints(kSet, points);
        return e;
    }
};

// Every band of every point of a set, in power units.
std::vector<double> everyBand(VelkorAcousticsImpl& engine, std::uint64_t set)
{
    std::vector<double> out;
    const auto data = engine.getResult(set);
    const auto result = data ? std::dynamic_pointer_cast<DataSetImpl>(data->getDataSet()) : nullptr;
    for (std::size_t i = 0; result && i < result->size(); ++i)
    {
        const auto& spectrum = result->getResult(i).spectrum;
        if (spectrum.getLevelUnit() != LevelUnit::Power)
            return {};
        out.insert(out.end(), spectrum.getLevel().data(), spectrum.getLevel().data() + spectrum.getLevel().getCount());
    }
    return out;
}

std::vector<double> everyBandFromScratch(const FarFieldVenue& venue)
{
    auto fresh = venue.engine();
    fresh->recalculate(true);
    auto levels = everyBand(*fresh, FarFieldVenue::kSet);
    for (const auto& array : venue.arrays)
        fresh->removeLoudspeakerCluster(array);
    return levels;
}

struct GainsOfTheFirstArray
{
    std::string name;
    std::vector<double> gains; // dB, set one after the other
};

void PrintTo(const GainsOfTheFirstArray& sequence, std::ostream* out)
{
    *out << sequence.name;
}

class AfterGainChangesFarAway : public ::testing::TestWithParam<GainsOfTheFirstArray>
{
};

// The first change of gains calculates the set, keeping its sums in parts;
// every one after it scales those parts. Each must give every band that a
// calculation from scratch of the same scene gives, on every instruction set.
TEST_P(AfterGainChangesFarAway, EveryBandEqualsACalculationFromScratch)
{
    struct BestInstructionSetAfterwards
    {
        ~BestInstructionSetAfterwards() { forceSimdTarget(0); }
    } const reset;
    for (const auto target : testing::simdTargetsToCompare())
    {
        forceSimdTarget(target);
        const std::string on = simdTargetName(target);
        {
            ReuseCountingIn<FarFieldVenue> counting;
            auto& venue = counting.venue;
            auto& engine = counting.engine;
            ASSERT_TRUE(venue.arrays[0] && venue.arrays[1]);
            for (const auto& array : venue.arrays)
                for (std::uint64_t b = 0; b < array->getBeamSteerCount(); ++b)
                    ASSERT_TRUE(array->getBeamSteerAt(b)->getConstraints()->getSmoothing()) << on;
            engine->setQuietPeriod(std::chrono::milliseconds(5));
            engine->setEnabled(true);
            ASSERT_TRUE(counting.listener.waitFor(testing::RecordingListener::Kind::Finished))
                << on << ": " << counting.listener.describe();
            int rescaled = 0;
            for (const double gain : GetParam().gains)
            {
                counting.listener.clear();
                counting.rescaled = 0;
                venue.arrays[0]->setGain(gain);
                ASSERT_TRUE(counting.listener.waitFor(testing::RecordingListener::Kind::Finished))
                    << on << ": " << counting.listener.describe();
                rescaled += counting.rescaled.load();
                const std::vector<double> after = everyBand(*engine, FarFieldVenue::kSet);
                const std::vector<double> expected = everyBandFromScratch(venue);
                ASSERT_EQ(after.size(), BandCount) << on;
                ASSERT_EQ(expected.size(), after.size()) << on;
                for (std::size_t b = 0; b < after.size(); ++b)
                    EXPECT_LE(std::abs(after[b] - expected[b]),
                              1e-9 * std::max(std::abs(after[b]), std::abs(expected[b])))
                        << on << ", at " << gain << " dB, band " << b << ": " << std::setprecision(17)
                        << after[b] << " against " << expected[b];
            }
            engine->setEnabled(false);
            EXPECT_EQ(rescaled, static_cast<int>(GetParam().gains.size()) - 1)
                << on << ": every change after the first must scale the parts, or the test shows nothing";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, AfterGainChangesFarAway,
    ::testing::Values(GainsOfTheFirstArray{"DownToMinus60AndBack", {-60.0, 0.0}},
                      GainsOfTheFirstArray{"StepsDownToMinus60AndBack",
                                           {-3.0, -12.0, -27.5, -41.0, -60.0, -52.0, -33.0, -18.0, -6.0, 0.0}}),
    [](const ::testing::TestParamInfo<GainsOfTheFirstArray>& info) { return info.param.name; });

// An explicit recalculation calculates every set, even when nothing changed.
TEST_F(ExplicitRecalculation, ReusesNoSet)
{
    ASSERT_TRUE(venue.arrays[0] && venue.arrays[1]);
    engine->recalculate(true);
    const std::vector<double> first = bothSetsLevels(*engine);
    engine->recalculate(true);
    EXPECT_EQ(reused.load(), 0);
    EXPECT_EQ(rescaled.load(), 0);
    EXPECT_EQ(bothSetsLevels(*engine), first);
}

// Four arrays before the floor and the balcony of TwoSetVenue. The last one
// hangs where the first does and is half a period of 1 kHz late: there the two
// meet nearly out of phase, and the level is a small difference of large
// terms.
struct FourArrayVenue
{
    std::vector<std::shared_ptr<LoudspeakerCluster>> arrays{testing::standardArray(3, 2, -3.0, -2.0, 5.0),
                                                           testing::standardArray(2, 1, 3.0, -2.0, 4.0),
                                                           testing::standardArray(3, 2, 9.0, -2.0, 5.0),
                                                           testing::standardArray(3, 2, -3.0, -2.0, 5.0)};
    std::shared_ptr<SlidingSlab> balcony = std::make_shared<SlidingSlab>(16.0, 20.0, 4.0);
    std::shared_ptr<FieldPoints> floorPoints = testing::grid(-4.0, 2.0, 1.2, 9, 8, 1.5, 1);
    std::shared_ptr<FieldPoints> balconyPoints = testing::grid(-4.0, 16.5, 5.2, 9, 3, 1.5, 1000);

    FourArrayVenue()
    {
        if (arrays[3])
            arrays[3]->setDelay(0.5);
    }

    std::shared_ptr<VelkorAcousticsImpl> engine() const
    {
        auto e = std::make_shared<VelkorAcousticsImpl>();
        e->addSurface(balcony);
        for (const auto& array : arrays)
            e->addLoudspeakerCluster(array);
        e->setFieldPoints(kFloorSet, floorPoints);
        e->setFieldPoints(kBalconySet, balconyPoints);
        return e;
    }

    void moveBalcony(std::uint64_t firstId, double y0, double y1, double z, VelkorAcousticsImpl& engine)
    {
        balcony->moveTo(y0, y1, z);
        balconyPoints = testing::grid(-4.0, y0 + 0.5, z + 1.2, 9, 3, 1.5, firstId);
        engine.setFieldPoints(kBalconySet, balconyPoints);
    }

    bool steer(std::size_t array, std::uint64_t beam, double radians) const
    {
        const auto b = arrays[array]->getBeamSteerAt(beam);
        return b && b->getConstraints() && b->getConstraints()->setSteering(radians);
    }
    bool spread(std::size_t array, std::uint64_t beam, double radians) const
    {
        const auto b = arrays[array]->getBeamSteerAt(beam);
        return b && b->getConstraints() && b->getConstraints()->setSpread(radians);
    }
    void move(std::size_t array, double dx, double dy, double dz) const
    {
        arrays[array]->setPosition(arrays[array]->getPosition() + math::Vec3(dx, dy, dz));
    }
};

// Every band of every point of both sets, in power units.
std::vector<double> everyBandOfBothSets(VelkorAcousticsImpl& engine)
{
    std::vector<double> all = everyBand(engine, kFloorSet);
    const std::vector<double> balcony = everyBand(engine, kBalconySet);
    all.insert(all.end(), balcony.begin(), balcony.end());
    return all;
}

std::vector<double> everyBandFromScratch(const FourArrayVenue& venue)
{
    auto fresh = venue.engine();
    fresh->recalculate(true);
    auto levels = everyBandOfBothSets(*fresh);
    for (const auto& array : venue.arrays)
        fresh->removeLoudspeakerCluster(array);
    return levels;
}

// Empty when every band is within 1e-9 of the other's (relative), else the first that is not.
std::string firstBandApart(const std::vector<double>& levels, const std::vector<double>& expected)
{
    if (levels.size() != expected.size() || levels.empty())
        return std::to_string(levels.size()) + " bands against " + std::to_string(expected.size());
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (!(std::abs(levels[i] - expected[i]) <= 1e-9 * std::max(std::abs(levels[i]), std::abs(expected[i]))))
        {
            std::ostringstream out;
            out << "point " << i / BandCount << ", band " << i % BandCount << ": " << std::setprecision(17)
                << levels[i] << " against " << expected[i];
            return out.str();
        }
    return {};
}

struct EditOfFourArrays
{
    std::string name;
    // False when the scene refused the edit.
    std::function<bool(FourArrayVenue&, VelkorAcousticsImpl&)> apply;
    int followedSets; // worked out from the last levels by one array's pairs
};

void PrintTo(const EditOfFourArrays& edit, std::ostream* out)
{
    *out << edit.name;
}

class AfterAnEditOfOneArray : public ::testing::TestWithParam<EditOfFourArrays>,
                              public ReuseCountingIn<FourArrayVenue>
{
};

TEST_P(AfterAnEditOfOneArray, EveryBandEqualsACalculationFromScratch)
{
    for (const auto& array : venue.arrays)
        ASSERT_TRUE(array);
    engine->setQuietPeriod(std::chrono::milliseconds(5));
    engine->setEnabled(true);
    ASSERT_TRUE(listener.waitFor(testing::RecordingListener::Kind::Finished)) << listener.describe();
    const std::vector<double> before = everyBandOfBothSets(*engine);
    ASSERT_EQ(firstBandApart(before, everyBandFromScratch(venue)), "");
    listener.clear();
    followed = 0;

    ASSERT_TRUE(GetParam().apply(venue, *engine));
    ASSERT_TRUE(listener.waitFor(testing::RecordingListener::Kind::Finished)) << listener.describe();
    const std::vector<double> after = everyBandOfBothSets(*engine);
    EXPECT_EQ(followed.load(), GetParam().followedSets);
    EXPECT_NE(after, before) << "the edit must alter the levels for the test to mean anything";
    EXPECT_EQ(firstBandApart(after, everyBandFromScratch(venue)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Edits, AfterAnEditOfOneArray,
    ::testing::Values(
        EditOfFourArrays{"Move", [](FourArrayVenue& v, VelkorAcousticsImpl&) { v.move(1, 1.0, 0.5, -0.5); return true; }, 2},
        EditOfFourArrays{"Turn",
                         [](FourArrayVenue& v, VelkorAcousticsImpl&) {
                             return v.arrays[2]->setOrientation(Orientation(0.0, 0.1, 1.2));
                         },
                         2},
        EditOfFourArrays{"Steering", [](FourArrayVenue& v, VelkorAcousticsImpl&) { return v.steer(0, 0, 0.1); }, 2},
        EditOfFourArrays{"Spread", [](FourArrayVenue& v, VelkorAcousticsImpl&) { return v.spread(2, 1, 0.15); }, 2},
        EditOfFourArrays{"ModuleCount",
                         [](FourArrayVenue& v, VelkorAcousticsImpl&) {
                             v.arrays[2]->removeComponentAt(v.arrays[2]->getComponentCount() - 1);
                             return v.arrays[2]->getComponentCount() == 2;
                         },
                         2},
        EditOfFourArrays{"Mute", [](FourArrayVenue& v, VelkorAcousticsImpl&) { v.arrays[1]->setMuted(true); return true; }, 2},
        // Into phase with the first array, where it was nearly out of it.
        EditOfFourArrays{"DelayOfTheArrayOutOfPhase",
                         [](FourArrayVenue& v, VelkorAcousticsImpl&) { v.arrays[3]->setDelay(0.0); return true; }, 2},
        // Under the balcony's front: the balcony's points no longer see it.
        // Its own terms are summed anew, so its lines of sight may change.
        EditOfFourArrays{"MovedOutOfTheBalconysSight",
                         [](FourArrayVenue& v, VelkorAcousticsImpl&) {
                             v.arrays[1]->setPosition(math::Vec3(3.0, 14.0, 0.5));
                             return true;
                         },
                         2},
        // Gains of up to four arrays are followed by scaling the parts of
        // the sums: the first change of them sums the sets anew.
        EditOfFourArrays{"Gain",
                         [](FourArrayVenue& v, VelkorAcousticsImpl&) {
                             v.arrays[1]->setGain(v.arrays[1]->getGain() - 3.0);
                             return true;
                         },
                         0},
        EditOfFourArrays{"TwoArrays",
                         [](FourArrayVenue& v, VelkorAcousticsImpl&) {
                             v.move(1, 1.0, 0.0, 0.0);
                             return v.steer(0, 0, 0.1);
                         },
                         0},
        // The balcony lowered into the floor's lines of sight to every
        // array, with its own points moved: both sets are summed anew.
        EditOfFourArrays{"OneArrayAndTheSurfaces",
                         [](FourArrayVenue& v, VelkorAcousticsImpl& e) {
                             v.moveBalcony(3000, -1.0, 1.0, 2.5, e);
                             v.arrays[1]->setDelay(1.0);
                             return true;
                         },
                         0},
        // The surface moved without the engine hearing of it: the floor's
        // lines of sight to the other arrays changed all the same, the
        // balcony's, high above it, did not.
        EditOfFourArrays{"OneArrayAndASurfaceUnheard",
                         [](FourArrayVenue& v, VelkorAcousticsImpl&) {
                             v.balcony->moveTo(-1.0, 1.0, 2.5);
                             v.arrays[1]->setDelay(1.0);
                             return true;
                         },
                         1},
        EditOfFourArrays{"OneArrayAndTheBalconysPoints",
                         [](FourArrayVenue& v, VelkorAcousticsImpl& e) {
                             v.balconyPoints = testing::grid(-4.0, 17.0, 5.2, 9, 3, 1.5, 5000);
                             e.setFieldPoints(kBalconySet, v.balconyPoints);
                             v.arrays[1]->setDelay(1.0);
                             return true;
                         },
                         1}),
    [](const ::testing::TestParamInfo<EditOfFourArrays>& info) { return info.param.name; });

// Every band of the venue's sets as the engine holds them, in power units.
std::vector<double> everyBandOf(VelkorAcousticsImpl& engine, const FourArrayVenue&)
{
    return everyBandOfBothSets(engine);
}

// One edit of a sequence, and how many sets it is followed in.
template <typename Venue>
struct EditOfOneArrayIn
{
    std::string name;
    std::function<bool(Venue&)> edit;
    int followedSets;
};

template <typename Venue>
class EditsOneAfterTheOtherIn : public ::testing::Test, public ReuseCountingIn<Venue>
{
protected:
    // Calculating automatically, after a short quiet period, the first
    // calculation done.
    void SetUp() override
    {
        for (const auto& array : this->venue.arrays)
            ASSERT_TRUE(array);
        this->engine->setQuietPeriod(std::chrono::milliseconds(5));
        this->engine->setEnabled(true);
        ASSERT_TRUE(this->listener.waitFor(testing::RecordingListener::Kind::Finished)) << this->listener.describe();
    }

    // Waits until the engine holds the levels of a calculation from scratch
    // of the venue as it is now and has finished calculating: one that ends
    // after an edit may still be an earlier one's. Empty once it does, else
    // what it holds.
    std::string waitForTheLevelsFromScratch()
    {
        const std::vector<double> expected = everyBandFromScratch(this->venue);
        if (this->listener.waitUntil([&] {
                const auto calls = this->listener.calls();
                return !calls.empty() && calls.back().kind == testing::RecordingListener::Kind::Finished
                    && firstBandApart(everyBandOf(*this->engine, this->venue), expected).empty();
            }))
            return {};
        return this->listener.describe() + "; " + firstBandApart(everyBandOf(*this->engine, this->venue), expected);
    }

    // Each edit in turn: every band must be that of a calculation from
    // scratch, with the sets followed as many as said.
    void expectEachFromScratch(const std::vector<EditOfOneArrayIn<Venue>>& edits)
    {
        for (const auto& step : edits)
        {
            this->listener.clear();
            this->followed = 0;
            // The engine plans once the edit is whole: an edit slower than the
            // quiet period (a module's beams made anew under the sanitizers)
            // would otherwise be planned for halfway, and that plan, if it ended
            // before the rest of the edit came, would count as a step of its own.
            this->engine->setEnabled(false);
            ASSERT_TRUE(step.edit(this->venue)) << step.name;
            this->engine->setEnabled(true);
            ASSERT_EQ(waitForTheLevelsFromScratch(), "") << step.name;
            EXPECT_EQ(this->followed.load(), step.followedSets) << step.name;
        }
    }
};

class EditsOfOneArrayOneAfterTheOther : public EditsOneAfterTheOtherIn<FourArrayVenue>
{
};

// Edits of one array at a time, going back and forth between arrays, muting
// and unmuting one: each set follows each of them from the terms the one
// before left, until after a number of steps the sums are taken anew, and
// every band stays that of a calculation from scratch.
TEST_F(EditsOfOneArrayOneAfterTheOther, EachEqualsACalculationFromScratch)
{
    expectEachFromScratch({
        {"steer the first", [](FourArrayVenue& v) { return v.steer(0, 0, 0.1); }, 2},
        {"steer the first back", [](FourArrayVenue& v) { return v.steer(0, 0, 0.0); }, 2},
        {"move the second", [](FourArrayVenue& v) { v.move(1, 0.5, 0.0, 0.0); return true; }, 2},
        {"steer the first again", [](FourArrayVenue& v) { return v.steer(0, 1, -0.1); }, 2},
        {"delay the third", [](FourArrayVenue& v) { v.arrays[2]->setDelay(2.0); return true; }, 2},
        {"move the second back", [](FourArrayVenue& v) { v.move(1, -0.5, 0.0, 0.0); return true; }, 2},
        {"mute the last", [](FourArrayVenue& v) { v.arrays[3]->setMuted(true); return true; }, 2},
        {"unmute it", [](FourArrayVenue& v) { v.arrays[3]->setMuted(false); return true; }, 2},
        // That was the last step the terms take: the sums are taken anew.
        {"delay the third back", [](FourArrayVenue& v) { v.arrays[2]->setDelay(0.0); return true; }, 0},
        {"a module less for the first", [](FourArrayVenue& v) {
             v.arrays[0]->removeComponentAt(2);
             return v.arrays[0]->getComponentCount() == 2;
         }, 2},
        {"a module more again", [](FourArrayVenue& v) {
             return v.arrays[0]->connectComponent(LoudspeakerRegistry::getInstance().createLoudspeaker("Pyxo10"));
         }, 2},
        {"two arrays at once", [](FourArrayVenue& v) {
             v.move(1, 0.0, 0.5, 0.0);
             return v.spread(2, 0, 0.1);
         }, 0},
        {"spread the third back", [](FourArrayVenue& v) { return v.spread(2, 0, 0.0); }, 2}});
}

// A front fill with a point 5 mm before its first driver, and seven arrays
// more. A cover hides the point from the six hung high above it; it sees,
// besides the front fill, only the back of an array 120 m away. At 16 kHz
// the front fill's level there is 1e9 times that array's.
struct CoveredFrontFillVenue
{
    static constexpr std::uint64_t kSet = 1;
    static constexpr std::size_t kFrontFill = 0;

    std::vector<std::shared_ptr<LoudspeakerCluster>> arrays{
        testing::standardArray(1, 1, 0.0, 0.0, 3.0),    testing::standardArray(2, 1, 0.0, 120.0, 3.0),
        testing::standardArray(2, 1, -30.0, -8.0, 15.0), testing::standardArray(2, 1, -20.0, -8.0, 15.0),
        testing::standardArray(2, 1, -10.0, -8.0, 15.0), testing::standardArray(2, 1, 10.0, -8.0, 15.0),
        testing::standardArray(2, 1, 20.0, -8.0, 15.0),  testing::standardArray(2, 1, 30.0, -8.0, 15.0)};
    std::shared_ptr<SlidingSlab> cover = std::make_shared<SlidingSlab>(-50.0, 50.0, 6.0);
    std::shared_ptr<FieldPoints> points;

    CoveredFrontFillVenue()
    {
        if (!arrays[kFrontFill])
            return;
        const auto frontFill = takeSnapshots({arrays[kFrontFill]}, ~std::uint64_t(0));
        const math::Vec3 driver = math::TransformPoint(
            math::Inverse(frontFill.at(0).transducers.at(0).toTransducer), math::Vec3(0.0, 0.0, 0.0));
        points = testing::grid(driver.x, driver.y + 0.005, driver.z, 1, 1, 1.0);
    }

    std::shared_ptr<VelkorAcousticsImpl> engine() const
    {
        auto e = std::make_shared<VelkorAcousticsImpl>();
        e->addSurface(cover);
        for (const auto& array : arrays)
            e->addLoudspeakerCluster(array);
        e->setFieldPoints(kSet, points);
        return e;
    }
};

std::vector<double> everyBandOf(VelkorAcousticsImpl& engine, const CoveredFrontFillVenue&)
{
    return everyBand(engine, CoveredFrontFillVenue::kSet);
}

std::vector<double> everyBandFromScratch(const CoveredFrontFillVenue& venue)
{
    auto fresh = venue.engine();
    fresh->recalculate(true);
    auto levels = everyBand(*fresh, CoveredFrontFillVenue::kSet);
    for (const auto& array : venue.arrays)
        fresh->removeLoudspeakerCluster(array);
    return levels;
}

class EditsOfACoveredFrontFill : public EditsOneAfterTheOtherIn<CoveredFrontFillVenue>
{
};

// Moved back, the front fill leaves a level 3e4 below the last at 16 kHz;
// muted, 4e4 below that. Each step alone is followed surely, but the level
// after both still carries the rounding of the first sum, 1e9 times its size:
// it is summed anew.
TEST_F(EditsOfACoveredFrontFill, EachEqualsACalculationFromScratch)
{
    constexpr std::size_t fill = CoveredFrontFillVenue::kFrontFill;
    expectEachFromScratch({{"move the front fill 6 m back",
                            [](CoveredFrontFillVenue& v) {
                                v.arrays[fill]->setPosition(v.arrays[fill]->getPosition() + math::Vec3(0.0, -6.0, 0.0));
                                return true;
                            },
                            1},
                           {"mute it", [](CoveredFrontFillVenue& v) { v.arrays[fill]->setMuted(true); return true; }, 1}});
}

// A designer dragging an array: the next edit comes while the calculation of
// the one before runs, and cancels it. The calculation that follows still
// works from the last levels by the edited array's pairs.
TEST_F(EditsOfOneArrayOneAfterTheOther, OneThatCutsTheLastShortIsStillFollowed)
{
    // Shared with the probe, which may still be running when the test ends.
    struct Cut
    {
        std::atomic<bool> armed{false}, done{false};
        std::atomic<int> followedAfter{0};
    };
    const auto cut = std::make_shared<Cut>();
    engine->setPlanningProbe([cut, this](PlanStep step) {
        // The first edit's sets are handed to the workers: the second edit
        // comes at once, while they run.
        if (step == PlanStep::SetsHandedIn && cut->armed.exchange(false))
        {
            venue.move(1, 0.5, 0.0, 0.0);
            cut->done = true;
        }
        // The plan of the second edit takes its scene a quiet period later,
        // after anything of the first one's that could still end.
        else if (step == PlanStep::SceneTaken && cut->done)
            cut->followedAfter = 0;
        else if (step == PlanStep::SetFollowedOneArray)
            ++cut->followedAfter;
    });
    listener.clear();
    engine->setEnabled(false);
    venue.move(1, 0.5, 0.0, 0.0);
    cut->armed = true;
    engine->setEnabled(true);
    ASSERT_TRUE(listener.waitUntil([&] { return cut->done.load(); })) << listener.describe();
    ASSERT_EQ(waitForTheLevelsFromScratch(), "");
    EXPECT_EQ(cut->followedAfter.load(), 2) << "both sets are followed from the last levels";
}

// Sets whose terms do not fit the engine's budget are summed anew after an
// edit, and still give a calculation's levels from scratch.
TEST(AnEditOfOneArray, BeyondTheBudgetSumsTheSetAnew)
{
    ReuseCountingIn<FourArrayVenue> counting;
    for (const auto& array : counting.venue.arrays)
        ASSERT_TRUE(array);
    auto& engine = *counting.engine;
    // The floor's 72 points over four arrays fit, the balcony's then do not.
    engine.setKeptTermsBudget(72 * ArrayTerms::bytesPerPoint(4, ArrayTerms::fewRows));
    engine.setQuietPeriod(std::chrono::milliseconds(5));
    engine.setEnabled(true);
    ASSERT_TRUE(counting.listener.waitFor(testing::RecordingListener::Kind::Finished)) << counting.listener.describe();
    counting.listener.clear();
    counting.venue.move(2, 0.5, 0.0, 0.0);
    ASSERT_TRUE(counting.listener.waitFor(testing::RecordingListener::Kind::Finished)) << counting.listener.describe();
    EXPECT_EQ(counting.followed.load(), 1);
    EXPECT_EQ(firstBandApart(everyBandOfBothSets(engine), everyBandFromScratch(counting.venue)), "");
}

} // namespace
} // namespace quanvel::acoustics
