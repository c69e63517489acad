// Zoom of a tab's two views: levels, what the project and the sliders keep,
// pairing, keyboard steps, the wheel anchored at the cursor, stored cameras.
#include "src/views/Adapters/ZoomScale.h"
#include "src/views/Adapters/tests/ViewsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;

namespace {

// Shorthand for the project's settings, which hold the stored zoom levels, the pairing and the
// cameras.
ProjectSettings& settings()
{
    return ProjectDefinition::instance().settings();
}

// Keeps, in order, only the pushed values whose name starts with "Toolbar_Slider".
std::vector<std::pair<QString, QVariant>> sliderPushes(const RecordingUpdater& updater)
{
    std::vector<std::pair<QString, QVariant>> result;
    for (const auto& p : updater.pushed) {
        if (p.first.startsWith(QLatin1String("Toolbar_Slider")))
            result.push_back(p);
    }
    return result;
}

// Euclidean distance between two points, used to measure how far the point under the cursor
// drifts.
double distance(const math::Vec3& a, const math::Vec3& b)
{
    return (a - b).length();
}

} // namespace

TEST(AdapterZoom, PlanLevelsAppliedStoredTruncatedAndPaired)
{
    ViewsFixture f;
    AdornedAdapter& a = *f.adapter;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A plan-view zoom request and what it should leave behind.
    struct Case
    {
        std::string name;
        bool paired;
        double level;
        double expectPlan;  // the adapter's level afterwards
        double expectSide;
        int stored;         // project level of the plan view; -1: unchanged
        int pushes;         // slider values pushed
    };
    // Each case starts from both views at 100, stored as 100.
    const std::vector<Case> cases = {
        {"zero", true, 0, 100, 100, -1, 0},
        {"above 100", true, 101, 100, 100, -1, 0},
        {"NaN", true, nan, 100, 100, -1, 0},
        {"unchanged", true, 100, 100, 100, -1, 0},
        {"fraction", false, 37.9, 37.9, 100, 37, 1},
        {"paired", true, 70, 70, 70, 70, 2},
        {"lowest", true, 1, 1, 1, 1, 2},
    };
    // Both views are set to 100 while paired, with false so nothing is stored, and only then is
    // the case's pairing applied, so each case starts from equal levels.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings().setZoomPaired(ProjectSettings::Venue, true);
        a.setPlanViewZoomLevel(100, false);
        a.setSideViewZoomLevel(100, false);
        settings().setZoomPaired(ProjectSettings::Venue, c.paired);
        ASSERT_EQ(a.IsZoomPaired(), c.paired);
        // Index 0 holds the plan view's stored level and index 1 the side view's, matching the
        // camera indices used below.
        settings().setViewZoom(0, 100);
        settings().setViewZoom(1, 100);
        f.updater.pushed.clear();

        // With true, an accepted level is also stored and pushed to the sliders.
        a.setPlanViewZoomLevel(c.level, true);
        // Levels 0, 101 and NaN are rejected, and 100 is no change: no store, no push. 37.9
        // unpaired is kept whole by the adapter but stored and pushed as 37. 70 paired moves both
        // views.
        EXPECT_EQ(a.PlanZoomLevel(), c.expectPlan);
        EXPECT_EQ(a.SideZoomLevel(), c.expectSide);
        EXPECT_DOUBLE_EQ(f.plan->viewport().pixelsPerMeter(), PixelsPerMeterForZoomLevel(c.expectPlan));
        EXPECT_DOUBLE_EQ(f.side->viewport().pixelsPerMeter(), PixelsPerMeterForZoomLevel(c.expectSide));
        // -1 in the table means the stored level stays at 100.
        EXPECT_EQ(settings().getViewZoom(0), c.stored < 0 ? 100 : c.stored);
        EXPECT_EQ(settings().getViewZoom(1), c.paired && c.stored >= 0 ? c.stored : 100);
        const auto pushes = sliderPushes(f.updater);
        ASSERT_EQ(static_cast<int>(pushes.size()), c.pushes);
        if (c.pushes > 0) {
            EXPECT_EQ(pushes[0].first, QStringLiteral("Toolbar_SliderPlan"));
            // The plan slider gets an int even for a fractional level, e.g. 37 for 37.9.
            EXPECT_EQ(pushes[0].second.type(), QVariant::Int);
            EXPECT_EQ(pushes[0].second.toInt(), c.stored);
        }
        if (c.pushes > 1) {
            // When paired, the side slider follows with the same stored value.
            EXPECT_EQ(pushes[1], std::make_pair(QStringLiteral("Toolbar_SliderSide"), QVariant(c.stored)));
        }
    }
}

TEST(AdapterZoom, PairingSwitchKeyboardStepsAndViewLevels)
{
    ViewsFixture f;
    AdornedAdapter& a = *f.adapter;
    // Unpaired through the tool bar's link button: each view keeps its level.
    a.onBoundPropertyChanged(ValueChanged, QStringLiteral("Toolbar_LinkViews"), false);
    EXPECT_FALSE(a.IsZoomPaired());
    EXPECT_FALSE(settings().getZoomPaired(ProjectSettings::Venue));
    a.setPlanViewZoomLevel(40);
    a.setSideViewZoomLevel(55);
    EXPECT_EQ(a.PlanZoomLevel(), 40);
    EXPECT_EQ(a.SideZoomLevel(), 55);
    EXPECT_EQ(a.ZoomLevelForView(f.side->uniqueId()), 55);
    EXPECT_EQ(a.ZoomLevelForView(f.plan->uniqueId()), 40);

    // Keyboard steps act on the active view (the plan view) within 1 to 100.
    a.ZoomIn();
    // One keyboard step moves the plan view by 1, from 40 to 41, and leaves the side view at 55.
    EXPECT_EQ(a.PlanZoomLevel(), 41);
    EXPECT_EQ(a.SideZoomLevel(), 55);
    a.setPlanViewZoomLevel(100);
    a.ZoomIn();
    // Steps stop at the bounds: 100 stays 100 and 1 stays 1.
    EXPECT_EQ(a.PlanZoomLevel(), 100);
    a.setPlanViewZoomLevel(1);
    a.ZoomOut();
    EXPECT_EQ(a.PlanZoomLevel(), 1);
    a.setPlanViewZoomLevel(40);

    // Another tab's pairing is not ours.
    settings().setZoomPaired(ProjectSettings::Speaker, true);
    // Only the Venue tab's pairing is read, so pairing the Speaker tab leaves these views
    // unpaired.
    EXPECT_FALSE(a.IsZoomPaired());
    EXPECT_EQ(a.SideZoomLevel(), 55);

    // Paired again: the side view takes the plan view's level.
    a.onBoundPropertyChanged(ValueChanged, QStringLiteral("Toolbar_LinkViews"), true);
    EXPECT_TRUE(a.IsZoomPaired());
    // On re-pairing, the side view takes the plan view's 40.
    EXPECT_EQ(a.SideZoomLevel(), 40);
    EXPECT_EQ(a.ZoomLevelForView(f.side->uniqueId()), 40);

    // Sliders of the tool bars.
    a.onBoundPropertyChanged(ValueChanged, QStringLiteral("Toolbar_SliderSide"), 66);
    EXPECT_EQ(a.SideZoomLevel(), 66);
    // While paired, the side slider moves both views.
    EXPECT_EQ(a.PlanZoomLevel(), 66);
    a.onBoundPropertyChanged(FocusGained, QStringLiteral("Toolbar_SliderPlan"), 20);
    // Only ValueChanged moves a view; a FocusGained carrying 20 leaves the plan view at 66.
    EXPECT_EQ(a.PlanZoomLevel(), 66);
}

TEST(AdapterZoom, WheelKeepsThePointUnderTheCursorAndCamerasAreStored)
{
    ViewsFixture f;
    AdornedAdapter& a = *f.adapter;
    const int x = 600;
    const int y = 120;
    struct Case
    {
        std::string name;
        bool paired;
        bool overSide;
        double level;
    };
    // Requests above 100 are clamped, as in the third case: 150 gives 100.
    const std::vector<Case> cases = {
        {"side unpaired", false, true, 80},
        {"plan paired", true, false, 30},
        {"side paired", true, true, 150}, // clamped to 100
    };
    // Both views start at 50, set while paired, before the case's pairing is applied.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings().setZoomPaired(ProjectSettings::Venue, true);
        a.setPlanViewZoomLevel(50, false);
        settings().setZoomPaired(ProjectSettings::Venue, c.paired);
        view::VenueView3D* view = c.overSide ? f.side : f.plan;
        view::VenueView3D* other = c.overSide ? f.plan : f.side;
        // The world point under the cursor before the zoom, taken from the origin of its screen
        // ray.
        const math::Vec3 under = view->viewport().ScreenToRay(x, y).getOrigin();
        // The other view is checked at the same x but at its vertical middle.
        const int h = other->height() / 2;
        const math::Vec3 otherUnder = other->viewport().ScreenToRay(x, h).getOrigin();
        const math::Vec3 otherCamera = other->viewport().camera().position();
        const double otherLevel = c.overSide ? a.PlanZoomLevel() : a.SideZoomLevel();

        a.ZoomAtCursor(view->uniqueId(), c.level, x, y);
        const double expected = std::min(c.level, 100.0);
        EXPECT_EQ(c.overSide ? a.SideZoomLevel() : a.PlanZoomLevel(), expected);
        // The point under the cursor must move by less than two pixels' worth of metres; at 50
        // pixels per metre that is 0.04 m.
        EXPECT_LT(distance(view->viewport().ScreenToRay(x, y).getOrigin(), under), 2.0 / view->viewport().pixelsPerMeter());
        // The zoomed view's camera is stored in the project: index 1 for the side view, 0 for the
        // plan view.
        EXPECT_TRUE(math::Vec3::Equals(settings().getViewCameraTranslation(c.overSide ? 1 : 0),
                                       view->viewport().camera().position()));
        // When paired, the other view zooms too, keeps its own anchor point and has its camera
        // stored.
        if (c.paired) {
            EXPECT_LT(distance(other->viewport().ScreenToRay(x, h).getOrigin(), otherUnder),
                      2.0 / other->viewport().pixelsPerMeter());
            EXPECT_TRUE(math::Vec3::Equals(settings().getViewCameraTranslation(c.overSide ? 0 : 1),
                                           other->viewport().camera().position()));
        } else {
            // When unpaired, the other view's level and camera are left untouched.
            EXPECT_EQ(c.overSide ? a.PlanZoomLevel() : a.SideZoomLevel(), otherLevel);
            EXPECT_TRUE(math::Vec3::Equals(other->viewport().camera().position(), otherCamera));
        }
    }

    // While a zoom anchor frames a view its camera is not stored.
    settings().setViewCameraTranslation(0, {1, 2, 3});
    a.FrameViewOnDefaultBox(f.plan);
    // The plan view is framed under a zoom anchor, so this store is ignored and the stored camera
    // stays (1, 2, 3).
    a.StoreCamera(f.plan->uniqueId());
    EXPECT_TRUE(math::Vec3::Equals(settings().getViewCameraTranslation(0), {1, 2, 3}));
    // An identifier of no view of this tab changes nothing.
    a.ZoomAtCursor(12345678, 20, x, y);
    // FindView returns null for an id that no view of this tab has, and the matching view
    // otherwise.
    EXPECT_EQ(a.FindView(12345678), nullptr);
    EXPECT_EQ(a.FindView(f.side->uniqueId()), f.side);
}
