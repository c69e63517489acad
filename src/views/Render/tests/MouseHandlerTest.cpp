// The mouse handlers without the adapters: a harness plays the adapter's part
// (hit test over a real view's entities, zoom callbacks that record, a plain
// widget as cursor target) and a table of event sequences checks the actions,
// their ctrl flags and the cursor after every step.
#include "src/views/Render/BeamSpeakerAdornerEntity.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/MouseHandler.h"
#include "src/views/Render/QuadAdornerEntity.h"
#include "src/views/Render/SpeakerPlanMouseHandler.h"
#include "src/views/Render/SpeakerSideMouseHandler.h"
#include "src/views/Render/tests/OverrideCursorDepth.h"
#include "src/views/Render/tests/SceneFixtures.h"
#include "src/views/Render/VenueMouseHandler.h"
#include "src/views/Render/VenueView3D.h"
#include "testing/LogCapture.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quanvel;
using namespace quanvel::view::testing;
using math::Vec3;
using view::EntityPtr;
using view::HitPoint;
using view::MouseAction;
using view::MouseHandler;
using view::Viewport;

namespace {

// These type codes match Qt's QEvent numbers for mouse press, release, double-click, move and
// wheel; play() copies them straight into view::MouseEvent::type, and the final type counts in the
// real-window test read the same numbers.
constexpr int kPress = 2, kRelease = 3, kDoubleClick = 4, kMove = 5, kWheel = 31;
// Each modifier is a single bit, so a combination such as kShift | kCtrl is a different value from
// kCtrl alone; the rows rely on that to show Shift+Ctrl and Alt+Ctrl are not treated as Ctrl.
constexpr int kShift = 1, kCtrl = 4, kAlt = 8;
// Button values match Qt::LeftButton and Qt::RightButton; play() puts them in MouseEvent::button,
// and in MouseEvent::buttons only for presses and double-clicks.
constexpr int kLeft = 1, kRight = 2;
// Cursor expectations: no cursor set on the view, or not checked.
constexpr int kNoCursor = -1;
// Marks a step whose cursor play() does not check, so a step can be about actions alone.
constexpr int kAnyCursor = -2;
// The rotate handle's cursor is a custom bitmap, so its shape reads back as Qt::BitmapCursor;
// EachCursorRequestIsAppliedOnce shows CursorRotate giving that shape.
constexpr int kRotate = Qt::BitmapCursor;

// Picks which handler class Harness builds; Base is the plain MouseHandler the others derive from.
enum class Kind
{
    Base,
    Venue,
    SpeakerPlan,
    SpeakerSide,
};

enum class Helper
{
    Full,        // hit test and both zoom callbacks
    NoZoomLevel, // no level getter: the wheel starts from 50
    None,        // no helper at all
};

// What the adapter would answer: the nearest hit among the view's entities.
std::shared_ptr<HitPoint> nearestHit(view::VenueView3D& view, int x, int y)
{
    // Casts the ray through the pixel's centre using the same viewport that pixelOf() uses with
    // WorldToScreen, so a step aimed at a world point lands on that point.
    const math::Ray ray = view.viewport().ScreenToRay(x, y);
    // Clamped so HitTest never gets a zero or negative pixels-per-metre, even from a viewport that
    // is not set up.
    const double ppm = std::max(0.001, view.viewport().pixelsPerMeter());
    std::shared_ptr<HitPoint> best;
    for (const EntityPtr& entity : view.entities()) {
        auto hit = entity->HitTest(ray, entity, ppm);
        // Strict less-than keeps the earlier entity on equal distances, so ties go to view order;
        // no hit at all leaves best null, which the handler takes as empty space.
        if (hit && (!best || hit->distance < best->distance))
            best = hit;
    }
    return best;
}

// An entity whose hit test throws, as a broken one might.
class ThrowingEntity : public view::Entity
{
public:
    using view::Entity::Entity;
    // Throws on every call; the table row using it expects the handler to swallow the throw (play
    // wraps each emit in EXPECT_NO_THROW) and the log to report it only once.
    std::shared_ptr<HitPoint> HitTest(const math::Ray&, EntityPtr, double) override
    {
        throw std::runtime_error("matrix cannot be inverted");
    }
};

// Wires one handler to a view and records what it does; each member is filled by the constructor
// or by play(), and the lambdas capture this, so a Harness must stay where it is built.
struct Harness
{
    // The view is centred on the floor's middle in plan or at x 2, z 0 in side view before any
    // entity is added, so the world constants below map to the same pixels every run.
    Harness(Kind kind, bool sideView, Helper helperKind)
    {
        if (sideView)
            makeSideView(view.viewport(), 2, 0);
        else
            makePlanView(view.viewport(), 2, 1.5);
        switch (kind) {
        case Kind::Base: handler = std::make_unique<MouseHandler>(); break;
        case Kind::Venue: handler = std::make_unique<view::VenueMouseHandler>(); break;
        case Kind::SpeakerPlan: handler = std::make_unique<view::SpeakerPlanMouseHandler>(); break;
        case Kind::SpeakerSide: handler = std::make_unique<view::SpeakerSideMouseHandler>(); break;
        }
        // With Helper::None the handler has no helper at all, so it cannot hit-test or zoom; the
        // matching row expects rubber-band actions and no zoom.
        if (helperKind != Helper::None) {
            auto helper = std::make_shared<view::MouseHelper>();
            // Hit-tests the entities in the view at the moment of the event, so entities added
            // later by row.scene are still seen.
            helper->hitTest = [this](int x, int y) { return nearestHit(view, x, y); };
            if (helperKind == Helper::Full)
                helper->zoomLevel = [this] { return level; };
            // Each call is logged with the step that caused it, so the loop can check that the
            // zoom is centred on that step's pixel.
            helper->setZoomLevel = [this](double l, QPointF p) {
                zooms.push_back(l);
                zoomPositions.push_back(p);
                zoomSteps.push_back(currentStep);
            };
            handler->setMouseHelper(helper);
        }
        handler->setViewId(view.uniqueId());
        // The cursor goes to a plain widget, not the view, so cursorShape() reads it without a
        // real window.
        handler->cursor().setTarget(&target);
        // A same-thread connection runs HandleMouseEvent inside the emit in play(), so its actions
        // and any thrown exception appear within that step.
        QObject::connect(&view, &view::VenueView3D::mouseEvent, handler.get(), &MouseHandler::HandleMouseEvent);
        QObject::connect(handler.get(), &MouseHandler::MouseAction, [this](const MouseAction& a) {
            actions.push_back(a);
            actionSteps.push_back(currentStep);
        });
    }

    int cursorShape() const
    {
        // WA_SetCursor is set by setCursor and cleared again by unsetCursor on a child widget, so
        // a handler that restores the cursor reads back as kNoCursor here.
        return target.testAttribute(Qt::WA_SetCursor) ? int(target.cursor().shape()) : kNoCursor;
    }

    view::VenueView3D view;
    // A child widget, as a view is: a window keeps its cursor flag when unset.
    QWidget window;
    // Parented to window so that it is a child widget; see the comment above.
    QWidget target{&window};
    std::unique_ptr<MouseHandler> handler;
    // The level the zoom getter reports; the wheel rows expect new levels worked out from this
    // value.
    double level = 10.0;
    std::vector<double> zooms;
    std::vector<QPointF> zoomPositions;
    std::vector<int> zoomSteps;
    std::vector<MouseAction> actions;
    std::vector<int> actionSteps;
    // -1 until play() starts; play() sets it to each step's index before emitting.
    int currentStep = -1;
    std::map<int, Vec3> handles; // part -> world centre of the adorner's pick sphere
};

// A world point, or the centre of an adorner's handle found once the scene stands.
struct Where
{
    // Left implicit so a Vec3 constant or a brace triple such as {0, 1.5, 0} can stand wherever a
    // Where is expected.
    Where(Vec3 p)
        : at(p)
    {
    }
    Where(double x, double y, double z)
        : at{x, y, z}
    {
    }
    Where(Vec3 p, int part)
        : at(p), handle(part)
    {
    }
    Vec3 at;
    // 0 means a world point; any other value names an adorner part whose recorded centre pixelOf()
    // uses instead.
    int handle = 0;
};

// The point is left zero and ignored, because pixelOf() looks up h.handles for any nonzero part.
Where handle(int part)
{
    return {{}, part};
}

struct Step
{
    // One of kPress, kRelease, kDoubleClick, kMove or kWheel.
    int type;
    Where at;     // under the cursor
    QPoint shift; // pixels added to its pixel
    int modifiers;
    // Used only for presses, releases and double-clicks; play() zeroes it for moves and wheels.
    int button;
    // Wheel delta in Qt's units; the rows use 120 for one notch, negative for down.
    int delta;
    int cursor; // expected on the view after the step
};

// The button comes last so the right-button row can override it while the other rows keep the
// defaults.
Step press(Where at, int modifiers = 0, int cursor = kAnyCursor, int button = kLeft)
{
    return {kPress, at, {}, modifiers, button, 0, cursor};
}
Step release(Where at, QPoint shift = {}, int modifiers = 0, int cursor = kAnyCursor)
{
    return {kRelease, at, shift, modifiers, kLeft, 0, cursor};
}
Step move(Where at, QPoint shift = {}, int modifiers = 0, int cursor = kAnyCursor)
{
    return {kMove, at, shift, modifiers, 0, 0, cursor};
}
// Sent after a press and release of the same point; the matching row expects it to add no action
// of its own.
Step doubleClick(Where at)
{
    return {kDoubleClick, at, {}, 0, kLeft, 0, kAnyCursor};
}
Step wheel(Where at, int delta)
{
    return {kWheel, at, {}, 0, 0, delta, kAnyCursor};
}

// No position field: the loop works out each action's expected position from the step that
// produced it.
struct Expected
{
    int code;
    bool ctrl;
    std::string entity; // name of the action's entity; empty for none
    QPoint delta;
    int part = 0; // of the hit; 0: not checked
};

struct Scene
{
    std::function<void(Harness&)> build;
};

// World points of the plan scene (view centred on the floor's middle).
const Vec3 kFloorMiddle{2, 1.5, 0};
// A point clear of the floor in the plan view, for rubber bands and pans on empty space.
const Vec3 kEmpty{-1.5, 1.5, 0};
// Where makeArray places the array in the speaker-plan rows.
const Vec3 kArrayPlan{2, -1.2, 0};
// Side view (centred at x 2, z 0): the array hangs from z 2.5.
const Vec3 kArraySide{-1, 0, 2};

// Lock and visibility are the two states the rows vary: a locked floor holds still and a hidden
// one is never dragged.
void addFloor(Harness& h, bool locked = false, bool visible = true)
{
    auto floor = makeFloor();
    floor->setLocked(locked);
    floor->setVisible(visible);
    floor->setDirty(false);
    h.view.addEntity(floor);
}

void addArray(Harness& h, Vec3 centre, bool locked = false)
{
    auto array = makeArray("Array", centre);
    array->setLocked(locked);
    array->setDirty(false);
    h.view.addEntity(array);
}

// A floor turned by the given angle, selected: its adorner lies in front of it.
void addAdornedFloor(Harness& h, double rotation = 0.0, bool locked = false, bool visible = true,
                     bool sideView = false)
{
    auto floor = makeFloor();
    floor->setRotation(rotation);
    floor->setLocked(locked);
    floor->setVisible(visible);
    floor->setDirty(false);
    // The adorner is made before either entity is added, so its handle centres can be recorded and
    // aimed at by handle(part).
    auto adorner = std::make_shared<view::QuadAdornerEntity>(&h.view.viewport(), floor, 1000.0, sideView);
    adorner->setDirty(false);
    // A later part with the same number would overwrite an earlier one; h.handles holds one centre
    // per part.
    for (const auto& sphere : adorner->handles())
        h.handles[sphere.part] = sphere.centre;
    h.view.addEntity(floor);
    h.view.addEntity(adorner);
}

// An array of two beams, beam 1 being edited, with its beam adorner.
void addAdornedArray(Harness& h, bool locked = false)
{
    // Placed at the same point as the side scenes' array, so kArraySide also falls on it.
    auto array = makeArray("Array", {-1, 0, 2.5});
    array->setNumBeams(2);
    array->setActiveBeam(1);
    array->setLocked(locked);
    array->setDirty(false);
    auto adorner = std::make_shared<view::BeamSpeakerAdornerEntity>(&h.view.viewport(), array, 1000.0, true);
    adorner->setDirty(false);
    for (const auto& sphere : adorner->handles())
        h.handles[sphere.part] = sphere.centre;
    h.view.addEntity(array);
    h.view.addEntity(adorner);
}

// One scenario: the handler kind, the view, the helper, the scene builder, the steps, then the
// actions and zoom levels expected, each in order.
struct Row
{
    const char* what;
    Kind kind;
    bool sideView;
    Helper helper;
    std::function<void(Harness&)> scene;
    std::vector<Step> steps;
    std::vector<Expected> actions;
    // The levels setZoomLevel should receive, in order; empty when no wheel step reaches a helper.
    std::vector<double> zooms;
};

// For handle steps the lookup uses h.handles.at, which throws std::out_of_range when the scene
// recorded no such part.
QPoint pixelOf(Harness& h, const Step& s)
{
    // Example: handle(2) uses h.handles.at(2), while a step at kEmpty uses kEmpty; the shift then
    // moves the pixel, so move(f, {7, -2}) lands 7 pixels right of and 2 above f's pixel.
    const Vec3 at = s.at.handle ? h.handles.at(s.at.handle) : s.at.at;
    return h.view.viewport().WorldToScreen(at) + s.shift;
}

void play(Harness& h, const std::vector<Step>& steps)
{
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        view::MouseEvent me;
        me.type = s.type;
        me.modifiers = s.modifiers;
        me.pos = QPointF(pixelOf(h, s));
        // Moves and wheels carry no changing button; a press, release or double-click names the
        // one that changed.
        me.button = s.type == kMove || s.type == kWheel ? 0 : s.button;
        // A release has no buttons held any more, while a press and the press half of a
        // double-click do.
        me.buttons = s.type == kPress || s.type == kDoubleClick ? s.button : 0;
        me.delta = s.delta;
        h.currentStep = int(i);
        // Makes a throw escaping the handler fail this step instead of ending the test.
        EXPECT_NO_THROW(emit h.view.mouseEvent(me));
        // Compared only after the handler has handled the event, so each step's cursor is the
        // state it left behind.
        if (s.cursor != kAnyCursor) {
            EXPECT_EQ(h.cursorShape(), s.cursor);
        }
    }
}

} // namespace

TEST(ViewMouseHandler, EventSequencesGiveActionsAndCursors)
{
    // Captures debug lines too, so the counts at the end can see each hit-test and pick report.
    test::LogCapture log(LogLevel::Debug);
    const auto floor = [](Harness& h) { addFloor(h); };
    const auto lockedFloor = [](Harness& h) { addFloor(h, true); };
    const auto hiddenFloor = [](Harness& h) { addFloor(h, false, false); };
    const auto planArray = [](Harness& h) { addArray(h, kArrayPlan); };
    const auto sideArray = [](Harness& h) {
        addArray(h, {-1, 0, 2.5});
        addFloor(h);
    };
    // Both entities get a transform whose matrix cannot be inverted; the matching row expects
    // neither to be hit and the log to name each once.
    const auto singular = [](Harness& h) {
        auto floor = makeFloor("Singular floor");
        floor->setTransform(singularTransform());
        floor->setDirty(false);
        auto array = makeArray("Singular array", kFloorMiddle);
        array->setTransform(singularTransform());
        array->setDirty(false);
        h.view.addEntity(floor);
        h.view.addEntity(array);
    };
    // A step expecting kNoCursor requires the handler to have unset the cursor, not just left it
    // unchecked.
    const int none = kNoCursor;
    const int sizeAll = Qt::SizeAllCursor, closedHand = Qt::ClosedHandCursor, pointing = Qt::PointingHandCursor,
              sizeVer = Qt::SizeVerCursor, sizeHor = Qt::SizeHorCursor;
    // The floor's middle and the plan view's centre, so an unshifted step at f lands in the middle
    // of the view.
    const Vec3 f = kFloorMiddle;

    // Rows run in order, each in a fresh Harness. The Ctrl-click rows show the click tolerance:
    // released 3 px away on both axes it selects, with the EntityPress sent at release time, while
    // 4 px on either axis stays a pan.
    const Row rows[] = {
        {"press, drag and release a surface", Kind::Venue, false, Helper::Full, floor,
         {press(f, 0, sizeAll), move(f, {7, -2}, 0, sizeAll), move(f, {10, -2}), release(f, {10, -2}, 0, none)},
         {{MouseAction::EntityPress, false, "Floor", {}},
          {MouseAction::EntityMove, false, "Floor", {7, -2}},
          {MouseAction::EntityMove, false, "Floor", {3, 0}},
          {MouseAction::EntityRelease, false, "Floor", {3, 0}}},
         {}},
        {"a locked surface is held, not moved: moves and the release still report", Kind::Venue, false,
         Helper::Full, lockedFloor,
         {press(f, 0, none), move(f, {5, 0}, 0, none), release(f, {5, 0}, 0, none)},
         {{MouseAction::EntityMove, false, "Floor", {5, 0}}, {MouseAction::EntityRelease, false, "Floor", {5, 0}}},
         {}},
        {"a hidden surface is never dragged: a rubber band starts", Kind::Venue, false, Helper::Full, hiddenFloor,
         {press(f), move(f, {20, 20}), release(f, {20, 20})},
         {{MouseAction::SelectBoxPress, false, "Floor", {}},
          {MouseAction::SelectBoxMove, false, "Floor", {20, 20}},
          {MouseAction::SelectBoxRelease, false, "Floor", {20, 20}}},
         {}},
        {"empty space: rubber band, the cursor left alone", Kind::Venue, false, Helper::Full, floor,
         {press(kEmpty, 0, none), move(kEmpty, {-5, 4}, 0, none), release(kEmpty, {-5, 4}, 0, none)},
         {{MouseAction::SelectBoxPress, false, "", {}},
          {MouseAction::SelectBoxMove, false, "", {-5, 4}},
          {MouseAction::SelectBoxRelease, false, "", {-5, 4}}},
         {}},
        {"Ctrl on empty space pans; released within 3 px it is still a pan", Kind::Venue, false, Helper::Full,
         floor, {press(kEmpty, kCtrl, closedHand), release(kEmpty, {3, 3}, kCtrl, none)},
         {{MouseAction::PanPress, true, "", {}}, {MouseAction::PanRelease, true, "", {}}},
         {}},
        {"Ctrl-click on a surface moved 3 px on both axes selects it", Kind::Venue, false, Helper::Full, floor,
         {press(f, kCtrl, none), move(f, {3, 3}, kCtrl, closedHand), release(f, {3, 3}, kCtrl, none)},
         {{MouseAction::PanPress, true, "Floor", {}},
          {MouseAction::PanMove, true, "Floor", {3, 3}},
          {MouseAction::EntityPress, true, "Floor", {3, 3}}},
         {}},
        {"Ctrl-press on a surface moved 4 px in x is a pan", Kind::Venue, false, Helper::Full, floor,
         {press(f, kCtrl), release(f, {4, 0}, kCtrl)},
         {{MouseAction::PanPress, true, "Floor", {}}, {MouseAction::PanRelease, true, "Floor", {}}},
         {}},
        {"Ctrl-press on a surface moved 4 px in y is a pan", Kind::Venue, false, Helper::Full, floor,
         {press(f, kCtrl), release(f, {0, -4}, kCtrl)},
         {{MouseAction::PanPress, true, "Floor", {}}, {MouseAction::PanRelease, true, "Floor", {}}},
         {}},
        {"Ctrl let go before the release: a pan, not a click", Kind::Venue, false, Helper::Full, floor,
         {press(f, kCtrl), release(f, {}, 0)},
         {{MouseAction::PanPress, true, "Floor", {}}, {MouseAction::PanRelease, false, "Floor", {}}},
         {}},
        {"Ctrl-click released just off the surface's pick margin: a pan", Kind::Venue, false, Helper::Full, floor,
         {{kPress, {0, 1.5, 0}, {-4, 0}, kCtrl, kLeft, 0, kAnyCursor}, release({0, 1.5, 0}, {-7, 0}, kCtrl)},
         {{MouseAction::PanPress, true, "Floor", {}}, {MouseAction::PanRelease, true, "", {}}},
         {}},
        {"Ctrl on a locked surface pans with the cursor held", Kind::Venue, false, Helper::Full, lockedFloor,
         {press(f, kCtrl, none), move(f, {1, 0}, kCtrl, closedHand), release(f, {1, 0}, kCtrl, none)},
         {{MouseAction::PanPress, true, "Floor", {}},
          {MouseAction::PanMove, true, "Floor", {1, 0}},
          {MouseAction::PanRelease, true, "Floor", {1, 0}}},
         {}},
        {"Shift+Ctrl is not Ctrl alone: an entity drag", Kind::Venue, false, Helper::Full, floor,
         {press(f, kShift | kCtrl, sizeAll), release(f, {}, kShift | kCtrl)},
         {{MouseAction::EntityPress, false, "Floor", {}}, {MouseAction::EntityRelease, false, "Floor", {}}},
         {}},
        {"Alt+Ctrl on empty space: a rubber band", Kind::Venue, false, Helper::Full, floor,
         {press(kEmpty, kAlt | kCtrl)},
         {{MouseAction::SelectBoxPress, false, "", {}}},
         {}},
        {"the right button drags like the left", Kind::Venue, false, Helper::Full, floor,
         {press(f, 0, sizeAll, kRight), release(f)},
         {{MouseAction::EntityPress, false, "Floor", {}}, {MouseAction::EntityRelease, false, "Floor", {}}},
         {}},
        {"a double-click gives the actions of its first click only", Kind::Venue, false, Helper::Full, floor,
         {press(f), release(f), doubleClick(f), release(f, {}, 0, none)},
         {{MouseAction::EntityPress, false, "Floor", {}}, {MouseAction::EntityRelease, false, "Floor", {}}},
         {}},
        {"hovering a surface: move cursor, pointing hand with Ctrl, normal off it", Kind::Venue, false,
         Helper::Full, floor,
         {move(f, {}, 0, sizeAll), move(f, {}, kCtrl, pointing), move(f, {}, kShift | kCtrl, sizeAll),
          move(kEmpty, {}, 0, none)},
         {},
         {}},
        {"hovering a locked or hidden surface: the normal cursor", Kind::Venue, false, Helper::Full,
         [](Harness& h) {
             // The locked floor sits under f; the hidden floor is moved to y 10 so that hovering f
             // hits only the locked one.
             addFloor(h, true);
             auto hidden = makeFloor("Hidden");
             hidden->setP1({0, 10, 0});
             hidden->setP2({4, 10, 0});
             hidden->setVisible(false);
             hidden->setDirty(false);
             h.view.addEntity(hidden);
         },
         {move(f, {}, 0, none), move(f, {}, kCtrl, none)},
         {},
         {}},
        {"wheel: one notch down at level 10 asks for level 6 at the cursor", Kind::Venue, false, Helper::Full,
         floor, {wheel(f, -120), wheel(f, 240)}, {}, {6.0, 18.0}},
        {"wheel without a level getter starts from 50", Kind::Venue, false, Helper::NoZoomLevel, floor,
         {wheel(f, 120)}, {}, {54.0}},
        {"without a helper: no hit test, no zoom", Kind::Venue, false, Helper::None, floor,
         {wheel(f, 120), move(f, {}, 0, none), press(f, 0, none), release(f, {}, 0, none)},
         {{MouseAction::SelectBoxPress, false, "", {}}, {MouseAction::SelectBoxRelease, false, "", {}}},
         {}},
        {"a surface and an array whose transform cannot be inverted are never hit", Kind::Venue, false,
         Helper::Full, singular,
         {move(f, {}, 0, none), press(f), move(f, {2, 0}), release(f, {2, 0})},
         {{MouseAction::SelectBoxPress, false, "", {}},
          {MouseAction::SelectBoxMove, false, "", {2, 0}},
          {MouseAction::SelectBoxRelease, false, "", {2, 0}}},
         {}},
        {"a hit test that throws leaves the handler as over empty space", Kind::Venue, false, Helper::Full,
         [](Harness& h) { h.view.addEntity(std::make_shared<ThrowingEntity>("Broken")); },
         {move(f, {}, 0, none), press(f), release(f)},
         {{MouseAction::SelectBoxPress, false, "", {}}, {MouseAction::SelectBoxRelease, false, "", {}}},
         {}},
        {"the base handler shows no hover cursor", Kind::Base, false, Helper::Full, floor,
         {move(f, {}, 0, none), press(f, 0, sizeAll), release(f, {}, 0, none)},
         {{MouseAction::EntityPress, false, "Floor", {}}, {MouseAction::EntityRelease, false, "Floor", {}}},
         {}},
        {"speaker plan: hovering an array, then dragging it", Kind::SpeakerPlan, false, Helper::Full, planArray,
         {move(kArrayPlan, {}, 0, sizeAll), move(kArrayPlan, {}, kCtrl, pointing), move(kEmpty, {}, 0, none),
          press(kArrayPlan, 0, sizeAll), move(kArrayPlan, {4, 0}), release(kArrayPlan, {4, 0}, 0, none)},
         {{MouseAction::EntityPress, false, "Array", {}},
          {MouseAction::EntityMove, false, "Array", {4, 0}},
          {MouseAction::EntityRelease, false, "Array", {4, 0}}},
         {}},
        {"speaker plan: a surface is not its own: no hover cursor", Kind::SpeakerPlan, false, Helper::Full, floor,
         {move(f, {}, 0, none)},
         {},
         {}},
        {"speaker side: arrays move vertically", Kind::SpeakerSide, true, Helper::Full, sideArray,
         {move(kArraySide, {}, 0, sizeVer), move(kArraySide, {}, kCtrl, pointing), move(kArraySide, {}, 0, sizeVer),
          press(kArraySide, 0, sizeVer), move(kArraySide, {0, -8}, 0, sizeVer),
          release(kArraySide, {0, -8}, 0, none)},
         {{MouseAction::EntityPress, false, "Array", {}},
          {MouseAction::EntityMove, false, "Array", {0, -8}},
          {MouseAction::EntityRelease, false, "Array", {0, -8}}},
         {}},
        {"speaker side: Ctrl on an array pans; a Ctrl-click selects", Kind::SpeakerSide, true, Helper::Full,
         sideArray, {press(kArraySide, kCtrl, none), release(kArraySide, {1, 1}, kCtrl, none)},
         {{MouseAction::PanPress, true, "Array", {}}, {MouseAction::EntityPress, true, "Array", {}}},
         {}},
        {"speaker side: a locked array is held like in the base", Kind::SpeakerSide, true, Helper::Full,
         [](Harness& h) { addArray(h, {-1, 0, 2.5}, true); },
         {move(kArraySide, {}, 0, none), press(kArraySide, 0, none), release(kArraySide, {}, 0, none)},
         {{MouseAction::EntityRelease, false, "Array", {}}},
         {}},
        {"speaker side: surfaces get no hover cursor but can be dragged", Kind::SpeakerSide, true, Helper::Full,
         sideArray, {move({2, 0, 0}, {}, 0, none), press({2, 0, 0}, 0, sizeAll)},
         {{MouseAction::EntityPress, false, "Floor", {}}},
         {}},
        {"hovering the handles of an unturned surface", Kind::Venue, false, Helper::Full,
         [](Harness& h) { addAdornedFloor(h); },
         {move(handle(2), {}, 0, sizeVer), move(handle(7), {}, 0, sizeHor), move(handle(3), {}, 0, sizeVer),
          move(handle(9), {}, 0, sizeHor), move(handle(6), {}, 0, sizeVer), move(handle(8), {}, 0, sizeVer),
          move(handle(10), {}, 0, kRotate), move(handle(5), {}, 0, sizeVer), move(f, {}, 0, sizeAll),
          move(handle(4), {}, kCtrl, sizeVer), move(kEmpty, {}, 0, none)},
         {},
         {}},
        {"a surface turned 45 degrees: corners show the falling diagonal", Kind::Venue, false, Helper::Full,
         [](Harness& h) { addAdornedFloor(h, M_PI / 4); },
         {move(handle(2), {}, 0, Qt::SizeFDiagCursor), move(handle(7), {}, 0, Qt::SizeBDiagCursor),
          move(handle(10), {}, 0, kRotate)},
         {},
         {}},
        {"drag a corner handle", Kind::Venue, false, Helper::Full, [](Harness& h) { addAdornedFloor(h); },
         {move(handle(2), {}, 0, sizeVer), press(handle(2), 0, sizeVer), move(handle(2), {5, 1}, 0, sizeVer),
          release(handle(2), {5, 1}, 0, none)},
         {{MouseAction::AdornerPress, false, "QuadAdornerEntity<Floor>", {}, 2},
          {MouseAction::AdornerMove, false, "QuadAdornerEntity<Floor>", {5, 1}},
          {MouseAction::AdornerRelease, false, "QuadAdornerEntity<Floor>", {5, 1}}},
         {}},
        {"Ctrl on a corner or the rotate handle drags the handle, not the view", Kind::Venue, false, Helper::Full,
         [](Harness& h) { addAdornedFloor(h); },
         {press(handle(3), kCtrl, none), release(handle(3), {}, kCtrl), press(handle(10), kCtrl, none),
          move(handle(10), {0, 3}, kCtrl, none), release(handle(10), {0, 3}, kCtrl)},
         {{MouseAction::AdornerPress, true, "QuadAdornerEntity<Floor>", {}, 3},
          {MouseAction::AdornerRelease, true, "QuadAdornerEntity<Floor>", {}, 3},
          {MouseAction::AdornerPress, true, "QuadAdornerEntity<Floor>", {}, 10},
          {MouseAction::AdornerMove, true, "QuadAdornerEntity<Floor>", {0, 3}},
          {MouseAction::AdornerRelease, true, "QuadAdornerEntity<Floor>", {0, 3}}},
         {}},
        {"the area of a selected surface is the surface: a drag, with Ctrl a pan", Kind::Venue, false,
         Helper::Full, [](Harness& h) { addAdornedFloor(h); },
         {press(f, 0, sizeAll), release(f), press(f, kCtrl, none), release(f, {}, kCtrl)},
         {{MouseAction::EntityPress, false, "Floor", {}, 1},
          {MouseAction::EntityRelease, false, "Floor", {}, 1},
          {MouseAction::PanPress, true, "Floor", {}, 1},
          {MouseAction::EntityPress, true, "Floor", {}, 1}},
         {}},
        {"a locked surface has no handles: its corner is its area", Kind::Venue, false, Helper::Full,
         [](Harness& h) { addAdornedFloor(h, 0, true); },
         {move({0.05, 0.05, 0}, {}, 0, none), press({0.05, 0.05, 0}, 0, none), release({0.05, 0.05, 0}, {}, 0, none)},
         {{MouseAction::EntityRelease, false, "Floor", {}, 1}},
         {}},
        {"the handles of a hidden surface start a rubber band", Kind::Venue, false, Helper::Full,
         [](Harness& h) { addAdornedFloor(h, 0, false, false); },
         {move(handle(2), {}, 0, none), press(handle(2), 0, none), release(handle(2))},
         {{MouseAction::SelectBoxPress, false, "QuadAdornerEntity<Floor>", {}, 2},
          {MouseAction::SelectBoxRelease, false, "QuadAdornerEntity<Floor>", {}, 2}},
         {}},
        {"side view: corner handles resize vertically", Kind::Venue, true, Helper::Full,
         [](Harness& h) { addAdornedFloor(h, M_PI / 4, false, true, true); },
         {move(handle(3), {}, 0, sizeVer), press(handle(3), kCtrl, sizeVer), release(handle(3), {}, kCtrl, none)},
         {{MouseAction::AdornerPress, true, "QuadAdornerEntity<Floor>", {}, 3},
          {MouseAction::AdornerRelease, true, "QuadAdornerEntity<Floor>", {}, 3}},
         {}},
        {"speaker side: the edited beam's throw handles", Kind::SpeakerSide, true, Helper::Full,
         [](Harness& h) { addAdornedArray(h); },
         {move(handle(13), {}, 0, sizeAll), move(handle(14), {}, 0, sizeAll), press(handle(14), 0, sizeAll),
          move(handle(14), {0, 6}, 0, sizeAll), release(handle(14), {0, 6}, 0, none)},
         {{MouseAction::AdornerPress, false, "SpeakerAdornerEntity<Array>", {}, 14},
          {MouseAction::AdornerMove, false, "SpeakerAdornerEntity<Array>", {0, 6}},
          {MouseAction::AdornerRelease, false, "SpeakerAdornerEntity<Array>", {0, 6}}},
         {}},
        {"speaker plan: throw handles are not its business", Kind::SpeakerPlan, true, Helper::Full,
         [](Harness& h) { addAdornedArray(h); },
         {move(handle(13), {}, 0, none)},
         {},
         {}},
    };

    // A new Harness per row, so no action, zoom or cursor carries over from one row to the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Harness h(row.kind, row.sideView, row.helper);
        row.scene(h);
        play(h, row.steps);

        // ASSERT returns from the whole test body, so a count mismatch stops the remaining rows
        // before the indexed reads below could run past the end.
        ASSERT_EQ(h.actions.size(), row.actions.size());
        for (size_t i = 0; i < row.actions.size(); ++i) {
            SCOPED_TRACE("action " + std::to_string(i));
            const MouseAction& a = h.actions[i];
            const Expected& e = row.actions[i];
            EXPECT_EQ(a.code, e.code);
            EXPECT_EQ(a.ctrl, e.ctrl);
            EXPECT_EQ(a.entity ? a.entity->name() : std::string(), e.entity);
            // An action's hit, when it has one, must point at the action's own entity; with no hit
            // the entity must be null too.
            EXPECT_EQ(a.hit ? a.hit->entity : EntityPtr(), a.entity);
            EXPECT_EQ(a.delta, e.delta);
            if (e.part != 0) {
                // A part is checked only when the row gives one, and then the hit must exist.
                ASSERT_TRUE(a.hit);
                EXPECT_EQ(a.hit->part, e.part);
            }
            EXPECT_EQ(a.viewId, h.view.uniqueId());
            // The action's position is the pixel of the step that caused it; for example a
            // Ctrl-click's EntityPress arrives on the release, so it is compared with the release
            // pixel, f shifted by (3, 3).
            EXPECT_EQ(a.position, pixelOf(h, row.steps[size_t(h.actionSteps[i])]));
        }
        ASSERT_EQ(h.zooms.size(), row.zooms.size());
        for (size_t i = 0; i < row.zooms.size(); ++i) {
            // The table expects 4 levels per 120 of delta: 10 - 4 = 6, 10 + 8 = 18, and from the
            // default 50, 50 + 4 = 54.
            EXPECT_DOUBLE_EQ(h.zooms[i], row.zooms[i]);
            // Each zoom is centred on the pixel of the wheel step that asked for it.
            EXPECT_EQ(h.zoomPositions[i], QPointF(pixelOf(h, row.steps[size_t(h.zoomSteps[i])])));
        }
    }

    // The broken hit test was told once, not on every event; the entities
    // that cannot be inverted once each.
    int hitTestFailures = 0, unpickable = 0;
    for (const std::string& line : log.texts()) {
        // The throwing entity's row sends a move, a press and a release, each running a hit test,
        // yet only one report is expected.
        hitTestFailures += line.find("Hit test failed: matrix cannot be inverted") != std::string::npos;
        // Counts lines naming either singular entity, expected once each for the floor and the
        // array.
        unpickable += line.find("Singular") != std::string::npos;
    }
    EXPECT_EQ(hitTestFailures, 1);
    EXPECT_EQ(unpickable, 2);
}

// Without a view the handler's cursor is the application's override cursor,
// a stack shared with the rest of the program: a request repeated must not
// push or pop again.
TEST(ViewMouseHandler, EachCursorRequestIsAppliedOnce)
{
    // Captures the log to count the reports of a cursor request the handler does not recognise.
    test::LogCapture log(LogLevel::Debug);
    // Pushed first so the stack has a depth of 1 not owned by the handler, which the handler must
    // never pop.
    QApplication::setOverrideCursor(Qt::WaitCursor); // someone else's
    MouseHandler handler;
    // A new handler starts at CursorRestore, so the first restore below finds nothing to undo and
    // the depth stays 1.
    EXPECT_EQ(handler.cursorCode(), MouseHandler::CursorRestore);

    handler.ApplyCursor(MouseHandler::CursorRestore);
    EXPECT_EQ(quanvel::test::overrideCursorDepth(), 1);
    handler.ApplyCursor(Qt::SizeVerCursor);
    // The same request twice pushes once: the depth goes from 1 to 2, not 3.
    handler.ApplyCursor(Qt::SizeVerCursor);
    EXPECT_EQ(quanvel::test::overrideCursorDepth(), 2);
    handler.ApplyCursor(MouseHandler::CursorHold);
    EXPECT_EQ(handler.cursorCode(), MouseHandler::CursorHold);
    // CursorKeep leaves the recorded request at CursorHold and neither pushes nor pops.
    handler.ApplyCursor(MouseHandler::CursorKeep);
    EXPECT_EQ(handler.cursorCode(), MouseHandler::CursorHold);
    EXPECT_EQ(quanvel::test::overrideCursorDepth(), 2);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::SizeVerCursor);
    // Swaps the cursor at the top of the stack for the rotate bitmap without pushing, so the depth
    // stays 2.
    handler.ApplyCursor(MouseHandler::CursorRotate);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BitmapCursor);
    EXPECT_EQ(quanvel::test::overrideCursorDepth(), 2);
    handler.ApplyCursor(MouseHandler::CursorRestore);
    // The second restore does nothing, so the depth returns to 1 and the wait cursor shows again.
    handler.ApplyCursor(MouseHandler::CursorRestore);
    EXPECT_EQ(quanvel::test::overrideCursorDepth(), 1);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // A request outside the table is told once until another intervenes.
    handler.ApplyCursor(42);
    // The repeat is not reported again, yet cursorCode() still records 42.
    handler.ApplyCursor(42);
    EXPECT_EQ(handler.cursorCode(), 42);
    handler.ApplyCursor(MouseHandler::CursorHold);
    // Once CursorHold has come between, 42 is new again and reported, which makes two reports in
    // all.
    handler.ApplyCursor(42);
    const auto texts = log.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Unknown cursor request"), 2);
    // Unknown requests and holds never touched the stack, so only the wait cursor remains.
    EXPECT_EQ(quanvel::test::overrideCursorDepth(), 1);
    // Pops the wait cursor pushed at the start, so later tests find the stack as it was.
    QApplication::restoreOverrideCursor();
}

// The resize cursor of a handle turns with the surface in 45-degree sectors
// centred on the four cursor directions.
TEST(ViewMouseHandler, HandleCursorTurnsWithTheSurface)
{
    using view::VenueMouseHandler;
    const int hor = Qt::SizeHorCursor, bdiag = Qt::SizeBDiagCursor, ver = Qt::SizeVerCursor,
              fdiag = Qt::SizeFDiagCursor;
    struct Case
    {
        double degrees;
        // Parts 2 to 5 and the edge handles 6 and 8 turn together; 7 and 9 always sit a quarter
        // turn from them.
        int corner;   // parts 2-5 and the edge handles 6 and 8
        int edge;     // the edge handles 7 and 9
    };
    // Angles 22.4 and 22.6 fall on each side of the sector edge at 22.5. A half turn gives the
    // same cursor, since 180 and 0 both give ver. Angles outside one turn are reduced first: 405
    // acts as 45, -720 as 0 and 3690 as 90.
    const Case cases[] = {
        {0, ver, hor},       {45, fdiag, bdiag},   {90, hor, ver},     {135, bdiag, fdiag},
        {180, ver, hor},     {-45, bdiag, fdiag},  {22.4, ver, hor},   {22.6, fdiag, bdiag},
        {-22.6, bdiag, fdiag}, {405, fdiag, bdiag}, {-720, ver, hor},  {3600 + 90, hor, ver},
    };
    // Only the plan view's setup is used: the handle cursors below come from the floor's rotation
    // and the adorner's side flag.
    Viewport viewport;
    makePlanView(viewport);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        auto floor = makeFloor();
        // The cases are in degrees and setRotation takes radians, so 45 becomes about 0.785.
        floor->setRotation(c.degrees * M_PI / 180.0);
        const view::QuadAdornerEntity plan(&viewport, floor, 1000.0, false);
        for (int part : {2, 3, 4, 5, 6, 8})
            EXPECT_EQ(VenueMouseHandler::HandleCursor(plan, *floor, part), c.corner) << "part " << part;
        for (int part : {7, 9})
            EXPECT_EQ(VenueMouseHandler::HandleCursor(plan, *floor, part), c.edge) << "part " << part;
        // The rotate handle keeps its bitmap cursor whatever the angle.
        EXPECT_EQ(VenueMouseHandler::HandleCursor(plan, *floor, 10), MouseHandler::CursorRotate);
        // Part 0, part 1 (the surface area in the table rows) and a part past 10 have no handle
        // cursor, so the handler keeps whatever cursor it had.
        for (int part : {0, 1, 11})
            EXPECT_EQ(VenueMouseHandler::HandleCursor(plan, *floor, part), MouseHandler::CursorKeep);
        // In a side view every handle moves up and down.
        const view::QuadAdornerEntity side(&viewport, floor, 1000.0, true);
        // A side-view adorner is built from the same turned floor, and all its handles, corners,
        // edges and even the rotate handle alike, give the vertical cursor.
        for (int part : {2, 5, 7, 10})
            EXPECT_EQ(VenueMouseHandler::HandleCursor(side, *floor, part), ver);
    }
}
