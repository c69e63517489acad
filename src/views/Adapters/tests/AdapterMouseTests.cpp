// The adapter's side of the mouse and of nudging, fed with the actions a
// view's handler emits: selecting, dragging the selection as one undo step,
// rubber-band selection, panning up to the limit, and the nudge steps.
#include "src/data/Settings/AppSettings.h"
#include "src/data/Undo/IterativeUndoOperation.h"
#include "src/views/Adapters/tests/MovingAdapter.h"
#include "src/views/Adapters/ZoomScale.h"
#include "src/views/Render/SelectionBoxEntity.h"
#include "testing/LogCapture.h"
#include "testing/UndoStack.h"

#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;
using Code = view::MouseAction::Code;

namespace {

// Builds the action a view's handler would emit for the adapter. The view is named by its unique
// id, and the entity and Ctrl default to none and false, as pan and rubber-band presses need.
view::MouseAction makeAction(int code, view::VenueView3D& v, QPoint position, QPoint delta = {},
                             view::EntityPtr entity = {}, bool ctrl = false)
{
    view::MouseAction a;
    a.code = code;
    a.viewId = v.uniqueId();
    a.position = position;
    a.delta = delta;
    a.entity = std::move(entity);
    a.ctrl = ctrl;
    return a;
}

// Compares each component within 1e-9, because expected positions come from pixel deltas divided
// by the scale. The text labels which check failed.
void expectNear(const math::Vec3& actual, const math::Vec3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-9) << what;
}

} // namespace

// Each case starts from a chosen selection and runs press, move and release actions on the plan
// view. It then checks the selection, the undo step, the entitiesChanged count and every node and
// entity position, including after undo and redo.
TEST(AdapterMouse, ClicksSelectAndDragsRecordOneStepOnRelease)
{
    MouseFixture f;
    MovingAdapter& a = *f.adapter;
    const std::vector<view::EntityPtr> s = {f.surface("A", -30, 0), f.surface("B", -10, 0), f.surface("C", 10, 0)};
    // Pixel deltas in the cases become metres through this scale, which the fixture leaves at zoom
    // level 50.
    const double ppm = f.plan->viewport().pixelsPerMeter();
    ASSERT_NEAR(ppm, PixelsPerMeterForZoomLevel(50), 1e-9);
    std::vector<math::Vec3> start;
    for (const auto& e : s)
        start.push_back(f.nodePosition(e));
    // A committed drag must be announced by exactly one emission, however many moves it had.
    QSignalSpy changed(&a, &ModelAdapter::entitiesChanged);
    // Collects log output for the whole test. The final check needs it to stay empty.
    LogCapture log;

    struct Step
    {
        int code;
        // A target of -2 picks the locked surface, which is created after the table.
        int target; // index into s, -1 for none
        QPoint delta;
        bool ctrl;
    };
    struct Case
    {
        std::string name;
        std::vector<int> selectedBefore;
        bool horizontal;
        std::vector<Step> steps;
        std::vector<int> selectedAfter;
        QString step;        // the one new undo step, empty for none
        // This is 0 for a single-surface drag, which is a plain command, and one per moved surface
        // for a multi-surface macro.
        int children;        // its commands, when a macro
        std::vector<int> moved;
        QPoint pixels;       // total pointer movement of the moved ones
    };
    // pixels is the sum of a case's move deltas, so {19, -10} plus {1, 0} gives {20, -10}. In the
    // vertical-only case the x of {25, -15} is dropped, leaving {0, -15}. In the Ctrl case,
    // pressing 1 adds it and pressing 0 removes it, leaving {1}.
    const std::vector<Case> cases = {
        {"a still click selects the pressed surface alone", {1, 2}, true,
         {{Code::EntityPress, 0, {}, false}, {Code::EntityRelease, 0, {}, false}}, {0}, {}, 0, {}, {}},
        {"a still click on one of several selected selects it alone on release", {0, 1, 2}, true,
         {{Code::EntityPress, 1, {}, false}, {Code::EntityRelease, 1, {}, false}}, {1}, {}, 0, {}, {}},
        {"Ctrl-clicks toggle without a drag", {0}, true,
         // The handler starts a pan at a Ctrl-press and makes a still release a click.
         {{Code::PanPress, 1, {}, true}, {Code::EntityPress, 1, {}, true}, {Code::PanPress, 0, {}, true},
          {Code::EntityPress, 0, {}, true}},
         {1}, {}, 0, {}, {}},
        {"dragging one surface records Move A", {}, true,
         {{Code::EntityPress, 0, {}, false}, {Code::EntityMove, 0, {19, -10}, false},
          {Code::EntityMove, 0, {1, 0}, false}, {Code::EntityRelease, 0, {}, false}},
         {0}, "Move A", 0, {0}, {20, -10}},
        {"dragging three selected records one Move selected", {0, 1, 2}, true,
         {{Code::EntityPress, 1, {}, false}, {Code::EntityMove, 1, {30, 0}, false},
          {Code::EntityMove, 1, {0, 40}, false}, {Code::EntityRelease, 1, {}, false}},
         {0, 1, 2}, "Move selected", 3, {0, 1, 2}, {30, 40}},
        {"without horizontal dragging only the vertical movement counts", {}, false,
         {{Code::EntityPress, 2, {}, false}, {Code::EntityMove, 2, {25, -15}, false},
          {Code::EntityRelease, 2, {}, false}},
         {2}, "Move C", 0, {2}, {0, -15}},
        // The handler tells nothing of a press on a locked surface, only the moves.
        {"a locked surface is not dragged", {}, true,
         {{0, -2, {}, false}, {Code::EntityMove, -2, {5, 5}, false},
          {Code::EntityRelease, -2, {}, false}},
         {}, {}, 0, {}, {}},
    };

    // A locked surface, outside the table's three.
    const view::EntityPtr locked = f.surface("Locked", -30, 20);
    // The assert that follows checks that this call left the surface locked before any case relies
    // on that.
    a.SetBoolValue(f.nodeOf(locked), 5, true, false);
    ASSERT_TRUE(locked->isLocked());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With this false, the adapter drops the x part of each move, which the vertical-only case
        // expects.
        a.horizontalDrag = c.horizontal;
        std::vector<view::EntityPtr> before;
        for (int i : c.selectedBefore)
            before.push_back(s[i]);
        a.SetSelection(true, before, true, false);
        // Each case starts on an empty stack: a new step would replace undone ones.
        stack().clear();
        // After the clear, the new step sits at index 0, and the checks below read as offsets from
        // this.
        const int steps = 0;
        changed.clear();

        for (const Step& step : c.steps) {
            // -2 maps to the locked surface, any other negative value to no entity, and an index
            // to the table's surface.
            const view::EntityPtr target = step.target == -2 ? locked : step.target < 0 ? nullptr : s[step.target];
            // Actions are aimed at the target's screen position. With no target, a fixed point
            // near the corner is used.
            const QPoint at = target ? f.plan->viewport().WorldToScreen(f.entityPosition(target)) : QPoint(5, 5);
            a.HandleMouseAction(makeAction(step.code, *f.plan, at, step.delta, target, step.ctrl));
            // A release may commit the drag to the model, so the nodes are checked against their
            // start positions only after presses and moves.
            if (step.code == Code::EntityRelease)
                continue;
            // Until the release only the entities follow; the model stays.
            for (std::size_t i = 0; i < s.size(); ++i)
                expectNear(f.nodePosition(s[i]), start[i], "node during the drag");
            expectNear(f.nodePosition(locked), {-30, 20, 0}, "locked node");
        }
        // The expected selection is built in place from the case's indices.
        EXPECT_EQ(f.selected(), idsOf([&] {
                      std::vector<view::EntityPtr> e;
                      for (int i : c.selectedAfter)
                          e.push_back(s[i]);
                      return e;
                  }()));
        // After the steps, no drag may still be in progress. Having no drag operation at all also
        // passes.
        EXPECT_FALSE(a.DragOperation() && a.DragOperation()->inProgress());

        // With no step expected, neither the stack nor entitiesChanged may have changed.
        if (c.step.isEmpty()) {
            EXPECT_EQ(stack().count(), steps);
            EXPECT_EQ(changed.count(), 0);
        } else {
            ASSERT_EQ(stack().count(), steps + 1);
            EXPECT_EQ(stack().text(steps), c.step);
            EXPECT_EQ(stack().command(steps)->childCount(), c.children);
            // One announcement for the whole run of moves.
            EXPECT_EQ(changed.count(), 1);
        }
        // Screen y grows downwards and world y upwards, hence the minus. For example, {20, -10}
        // pixels at scale p shifts a node by (20/p, 10/p, 0).
        const math::Vec3 shift{c.pixels.x() / ppm, -c.pixels.y() / ppm, 0};
        // Both the model node and the drawn entity are checked, so undo and redo must move the
        // entity along with the node.
        auto expectPositions = [&](bool afterMove, const char* when) {
            for (std::size_t i = 0; i < s.size(); ++i) {
                // Only surfaces listed in moved shift, and only in the after-move checks.
                const bool moves = afterMove && std::count(c.moved.begin(), c.moved.end(), int(i));
                const math::Vec3 expected = moves ? start[i] + shift : start[i];
                expectNear(f.nodePosition(s[i]), expected, std::string(when) + " node " + std::to_string(i));
                expectNear(f.entityPosition(s[i]), expected, std::string(when) + " entity " + std::to_string(i));
            }
        };
        expectPositions(true, "after release");
        if (!c.step.isEmpty()) {
            stack().undo();
            expectPositions(false, "after undo");
            EXPECT_EQ(stack().count(), steps + 1) << "an undo must record nothing";
            stack().redo();
            expectPositions(true, "after redo");
            // Undone again so that the next case starts from the original positions, which the
            // reset check confirms.
            stack().undo();
        }
        expectPositions(false, "reset");
    }

    // A drag that takes the surfaces out of sight moves the view after them.
    a.horizontalDrag = true;
    // B starts at x -10 and C at x 10. Dragging 300 pixels to the right moves both by 300/ppm
    // metres.
    a.SetSelection(true, {s[1], s[2]}, true, false);
    const math::Vec3 cameraBefore = f.plan->viewport().camera().position();
    a.HandleMouseAction(makeAction(Code::EntityPress, *f.plan, {400, 250}, {}, s[2]));
    a.HandleMouseAction(makeAction(Code::EntityMove, *f.plan, {700, 250}, {300, 0}, s[2]));
    a.HandleMouseAction(makeAction(Code::EntityRelease, *f.plan, {700, 250}, {}, s[2]));
    EXPECT_EQ(stack().text(stack().count() - 1), QStringLiteral("Move selected"));
    const math::Vec3 cameraAfter = f.plan->viewport().camera().position();
    // The camera follows along the drag's direction only and keeps its y and z.
    EXPECT_GT(cameraAfter.x, cameraBefore.x);
    EXPECT_DOUBLE_EQ(cameraAfter.y, cameraBefore.y);
    EXPECT_DOUBLE_EQ(cameraAfter.z, cameraBefore.z);
    f.plan->grid()->UpdateLabels(f.plan->viewport());
    const math::BBox visible = f.plan->grid()->BoundingBox();
    // Allows 15 pixels, in metres, between the moved surfaces and the visible grid edges. C's
    // right edge must lie inside on the right, and B's left edge inside on the left.
    const double margin = 15 / ppm;
    EXPECT_LE(s[2]->BoundingBox().max.x + margin, visible.max.x + 1e-9);
    EXPECT_GE(s[1]->BoundingBox().min.x - margin, visible.min.x - 1e-9);
    // The moved camera is the one the project keeps.
    const math::Vec3 stored = ProjectDefinition::instance().settings().getViewCameraTranslation(0);
    expectNear(stored, cameraAfter, "stored camera");
    // A press that starts something new while a drag still runs (its release
    // was lost) records that drag first instead of leaving it a preview.
    a.SetSelection(true, {s[0]}, true, false);
    // Taken before the unfinished drag. The expected result adds 10 pixels in x.
    const math::Vec3 aBefore = f.nodePosition(s[0]);
    a.HandleMouseAction(makeAction(Code::EntityPress, *f.plan, {100, 250}, {}, s[0]));
    a.HandleMouseAction(makeAction(Code::EntityMove, *f.plan, {110, 250}, {10, 0}, s[0]));
    const int before = stack().index();
    // The rubber-band press arrives while the drag has had no release.
    a.HandleMouseAction(makeAction(Code::SelectBoxPress, *f.plan, {5, 5}));
    ASSERT_EQ(stack().index(), before + 1);
    EXPECT_EQ(stack().text(before), QStringLiteral("Move A"));
    expectNear(f.nodePosition(s[0]), aBefore + math::Vec3{10 / ppm, 0, 0}, "recorded at the next press");
    a.HandleMouseAction(makeAction(Code::SelectBoxRelease, *f.plan, {5, 5}));
    // The band's release leaves nothing running after the drag was recorded at the press.
    EXPECT_FALSE(a.DragOperation()->inProgress());

    // No drag was left running or committed twice.
    EXPECT_TRUE(log.texts().empty()) << log.texts().front();
}

// A band is drawn between world corners converted to screen points, in the plan and side views.
// Only surfaces wholly inside must be selected, both at the end of the band's moves and after
// release. Nothing reaches the undo stack.
TEST(AdapterMouse, RubberBandSelectsWhatLiesWhollyInside)
{
    MouseFixture f;
    MovingAdapter& a = *f.adapter;
    const view::EntityPtr A = f.surface("A", -30, 0); // x -30 .. -20, y -5 .. 5
    const view::EntityPtr B = f.surface("B", -10, 0); // x -10 .. 0
    const view::EntityPtr C = f.surface("C", 10, 12); // x 10 .. 20, y 7 .. 17
    struct Case
    {
        std::string name;
        bool plan;
        math::Vec3 from, to; // world corners of the band
        std::vector<view::EntityPtr> inside;
    };
    const std::vector<Case> cases = {
        {"two wholly inside", true, {-31, 6, 0}, {1, -6, 0}, {A, B}},
        {"one cut by the edge stays out", true, {-31, 6, 0}, {-5, -6, 0}, {A}},
        {"dragged up and left", true, {21, 18, 0}, {-11, -6, 0}, {B, C}},
        {"nothing inside", true, {-19, 4, 0}, {-11, -4, 0}, {}},
        {"side view: the band reaches through the depth", false, {-31, 0, -1}, {1, 0, 1}, {A, B}},
        {"side view: cut by the edge", false, {-25, 0, -1}, {21, 0, 1}, {B, C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view::VenueView3D& v = c.plan ? *f.plan : *f.side;
        // C starts selected each time, so the clearing done by the press shows even in cases where
        // C ends inside.
        a.SetSelection(true, {C}, true, false);
        const QPoint from = v.viewport().WorldToScreen(c.from);
        const QPoint to = v.viewport().WorldToScreen(c.to);
        a.HandleMouseAction(makeAction(Code::SelectBoxPress, v, from));
        EXPECT_TRUE(f.selected().empty()) << "a press on empty space clears the selection";
        EXPECT_TRUE(a.IsSelectionDragActive());
        EXPECT_EQ(v.selectionBox()->startPt(), from);
        // Half way, then the end: the selection follows the band as it goes.
        const QPoint half = from + (to - from) / 2;
        a.HandleMouseAction(makeAction(Code::SelectBoxMove, v, half, half - from));
        a.HandleMouseAction(makeAction(Code::SelectBoxMove, v, to, to - half));
        EXPECT_EQ(v.selectionBox()->endPt(), to);
        EXPECT_EQ(f.selected(), idsOf(c.inside));
        a.HandleMouseAction(makeAction(Code::SelectBoxRelease, v, to));
        EXPECT_EQ(f.selected(), idsOf(c.inside));
        EXPECT_FALSE(a.IsSelectionDragActive());
        // The release resets both band corners to the origin.
        EXPECT_EQ(v.selectionBox()->startPt(), QPoint(0, 0));
        EXPECT_EQ(v.selectionBox()->endPt(), QPoint(0, 0));
    }
    EXPECT_EQ(stack().count(), 0);
}

// Pans each view with 200 large pointer steps. Across the line of sight the camera's distance must
// top out at exactly 1200, and along it the camera stays put. On release the project stores the
// camera.
TEST(AdapterMouse, PanningFollowsThePointerAndStopsAtTheLimit)
{
    MouseFixture f(20);
    ModelAdapter& a = *f.adapter;
    struct Case
    {
        std::string name;
        bool plan;
        QPoint step; // pointer movement per pan event
        int count;
    };
    const std::vector<Case> cases = {
        {"plan view to the right", true, {-400, 0}, 200},
        {"plan view diagonally", true, {300, 300}, 200},
        {"side view up", false, {0, 300}, 200},
        {"side view to the left", false, {250, 0}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view::VenueView3D& v = c.plan ? *f.plan : *f.side;
        // Each case prepares its view again at the view's current size before panning.
        prepareView(v, v.width(), v.height(), c.plan);
        const double ppm = v.viewport().pixelsPerMeter();
        const view::Camera& camera = v.viewport().camera();
        // The axes across the line of sight; along it the camera keeps its place.
        auto across = [&](const math::Vec3& p) {
            return c.plan ? std::hypot(p.x, p.y) : std::hypot(p.x, p.z);
        };
        const math::Vec3 begin = camera.position();
        a.HandleMouseAction(makeAction(Code::PanPress, v, {100, 100}, {}, {}, true));
        a.HandleMouseAction(makeAction(Code::PanMove, v, {100, 100}, c.step, {}, true));
        // The camera moves against the pointer's x and with its y. A step of {-400, 0} at scale p
        // moves it 400/p metres along Right.
        const math::Vec3 first = begin + camera.Right() * (-c.step.x() / ppm) + camera.Up() * (c.step.y() / ppm);
        expectNear(camera.position(), first, "the scene follows the pointer");
        double farthest = 0;
        // The farthest distance over the remaining 199 moves must equal the 1200 limit within
        // 1e-6, which holds only if the pan stops there.
        for (int i = 1; i < c.count; ++i) {
            a.HandleMouseAction(makeAction(Code::PanMove, v, {100, 100}, c.step, {}, true));
            farthest = std::max(farthest, across(camera.position()));
        }
        EXPECT_NEAR(farthest, 1200.0, 1e-6);
        // Plan pans keep z and side pans keep y.
        EXPECT_NEAR(c.plan ? camera.position().z : camera.position().y, c.plan ? begin.z : begin.y, 1e-9);
        a.HandleMouseAction(makeAction(Code::PanRelease, v, {100, 100}, {}, {}, true));
        // The plan camera is stored at index 0 and the side camera at index 1.
        const math::Vec3 stored = ProjectDefinition::instance().settings().getViewCameraTranslation(c.plan ? 0 : 1);
        expectNear(stored, camera.position(), "stored on release");
    }
}

// Nudges one selected surface in each direction and unit system. Each nudge must move the node and
// entity together, record one Move A step and announce once, and its undo must restore the
// position. Directions 0 to 3 go right, up, left and down.
TEST(VenueMouse, NudgeSelectedMovesByTheUnitStep)
{
    MouseFixture f;
    MovingAdapter& a = *f.adapter;
    UnitSettings* units = AppSettings::instance().GetUnitSettings();
    ASSERT_NE(units, nullptr);
    // The unit setting is process-wide. It is saved here and restored at the end.
    const MeasurementType unitsBefore = units->getMeasurementUnits();
    const view::EntityPtr A = f.surface("A", 0, 0);
    const view::EntityPtr B = f.surface("B", 20, 0);
    QSignalSpy changed(&a, &ModelAdapter::entitiesChanged);

    struct Case
    {
        std::string name;
        MeasurementType units;
        bool fine;
        bool plan;
        int direction;
        math::Vec3 expected;
    };
    // Metric steps are 1 m and, fine, 0.1 m. Imperial steps are a yard (0.9144 m) and, fine, three
    // inches (0.0762 m).
    const std::vector<Case> cases = {
        {"metric right", Metric, false, true, 0, {1.0, 0, 0}},
        {"metric fine up", Metric, true, true, 1, {0, 0.1, 0}},
        {"metric left", Metric, false, true, 2, {-1.0, 0, 0}},
        {"metric fine down", Metric, true, true, 3, {0, -0.1, 0}},
        {"imperial right", Imperial, false, true, 0, {0.9144, 0, 0}},
        {"imperial fine down", Imperial, true, true, 3, {0, -0.0762, 0}},
        {"imperial up in the side view", Imperial, false, false, 1, {0, 0, 0.9144}},
        {"metric fine left in the side view", Metric, true, false, 2, {-0.1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        units->setMeasurementUnits(c.units);
        view::VenueView3D& v = c.plan ? *f.plan : *f.side;
        // Nudges follow the active view's axes, so up is +y in the plan view and +z in the side
        // view.
        a.SetActiveView(v.uniqueId());
        a.SetSelection(true, {A}, true, false);
        const math::Vec3 before = f.nodePosition(A);
        // Each case starts on an empty stack: a new step would replace undone ones.
        stack().clear();
        const int steps = 0;
        changed.clear();
        // A single surface gives a plain Move A step, not a macro.
        a.NudgeSelected(c.direction, c.fine);
        expectNear(f.nodePosition(A) - before, c.expected, "node");
        expectNear(f.entityPosition(A) - before, c.expected, "entity");
        ASSERT_EQ(stack().count(), steps + 1);
        EXPECT_EQ(stack().text(steps), QStringLiteral("Move A"));
        EXPECT_EQ(changed.count(), 1);
        stack().undo();
        expectNear(f.nodePosition(A), before, "undone");
    }
    units->setMeasurementUnits(Metric);
    a.SetActiveView(f.plan->uniqueId());

    // Two selected, one of them locked since: only the other moves, in one macro.
    a.SetSelection(true, {A, B}, true, false);
    // A is locked while still selected, so the nudge must skip it.
    a.SetBoolValue(f.nodeOf(A), 5, true, false);
    stack().clear();
    int steps = 0;
    changed.clear();
    // B starts at x 20. One metric step to the right takes it to 21, and the macro holds one
    // child.
    a.NudgeSelected(0, false);
    expectNear(f.nodePosition(A), {0, 0, 0}, "locked stays");
    expectNear(f.nodePosition(B), {21, 0, 0}, "unlocked moves");
    ASSERT_EQ(stack().count(), steps + 1);
    EXPECT_EQ(stack().text(steps), QStringLiteral("Move selected"));
    EXPECT_EQ(stack().command(steps)->childCount(), 1);
    EXPECT_EQ(changed.count(), 1);

    // Only locked ones: nothing moves, the view stays.
    a.SetBoolValue(f.nodeOf(B), 5, true, false);
    // The camera is captured so the check can show that a nudge moving nothing leaves the view
    // where it was.
    const math::Vec3 camera = f.plan->viewport().camera().position();
    stack().clear();
    steps = 0;
    a.NudgeSelected(3, false);
    expectNear(f.nodePosition(A), {0, 0, 0}, "locked A");
    expectNear(f.nodePosition(B), {21, 0, 0}, "locked B");
    expectNear(f.plan->viewport().camera().position(), camera, "camera");
    // A step may or may not be recorded. If one is, it must hold no commands.
    for (int i = steps; i < stack().count(); ++i)
        EXPECT_EQ(stack().command(i)->childCount(), 0);

    // Restores the unit setting saved at the start, after the cases forced Metric.
    units->setMeasurementUnits(unitsBefore);
}
