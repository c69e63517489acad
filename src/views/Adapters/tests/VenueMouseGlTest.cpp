// The real mouse on shown plan and side views: the toolkit's events go
// through each view's handler to the adapter, which selects, drags, selects
// by rubber band and pans. Pixels come from the views' own projection. One
// pair of windows serves every case: a shown view costs a graphics context.
#include "src/views/Adapters/tests/MovingAdapter.h"
#include "src/views/Render/SelectionBoxEntity.h"
#include "testing/GlViewShown.h"
#include "testing/UndoStack.h"

#include <QTest>
#include <QUndoStack>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;

namespace {

} // namespace

TEST(VenueMouse, ClicksDragsBandsAndPansWithTheRealMouse)
{
    MouseFixture f;
    MovingAdapter& a = *f.adapter;
    const std::vector<view::EntityPtr> s = {f.surface("A", -30, 0), f.surface("B", -10, 0), f.surface("C", 10, 0)};
    f.plan->show();
    f.side->show();
    ASSERT_TRUE(shownWithContext(*f.plan));
    ASSERT_TRUE(shownWithContext(*f.side));
    // Picking needs the drawn pieces.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(s.begin(), s.end(), [](const view::EntityPtr& e) { return !e->geometries().empty(); });
    }, 5000));
    const double ppm = f.plan->viewport().pixelsPerMeter();
    ASSERT_DOUBLE_EQ(f.side->viewport().pixelsPerMeter(), ppm);
    std::vector<math::Vec3> start;
    for (const auto& e : s)
        start.push_back(f.nodePosition(e));

    // The pixel of a surface's middle; the side view shows it edge-on.
    auto pixelOf = [&](view::VenueView3D& v, const view::EntityPtr& e) {
        const math::Vec3 p = f.entityPosition(e);
        return v.viewport().WorldToScreen(p + math::Vec3{5, 0, 0});
    };
    auto click = [&](view::VenueView3D& v, const view::EntityPtr& e, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(v.windowHandle(), Qt::LeftButton, modifiers, pixelOf(v, e));
    };
    auto drag = [&](view::VenueView3D& v, QPoint from, const std::vector<QPoint>& moves,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWindow* w = v.windowHandle();
        QTest::mousePress(w, Qt::LeftButton, modifiers, from);
        QPoint at = from;
        for (const QPoint& m : moves) {
            at += m;
            QTest::mouseMove(w, at);
        }
        QTest::mouseRelease(w, Qt::LeftButton, modifiers, at);
    };
    view::VenueView3D& plan = *f.plan;
    view::VenueView3D& side = *f.side;

    struct Case
    {
        std::string name;
        std::vector<int> selectedBefore;
        std::function<void()> gesture;
        std::vector<int> selectedAfter;
        QString step;      // the one new undo step, empty for none
        int children;      // its commands, when a macro
        std::vector<int> moved;
        math::Vec3 shift;  // of the moved ones
    };
    const std::vector<Case> cases = {
        {"a click selects the surface alone", {1, 2}, [&] { click(plan, s[0], Qt::NoModifier); }, {0}, {}, 0, {}, {}},
        {"a click on one of several selected selects it alone", {0, 1, 2},
         [&] { click(plan, s[2], Qt::NoModifier); }, {2}, {}, 0, {}, {}},
        {"a Ctrl-click adds a surface", {0}, [&] { click(plan, s[1], Qt::ControlModifier); }, {0, 1}, {}, 0, {}, {}},
        {"a Ctrl-click takes a surface out", {0, 1}, [&] { click(plan, s[0], Qt::ControlModifier); }, {1}, {}, 0, {},
         {}},
        {"a Ctrl-click in the side view", {2}, [&] { click(side, s[1], Qt::ControlModifier); }, {1, 2}, {}, 0, {}, {}},
        {"three selected dragged as one", {0, 1, 2},
         [&] { drag(plan, pixelOf(plan, s[1]), {{20, 0}, {15, -30}, {5, 0}}); }, {0, 1, 2}, "Move selected", 3,
         {0, 1, 2}, {40 / ppm, 30 / ppm, 0}},
        {"an unselected surface dragged alone", {1, 2}, [&] { drag(plan, pixelOf(plan, s[0]), {{-12, 8}}); }, {0},
         "Move A", 0, {0}, {-12 / ppm, -8 / ppm, 0}},
        {"a surface lifted in the side view", {}, [&] { drag(side, pixelOf(side, s[2]), {{0, -10}, {3, -15}}); }, {2},
         "Move C", 0, {2}, {3 / ppm, 0, 25 / ppm}},
        {"a band selects what lies wholly inside", {2},
         [&] {
             const QPoint from = plan.viewport().WorldToScreen({-31, 6, 0});
             const QPoint to = plan.viewport().WorldToScreen({1, -6, 0});
             drag(plan, from, {(to - from) / 2, to - from - (to - from) / 2});
         },
         {0, 1}, {}, 0, {}, {}},
        {"a surface cut by the band stays out", {},
         [&] {
             const QPoint from = plan.viewport().WorldToScreen({-31, 6, 0});
             const QPoint to = plan.viewport().WorldToScreen({-5, -6, 0});
             drag(plan, from, {to - from});
         },
         {0}, {}, 0, {}, {}},
        {"a band in the side view", {0},
         [&] {
             const QPoint from = side.viewport().WorldToScreen({-12, 0, 2});
             const QPoint to = side.viewport().WorldToScreen({21, 0, -2});
             drag(side, from, {to - from});
         },
         {1, 2}, {}, 0, {}, {}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<view::EntityPtr> before;
        for (int i : c.selectedBefore)
            before.push_back(s[i]);
        a.SetSelection(true, before, true, false);
        // Each case starts on an empty stack: a new step would replace undone ones.
        stack().clear();
        const int steps = 0;
        c.gesture();

        std::vector<view::EntityPtr> after;
        for (int i : c.selectedAfter)
            after.push_back(s[i]);
        EXPECT_EQ(f.selected(), idsOf(after));
        if (c.step.isEmpty()) {
            EXPECT_EQ(stack().count(), steps);
        } else {
            ASSERT_EQ(stack().count(), steps + 1);
            EXPECT_EQ(stack().text(steps), c.step);
            EXPECT_EQ(stack().command(steps)->childCount(), c.children);
        }
        auto expectPositions = [&](bool moved, const char* when) {
            for (std::size_t i = 0; i < s.size(); ++i) {
                const bool moves = moved && std::count(c.moved.begin(), c.moved.end(), int(i));
                const math::Vec3 expected = moves ? start[i] + c.shift : start[i];
                const math::Vec3 node = f.nodePosition(s[i]);
                const math::Vec3 entity = f.entityPosition(s[i]);
                EXPECT_NEAR((node - expected).length(), 0, 1e-9) << when << " node " << i;
                EXPECT_NEAR((entity - expected).length(), 0, 1e-9) << when << " entity " << i;
            }
        };
        expectPositions(true, "after the gesture");
        if (!c.step.isEmpty()) {
            stack().undo();
            expectPositions(false, "undone");
            stack().redo();
            expectPositions(true, "redone");
            stack().undo();
        }
        EXPECT_FALSE(a.IsSelectionDragActive());
    }

    // Panning at the lowest zoom: one sweep across the view would carry the
    // camera 3500 m away; it stops where its line of sight passes 1200 m
    // from the origin, and the project keeps that camera.
    a.setPlanViewZoomLevel(1, false);
    const view::Camera& camera = plan.viewport().camera();
    drag(plan, {750, 250}, {{-700, 0}}, Qt::ControlModifier);
    EXPECT_NEAR(std::hypot(camera.position().x, camera.position().y), 1200.0, 1e-6);
    EXPECT_GT(camera.position().x, 1000.0);
    const math::Vec3 stored = ProjectDefinition::instance().settings().getViewCameraTranslation(0);
    EXPECT_NEAR((stored - camera.position()).length(), 0, 1e-9);
    // Back towards the venue the camera follows the pointer again.
    drag(plan, {50, 250}, {{100, 0}}, Qt::ControlModifier);
    EXPECT_NEAR(camera.position().x, 1200.0 - 100 / plan.viewport().pixelsPerMeter(), 1e-6);
}
