/*
 * Tests the beam constraint objects that BeamConstraintsFactory makes for algorithms 1
 * (symmetrical), 2 (asymmetrical) and 3 (spiral). Each keeps a steering, spread, smoothing flag,
 * module count and a throw, made of a top/rear and a bottom/front point in angle and distance.
 * Setters take values by reference, clamp them and write them back, and a stored change notifies
 * listeners with BeamChanged. A CodeRecorder attached as listener lets tests check which codes
 * were raised.
 */
#include "acoustics/beams/BeamConstraintsFactory.h"
#include "acoustics/beams/BeamConstraintsSpiral.h"
#include "acoustics/core/ChangeCodes.h"
#include "acoustics/core/PropChangeListener.h"
#include "acoustics/tests/CodeRecorder.h"
#include "src/math/tests/Angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quanvel::acoustics {
namespace {

using quanvel::test::kDegree;
constexpr double kHalfModule = 0.492000013589859;

using testing::CodeRecorder;

// Constraints of one algorithm with a recorder on their notifier.
struct WatchedConstraints
{
    // The recorder is added after creation and removed in the destructor, so each test sees only
    // the codes raised by its own calls.
    explicit WatchedConstraints(int algorithm)
        : c(BeamConstraintsFactory::instance().createBeamConstraints(algorithm))
    {
        c->addListener(&rec);
    }
    ~WatchedConstraints() { c->removeListener(&rec); }
    std::shared_ptr<BeamConstraintsImpl> c;
    CodeRecorder rec;
};

TEST(BeamConstraintsFactory, KnownAlgorithmsOnly)
{
    auto& f = BeamConstraintsFactory::instance();
    EXPECT_EQ(&f, &BeamConstraintsFactory::instance());
    // instance() always returns the same factory. Codes outside 1 to 3 give a null pointer, and
    // only code 3 makes a BeamConstraintsSpiral.
    EXPECT_EQ(f.createBeamConstraints(0), nullptr);
    EXPECT_EQ(f.createBeamConstraints(4), nullptr);
    for (int a : {1, 2, 3})
        EXPECT_NE(f.createBeamConstraints(a), nullptr) << a;
    EXPECT_NE(std::dynamic_pointer_cast<BeamConstraintsSpiral>(f.createBeamConstraints(3)), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<BeamConstraintsSpiral>(f.createBeamConstraints(1)), nullptr);
}

TEST(BeamConstraintsFactory, NewObjectsMatchTheirDefaultThrow)
{
    auto& f = BeamConstraintsFactory::instance();
    // The default throw puts both points at 15 m, so u is the angle kHalfModule subtends at 15 m.
    // Symmetrical defaults to steering u/2 and spread u, asymmetrical to steering u with no
    // spread, and spiral to zero for both. A new object has a module count of 0.
    const double u = std::atan(kHalfModule / 15.0);

    auto sym = f.createBeamConstraints(1);
    EXPECT_NEAR(sym->getSteering(), u / 2.0, 1e-12);
    EXPECT_NEAR(sym->getSpread(), u, 1e-12);
    EXPECT_FALSE(sym->getSmoothing());
    EXPECT_EQ(sym->getModuleCount(), 0u);
    EXPECT_DOUBLE_EQ(sym->getMaxSpread(), 30.0 * kDegree);
    EXPECT_DOUBLE_EQ(sym->getTopRearDistance(), 15.0);
    EXPECT_DOUBLE_EQ(sym->getBottomFrontDistance(), 15.0);

    auto asym = f.createBeamConstraints(2);
    EXPECT_NEAR(asym->getSteering(), u, 1e-12);
    EXPECT_EQ(asym->getSpread(), 0.0);
    EXPECT_TRUE(asym->getSmoothing());

    auto spiral = f.createBeamConstraints(3);
    EXPECT_EQ(spiral->getSteering(), 0.0);
    EXPECT_EQ(spiral->getSpread(), 0.0);
    EXPECT_FALSE(spiral->getSmoothing());
}

TEST(BeamConstraints, SteeringIsClampedToTwentyDegrees)
{
    WatchedConstraints w(1);
    double s = 0.4;
    // An out-of-range value is clamped, written back into s, stored, and reported with false. Here
    // 0.4 rad becomes 0.3490658503988659, which is 20 degrees.
    EXPECT_FALSE(w.c->setSteering(s));
    EXPECT_DOUBLE_EQ(s, 0.3490658503988659);
    EXPECT_DOUBLE_EQ(w.c->getSteering(), 0.3490658503988659);
    EXPECT_EQ(w.rec.codes, std::vector<int>{BeamChanged});

    s = -1.0;
    EXPECT_FALSE(w.c->setSteering(s));
    EXPECT_DOUBLE_EQ(s, -0.3490658503988659);

    s = 0.1;
    EXPECT_TRUE(w.c->setSteering(s));
    EXPECT_EQ(s, 0.1);
    // isSteeringInRange includes the 20 degree limit itself.
    EXPECT_TRUE(w.c->isSteeringInRange(0.3490658503988659));
    EXPECT_FALSE(w.c->isSteeringInRange(0.35));
}

TEST(BeamConstraints, SpiralRefusesSteeringAndSpread)
{
    WatchedConstraints w(3);
    double s = 0.1;
    // The spiral accepts only zero steering and spread. Any other value is reset to 0 and returns
    // false, and no code is raised because nothing stored changes.
    EXPECT_FALSE(w.c->setSteering(s));
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(w.c->getSteering(), 0.0);
    s = 0.0;
    EXPECT_TRUE(w.c->setSteering(s));
    double p = 0.2;
    EXPECT_FALSE(w.c->setSpread(p));
    EXPECT_EQ(p, 0.0);
    EXPECT_TRUE(w.rec.codes.empty());
}

TEST(BeamConstraints, AsymmetricalKeepsSpreadZero)
{
    WatchedConstraints w(2);
    double p = 0.2;
    EXPECT_FALSE(w.c->setSpread(p));
    EXPECT_EQ(p, 0.0);
    EXPECT_EQ(w.c->getSpread(), 0.0);
}

TEST(BeamConstraints, ModuleCountClampsTheStoredSpreadOnce)
{
    WatchedConstraints w(1);
    // With two modules, a spread of 0.65 rad is in range.
    w.c->setModuleCount(2);
    double p = 0.65;
    EXPECT_TRUE(w.c->setSpread(p));
    EXPECT_DOUBLE_EQ(w.c->getSpread(), 0.65);
    w.rec.codes.clear();

    // Dropping to one module clamps the stored spread once, to 0.5235987755982988 (30 degrees),
    // and raises a single BeamChanged.
    EXPECT_TRUE(w.c->setModuleCount(1));
    EXPECT_DOUBLE_EQ(w.c->getSpread(), 0.5235987755982988);
    EXPECT_EQ(w.rec.codes, std::vector<int>{BeamChanged});
}

TEST(BeamConstraints, ModuleCountLimits)
{
    WatchedConstraints w(1);
    // The module count is clamped into 1 to 3 and false is returned. The unsigned wrap of -1 is a
    // huge count and also lands on 3.
    EXPECT_FALSE(w.c->setModuleCount(0));
    EXPECT_EQ(w.c->getModuleCount(), 1u);
    EXPECT_FALSE(w.c->setModuleCount(7));
    EXPECT_EQ(w.c->getModuleCount(), 3u);
    EXPECT_FALSE(w.c->setModuleCount(static_cast<unsigned>(-1)));
    EXPECT_EQ(w.c->getModuleCount(), 3u);
    w.rec.codes.clear();
    // Setting the count it already has raises nothing.
    EXPECT_TRUE(w.c->setModuleCount(3));
    EXPECT_TRUE(w.rec.codes.empty());
    // Array height grows by 0.984, twice kHalfModule, per module. The maximum spread for three
    // modules is 40 degrees.
    EXPECT_NEAR(w.c->getArrayHeight(), 3 * 0.984, 1e-6);
    EXPECT_DOUBLE_EQ(w.c->getMaxSpread(), 40.0 * kDegree);
}

TEST(BeamConstraints, DistanceHasAMinimumAlongTheHorizontal)
{
    WatchedConstraints w(1);
    w.c->setThrow(0.0, 15.0, 0.0, 15.0);
    // Along the horizontal, the top/rear distance cannot go below 1.4 m.
    EXPECT_FALSE(w.c->setTopRearDistance(1.0));
    EXPECT_DOUBLE_EQ(w.c->getTopRearDistance(), 1.4);

    w.c->setThrow(60.0 * kDegree, 15.0, 0.0, 15.0);
    // At 60 degrees the minimum is 1.4 / cos 60 degrees = 2.8 m, so the limit applies to the
    // horizontal distance.
    EXPECT_NEAR(w.c->getMinTopRearDistance(), 2.8, 1e-12);
    EXPECT_FALSE(w.c->setTopRearDistance(2.0));
    EXPECT_NEAR(w.c->getTopRearDistance(), 2.8, 1e-12);
    EXPECT_TRUE(w.c->setTopRearDistance(30.0));
}

TEST(BeamConstraints, SetThrowStoresWithoutLimitsAndRaises)
{
    for (int a : {1, 2, 3}) {
        WatchedConstraints w(a);
        // setThrow stores the four values as given, without clamping, and raises one BeamChanged.
        w.c->setThrow(1.2, 0.5, -1.3, 0.25);
        EXPECT_EQ(w.c->getTopRearAngle(), 1.2) << a;
        EXPECT_EQ(w.c->getTopRearDistance(), 0.5) << a;
        EXPECT_EQ(w.rec.codes, std::vector<int>{BeamChanged}) << a;
        if (a != 3) { // the spiral snaps its bottom/front point into its region
            EXPECT_EQ(w.c->getBottomFrontAngle(), -1.3) << a;
            EXPECT_EQ(w.c->getBottomFrontDistance(), 0.25) << a;
        }
    }
}

TEST(BeamConstraints, AZeroDistanceThrowNeverGivesNotANumber)
{
    // setThrow takes any throw; the angles derived from it must stay numbers.
    for (int a : {1, 2, 3}) {
        WatchedConstraints w(a);
        w.c->setModuleCount(2);
        // The zero distances are stored as given. After steering, spread and smoothing are applied
        // again, every getter must still return a number.
        w.c->setThrow(0.2, 0.0, -0.1, 0.0);
        double s = 0.05;
        w.c->setSteering(s);
        double p = 0.1;
        w.c->setSpread(p);
        w.c->setSmoothing(!w.c->getSmoothing());
        for (double v : {w.c->getSteering(), w.c->getSpread(), w.c->getTopRearAngle(),
                         w.c->getBottomFrontAngle(), w.c->getBottomFrontDistance(),
                         w.c->getMaxTopRearAngle(), w.c->getMinTopRearAngle(),
                         w.c->getMaxBottomFrontAngle(), w.c->getMinBottomFrontAngle()})
            EXPECT_FALSE(std::isnan(v)) << a;
    }
}

TEST(BeamConstraints, UnchangedValuesRaiseNothing)
{
    WatchedConstraints w(1);
    w.c->setModuleCount(2);
    double s = 0.1;
    w.c->setSteering(s);
    w.rec.codes.clear();
    // Setting the same steering again returns true and, like setting smoothing to its current
    // value, raises nothing. Only a real change raises BeamChanged.
    s = 0.1;
    EXPECT_TRUE(w.c->setSteering(s));
    w.c->setSmoothing(false);
    EXPECT_TRUE(w.rec.codes.empty());
    w.c->setSmoothing(true);
    EXPECT_EQ(w.rec.codes, std::vector<int>{BeamChanged});
}

TEST(SymmetricalConstraints, ThrowFollowsSteeringAndSpread)
{
    WatchedConstraints w(1);
    w.c->setModuleCount(1);
    double s = 0.1, p = 0.2;
    w.c->setSteering(s);
    w.c->setSpread(p);
    // With steering 0.1 and spread 0.2, the lower edge is at 0.1 - 0.2/2 = 0. The upper edge, 0.1
    // + 0.1 = 0.2, is pulled in by asin(kHalfModule cos 0.2 / 15) at the 15 m distance.
    EXPECT_NEAR(w.c->getBottomFrontAngle(), 0.0, 1e-12);
    EXPECT_NEAR(w.c->getTopRearAngle(), 0.2 - std::asin(kHalfModule * std::cos(0.2) / 15.0), 1e-12);

    double st = 0.0, sp = 0.0;
    // computeSteeringAndSpread inverts that mapping, from a throw back to steering and spread.
    w.c->computeSteeringAndSpread(w.c->getTopRearAngle(), 15.0, w.c->getBottomFrontAngle(), 15.0,
                                  st, sp);
    EXPECT_NEAR(st, 0.1, 1e-12);
    EXPECT_NEAR(sp, 0.2, 1e-12);
}

TEST(SymmetricalConstraints, RoundTripOverTheWholeRange)
{
    for (unsigned n : {1u, 2u, 3u}) {
        WatchedConstraints w(1);
        w.c->setModuleCount(n);
        // Steering covers the full range of plus or minus 20 degrees at each module count, and
        // spread stays at or below 30 degrees, the limit for one module.
        for (double sDeg : {-20.0, -7.5, 0.0, 12.0, 20.0}) {
            for (double pDeg : {0.0, 10.0, 25.0}) {
                double s = sDeg * kDegree, p = pDeg * kDegree;
                ASSERT_TRUE(w.c->setSteering(s));
                ASSERT_TRUE(w.c->setSpread(p));
                // Re-entering the throw that the angles gave must give the
                // angles back.
                double a = w.c->getTopRearAngle(), b = w.c->getBottomFrontAngle();
                double st = 0, sp = 0;
                w.c->computeSteeringAndSpread(a, w.c->getTopRearDistance(), b,
                                              w.c->getBottomFrontDistance(), st, sp);
                EXPECT_NEAR(st, s, 1e-12) << n << " " << sDeg << " " << pDeg;
                EXPECT_NEAR(sp, p, 1e-12) << n << " " << sDeg << " " << pDeg;
            }
        }
    }
}

TEST(SymmetricalConstraints, ThrowAnglesStayWithinTheirBounds)
{
    WatchedConstraints w(1);
    w.c->setModuleCount(1);
    double a = 1.0;
    // 1 rad exceeds the one-module bound of 20 plus 15 degrees, so it is clamped and written back,
    // and the stored angle equals the clamped value.
    EXPECT_FALSE(w.c->setTopRearAngle(a));
    EXPECT_LE(a, 20.0 * kDegree + 15.0 * kDegree + 1e-12);
    EXPECT_DOUBLE_EQ(w.c->getTopRearAngle(), a);
    double b = -1.5;
    EXPECT_FALSE(w.c->setBottomFrontAngle(b));
    EXPECT_GE(b, -20.0 * kDegree - 15.0 * kDegree - 1e-12);
    // The angles realised by the throw are within the steering limits.
    EXPECT_TRUE(w.c->isSteeringInRange(w.c->getSteering()));
}

TEST(AsymmetricalConstraints, ShadedThreeModuleEdgeOffset)
{
    WatchedConstraints w(2);
    w.c->setModuleCount(3);
    ASSERT_TRUE(w.c->getSmoothing());
    double s = 10.0 * kDegree;
    EXPECT_TRUE(w.c->setSteering(s));
    const double a = w.c->getTopRearAngle();
    const double d = w.c->getTopRearDistance();
    // The steered edge line leaves 1.35 m below the top and meets the aim point.
    EXPECT_NEAR(std::atan((1.35 + d * std::sin(a)) / (d * std::cos(a))), s, 1e-12);
    EXPECT_GT(std::fabs(std::atan((kHalfModule + d * std::sin(a)) / (d * std::cos(a))) - s), 1e-3);
    EXPECT_NEAR(w.c->getSteering(), s, 1e-12);
}

TEST(AsymmetricalConstraints, BottomFrontNeverAboveTopRear)
{
    WatchedConstraints w(2);
    w.c->setModuleCount(1);
    double b = -5.0 * kDegree;
    w.c->setBottomFrontAngle(b);
    double a = -10.0 * kDegree;
    // Setting top/rear below bottom/front pulls bottom/front down to match, so the bottom point
    // never sits above the top one.
    w.c->setTopRearAngle(a);
    EXPECT_DOUBLE_EQ(w.c->getBottomFrontAngle(), w.c->getTopRearAngle());
}

// Inside, or on the boundary up to rounding: snapping would not move it.
bool insideOrOn(const BeamConstraintsSpiral& region, double angle, double distance)
{
    // A point that containsPolar rejects may still lie on the edge up to rounding. Such a point
    // moves less than 1e-9 m in the plane when snapped.
    if (region.containsPolar(angle, distance))
        return true;
    double a = angle, d = distance;
    region.snapToRegion(a, d);
    const double dx = d * std::cos(a) - distance * std::cos(angle);
    const double dy = d * std::sin(a) - distance * std::sin(angle);
    return std::hypot(dx, dy) < 1e-9;
}

TEST(SpiralConstraints, BottomFrontPointStaysInItsRegion)
{
    WatchedConstraints w(3);
    w.c->setModuleCount(2);
    auto spiral = std::dynamic_pointer_cast<BeamConstraintsSpiral>(w.c);
    ASSERT_NE(spiral, nullptr);
    for (double aDeg : {-15.0, 0.0, 10.0}) {
        for (double d : {5.0, 20.0, 60.0}) {
            double a = aDeg * kDegree;
            // setTopRear places the bottom/front point again, and for every throw tried it must
            // land inside the region or on its edge.
            w.c->setTopRear(a, d);
            EXPECT_TRUE(insideOrOn(*spiral, w.c->getBottomFrontAngle(),
                                   w.c->getBottomFrontDistance()))
                << aDeg << " " << d;
        }
    }
}

TEST(SpiralConstraints, OutsideAngleIsSnappedAndReported)
{
    WatchedConstraints w(3);
    w.c->setModuleCount(1);
    auto spiral = std::dynamic_pointer_cast<BeamConstraintsSpiral>(w.c);
    double a = 0.0;
    w.c->setTopRear(a, 20.0);
    double b = -45.0 * kDegree; // far below the region's lower edge at 15 m
    // -45 degrees lies outside the region, so the angle is moved into it, written back, and false
    // is returned.
    EXPECT_FALSE(w.c->setBottomFrontAngle(b));
    EXPECT_GT(b, -45.0 * kDegree);
    EXPECT_TRUE(insideOrOn(*spiral, w.c->getBottomFrontAngle(), w.c->getBottomFrontDistance()));
    // A point well inside is taken as it is.
    b = -5.0 * kDegree;
    EXPECT_TRUE(w.c->setBottomFrontAngle(b));
    EXPECT_DOUBLE_EQ(w.c->getBottomFrontAngle(), -5.0 * kDegree);
}

TEST(SpiralConstraints, RegionCornersAndEdges)
{
    WatchedConstraints w(3);
    w.c->setModuleCount(1);
    auto spiral = std::dynamic_pointer_cast<BeamConstraintsSpiral>(w.c);
    double a = 0.0;
    w.c->setTopRear(a, 20.0);
    const double h = w.c->getArrayHeight();
    EXPECT_NEAR(spiral->getRegionFarUpper().x, 20.0, 1e-12);
    EXPECT_NEAR(spiral->getRegionFarUpper().y, h, 1e-12);
    // With top/rear at angle 0 and 20 m, the far edge sits at x = 20 and runs from y = h down to
    // -20 tan 20 degrees. The near bottom corner is at 0.35 and -0.21 times the distance. The near
    // edge at x = 1.4 meets the lines from the origin through the far upper and near bottom
    // corners.
    EXPECT_NEAR(spiral->getRegionFarLower().y, -20.0 * std::tan(20.0 * kDegree), 1e-12);
    EXPECT_NEAR(spiral->getRegionNearBottom().x, 0.35 * 20.0, 1e-12);
    EXPECT_NEAR(spiral->getRegionNearBottom().y, -0.21 * 20.0, 1e-12);
    EXPECT_NEAR(spiral->getRegionNearUpper().x, 1.4, 1e-12);
    EXPECT_NEAR(spiral->getRegionNearUpper().y, 1.4 * h / 20.0, 1e-12);
    EXPECT_NEAR(spiral->getRegionNearLower().y, 1.4 * -0.21 / 0.35, 1e-12);

    // A point exactly on the vertical far edge counts as inside; beyond it, not.
    EXPECT_TRUE(spiral->contains({20.0, 0.0, 0.0}));
    EXPECT_FALSE(spiral->contains({20.5, 0.0, 0.0}));
    EXPECT_TRUE(spiral->contains({10.0, 0.0, 0.0}));
    // x = 1 lies short of the near edge at 1.4.
    EXPECT_FALSE(spiral->contains({1.0, 0.0, 0.0}));
}

TEST(SpiralConstraints, OneModuleTopRearLimitedToFifteenDegrees)
{
    WatchedConstraints w(3);
    w.c->setModuleCount(1);
    double a = 18.0 * kDegree;
    // With one module, top/rear is capped at 15 degrees (0.2617993877991494 rad). With two
    // modules, 18 degrees is accepted.
    EXPECT_FALSE(w.c->setTopRearAngle(a));
    EXPECT_DOUBLE_EQ(a, 0.2617993877991494);
    w.c->setModuleCount(2);
    a = 18.0 * kDegree;
    EXPECT_TRUE(w.c->setTopRearAngle(a));
}

TEST(SpiralConstraints, SnapMovesToTheNearestBoundaryPoint)
{
    WatchedConstraints w(3);
    w.c->setModuleCount(2);
    auto spiral = std::dynamic_pointer_cast<BeamConstraintsSpiral>(w.c);
    double a = 0.0;
    w.c->setTopRear(a, 20.0);
    // Beyond the far vertical edge at the horizontal: snaps straight back to it.
    double angle = 0.0, distance = 30.0;
    // A point 30 m out on the horizontal is beyond the far edge, and its nearest boundary point
    // lies straight back at 20 m.
    spiral->snapToRegion(angle, distance);
    EXPECT_NEAR(distance, 20.0, 1e-9);
    EXPECT_NEAR(angle, 0.0, 1e-12);
}

} // namespace
} // namespace quanvel::acoustics
