/*
 * Tests for Viewport and its Camera: the default zoom and window, mapping pixels to rays and world
 * points to pixels in plan and side views, truncating and clamping pixels, clamping the zoom and
 * announcing it, panning, and the zoom anchor. Each test builds a fresh Viewport, and after moving
 * the camera with LookAt it calls UpdateProjection before mapping anything. Most expected numbers
 * follow from the default 50 pixels per metre and 100 x 100 window, where one pixel is 0.02 m and
 * the window spans 2 m.
 */
#include "src/math/Matrix4T.h"
#include "src/views/Render/PixelRange.h"
#include "src/views/Render/Viewport.h"
#include "src/views/Render/tests/SceneFixtures.h"

#include <QSignalSpy>
#include <QSize>

#include <gtest/gtest.h>

#include <cmath>

using namespace quanvel;
using math::Vec3;
using view::Viewport;
using view::testing::Near;

namespace {

// A side view as the adapters set it up: looking along +y, z up.
void makeCameraSideView(Viewport& viewport)
{
    // Puts the eye 100 m behind the target along -y, with both at x = 2 and z = 1; the
    // centre-pixel check later expects that x and z.
    viewport.camera().LookAt({2, -100, 1}, {2, 0, 1}, {0, 0, 1});
    viewport.UpdateProjection();
}

TEST(ViewCamera, NewViewportShowsTwoMetresAndRaysStartFarBehindTheEye)
{
    Viewport viewport;
    EXPECT_EQ(viewport.pixelsPerMeter(), 50);
    EXPECT_EQ(viewport.windowWidth(), 100);
    // A 100-pixel window at 50 pixels per metre is 2 m wide, so world x = 1 is the right edge and
    // lands on clip x = 1; the z of -5 shows that depth does not move x.
    const Vec3 clip = math::TransformPoint(viewport.projection(), {1, 0, -5});
    EXPECT_NEAR(clip.x, 1.0, 1e-12);
    // Pixel (50, 50) is the middle of the 100 x 100 window, so the ray starts on the z axis 5001 m
    // up and looks straight down.
    const math::Ray ray = viewport.ScreenToRay(50, 50);
    EXPECT_TRUE(Near(ray.getOrigin(), {0, 0, 5001}));
    EXPECT_TRUE(Near(ray.getDirection(), {0, 0, -1}));
    // Pixel rows grow downwards: the top-left pixel is at (-1, +1).
    EXPECT_TRUE(Near(viewport.ScreenToRay(0, 0).getOrigin(), {-1, 1, 5001}));
    // The visible box reaches 20000 m below the ray origins.
    EXPECT_NEAR(viewport.visibleBox().max.z - viewport.visibleBox().min.z, 20000, 1e-6);
    // The box spans x and y from -1 to 1 and reaches down from 5001 to -14999.
    EXPECT_TRUE(Near(viewport.visibleBox().min, {-1, -1, 5001 - 20000}, 1e-6));
}

TEST(ViewCamera, PixelToRayToPixelInPlanAndSideViews)
{
    struct Case
    {
        // When set, side replaces the default plan camera with makeCameraSideView.
        bool side;
        int width, height;
        double ppm;
        int x, y;
    };
    // The cases mix square and wide windows, zooms from 7 to 1000 pixels per metre, and corner
    // pixels such as (639, 479).
    const Case cases[] = {{false, 100, 100, 50, 0, 0},     {false, 100, 100, 50, 37, 81},
                          {false, 640, 480, 13.5, 639, 479}, {false, 640, 480, 1000, 320, 1},
                          {true, 100, 100, 50, 0, 0},      {true, 300, 200, 7, 299, 150},
                          {true, 321, 123, 250, 17, 99}};
    for (const Case& c : cases) {
        Viewport viewport;
        if (c.side)
            makeCameraSideView(viewport);
        viewport.SetWindowSize(c.width, c.height);
        viewport.setPixelsPerMeter(c.ppm);
        const math::Ray ray = viewport.ScreenToRay(c.x, c.y);
        const view::Camera& camera = viewport.camera();
        EXPECT_TRUE(Near(ray.getDirection(), camera.Forward()));
        // Half a pixel right and down from the pixel's corner, anywhere along the ray.
        const double half = 0.5 / c.ppm;
        // Rows grow downwards, so going down the screen means subtracting Up. The 123 m along the
        // ray checks that depth does not change the pixel.
        const Vec3 inside = ray.getOrigin() + camera.Right() * half - camera.Up() * half + ray.getDirection() * 123.0;
        const QPoint back = viewport.WorldToScreen(inside);
        EXPECT_EQ(back, QPoint(c.x, c.y)) << "side " << c.side << " pixel " << c.x << "," << c.y;
    }
}

TEST(ViewCamera, SideViewLooksAlongItsTargetWithZUp)
{
    Viewport viewport;
    makeCameraSideView(viewport);
    const view::Camera& camera = viewport.camera();
    EXPECT_TRUE(Near(camera.Forward(), {0, 1, 0}));
    EXPECT_TRUE(Near(camera.Up(), {0, 0, 1}));
    EXPECT_TRUE(Near(camera.Right(), {1, 0, 0}));
    // The eye maps to the camera origin, the target 100 m down its -z.
    EXPECT_TRUE(Near(math::TransformPoint(viewport.camera().ViewMatrix(), {2, -100, 1}), {0, 0, 0}));
    EXPECT_TRUE(Near(math::TransformPoint(viewport.camera().ViewMatrix(), {2, 0, 1}), {0, 0, -100}));
    // The window's centre pixel looks at the target's x and z.
    const Vec3 o = viewport.ScreenToRay(50, 50).getOrigin();
    // The origin is 5000 m behind the eye along -Forward, which puts it at y = -5100, and at the
    // target's x = 2 and z = 1.
    EXPECT_TRUE(Near(o, {2, -100 - 5000, 1}));

    view::Camera fromDirection;
    // The eye is placed 50 m from the target (1, 2, 0) along the given direction (0, 0, 7) and
    // looks back at the target. The direction's length of 7 does not scale the distance.
    fromDirection.LookAtFromDirection({0, 0, 7}, {1, 2, 0}, {0, 1, 0}, 50);
    EXPECT_TRUE(Near(fromDirection.position(), {1, 2, 50}));
    EXPECT_TRUE(Near(fromDirection.Forward(), {0, 0, -1}));
}

TEST(ViewCamera, WorldToScreenTruncatesTowardZero)
{
    Viewport viewport; // pixel x = 50 * world x + 50
    EXPECT_EQ(viewport.WorldToScreen({(10.7 - 50) / 50, 0, 0}).x(), 10);
    // Pixel -0.98 truncates to 0 and not to floor's -1.
    EXPECT_EQ(viewport.WorldToScreen({(-0.5 - 50) / 50, 0, 0}).x(), 0);
    EXPECT_EQ(viewport.WorldToScreen({(-1.5 - 50) / 50, 0, 0}).x(), -1);
    // For rows, pixel y = 50 - 50 * world y, so 20.9 truncates to 20.
    EXPECT_EQ(viewport.WorldToScreen({0, (50 - 20.9) / 50, 0}).y(), 20);
}

// Points far off screen, or a view far from the origin, keep their side of
// the window: their pixels are held at the pixel limit instead of wrapping.
TEST(ViewCamera, WorldToScreenHoldsFarPointsAtThePixelLimit)
{
    // Each case sets the zoom, puts the camera 5000 m above a point and looks down at it with +y
    // up.
    const struct
    {
        const char* name;
        Vec3 camera;
        double ppm;
        Vec3 point;
        QPoint expected;
    } cases[] = {
        {"far right", {0, 0, 0}, 50, {1e12, 0, 0}, {int(view::kPixelLimit), 50}},
        {"far left and up", {0, 0, 0}, 50, {-1e100, 1e100, 0}, {-int(view::kPixelLimit), -int(view::kPixelLimit)}},
        {"largest double", {0, 0, 0}, 0.001, {0, -1.7976931348623157e308, 0}, {50, int(view::kPixelLimit)}},
        {"view at 1e12 m", {1e12, 0, 0}, 50, {0, 0, 0}, {-int(view::kPixelLimit), 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Viewport viewport;
        viewport.setPixelsPerMeter(c.ppm);
        viewport.camera().LookAt(c.camera + Vec3(0, 0, 5000), c.camera, {0, 1, 0});
        viewport.UpdateProjection();
        // At 50 pixels per metre, 1e12 m would be 5e13 pixels, far beyond an int. The expected
        // pixel sits at kPixelLimit on the point's side, and the other axis stays on the centre
        // pixel 50.
        EXPECT_EQ(viewport.WorldToScreen(c.point), c.expected);
    }
}

TEST(ViewCamera, ZoomIsClampedAndAZeroZoomIgnored)
{
    Viewport viewport;
    QSignalSpy spy(&viewport, &Viewport::pixelsPerMeterChanged);
    // A negative zoom is raised to the 0.001 minimum, and the signal carries the raised value.
    viewport.setPixelsPerMeter(-5);
    EXPECT_EQ(viewport.pixelsPerMeter(), 0.001);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toDouble(), 0.001);
    // Zero is dropped outright: the zoom is not clamped and no signal is sent.
    viewport.setPixelsPerMeter(0);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(viewport.pixelsPerMeter(), 0.001);
    // The same value again is announced again.
    viewport.setPixelsPerMeter(0.001);
    EXPECT_EQ(spy.count(), 2);
}

TEST(ViewCamera, PanByZeroClearsTheAnchorOnly)
{
    Viewport viewport;
    viewport.SetZoomAnchor({1, 1, 0}, {0.15, 0.5, 0.2});
    ASSERT_TRUE(viewport.hasZoomAnchor());
    const Vec3 position = viewport.camera().position();
    QSignalSpy boxes(&viewport, &Viewport::boundingBoxChanged);
    viewport.Pan({0, 0, 0});
    EXPECT_FALSE(viewport.hasZoomAnchor());
    EXPECT_TRUE(Near(viewport.camera().position(), position));
    EXPECT_EQ(boxes.count(), 0);
    // A real pan moves the camera by exactly the world offset and signals the box change once.
    viewport.Pan({1, 0, 0});
    EXPECT_TRUE(Near(viewport.camera().position(), position + Vec3(1, 0, 0)));
    EXPECT_EQ(boxes.count(), 1);
}

TEST(ViewCamera, ZoomAnchorWaitsForAWindowAndKeepsItsPointAcrossResizes)
{
    Viewport viewport;
    // With only a 1 x 1 window, the anchor is stored and the camera does not move. Each later
    // resize places the anchor 15% across and halfway down, within a pixel.
    viewport.SetWindowSize(1, 1);
    const Vec3 position = viewport.camera().position();
    const Vec3 anchor(3, -2, 0);
    viewport.SetZoomAnchor(anchor, {0.15, 0.5, 0.2});
    EXPECT_TRUE(Near(viewport.camera().position(), position));
    for (const QSize size : {QSize(400, 300), QSize(800, 200)}) {
        viewport.SetWindowSize(size.width(), size.height());
        const QPoint p = viewport.WorldToScreen(anchor);
        EXPECT_NEAR(p.x(), 0.15 * size.width(), 1.0);
        EXPECT_NEAR(p.y(), 0.5 * size.height(), 1.0);
        // The depth axis is left alone.
        EXPECT_EQ(viewport.camera().position().z, position.z);
    }
    // Any change of zoom drops the anchor.
    viewport.setPixelsPerMeter(20);
    EXPECT_FALSE(viewport.hasZoomAnchor());
}

TEST(ViewCamera, PanByViewFractionMovesAlongTheScreenAxes)
{
    Viewport plan;
    plan.SetWindowSize(200, 100); // 4 m x 2 m; half diagonal in x-y: sqrt(2^2 + 1^2)
    const Vec3 start = plan.camera().position();
    plan.PanByViewFraction(0.5, 0.7);
    // Half the diagonal of 4 m x 2 m is sqrt(5) ≈ 2.236 m, so a fraction of 0.5 moves the camera
    // about 1.118 m along +x. The expected position changes only in x.
    EXPECT_TRUE(Near(plan.camera().position(), start + Vec3(0.5 * std::sqrt(5.0), 0, 0)));
    EXPECT_TRUE(plan.camera().isDirty());

    Viewport side;
    makeCameraSideView(side); // 2 m x 2 m, half height 1 m in world z
    const Vec3 sideStart = side.camera().position();
    side.PanByViewFraction(0, -0.5);
    // In the side view, screen up is world +z, so -0.5 of the 1 m half height moves the eye 0.5 m
    // down.
    EXPECT_TRUE(Near(side.camera().position(), sideStart + Vec3(0, 0, -0.5)));
}

} // namespace
