/*
 * Tests picking. A pixel is turned into a world ray by the viewport and passed to an entity's
 * HitTest together with the viewport's pixels per metre, so tolerances given in pixels become
 * metres at each zoom. A table covers surfaces, loudspeaker arrays and their adorners in plan and
 * side views. For each case it checks whether a hit is made, which part number is reported, which
 * entity is named, and that the hit carries the entity's first geometry. Further tests cover
 * entities that were never rebuilt, transforms that cannot be inverted, the order in which faces
 * are tested, quad and array placement, the beam index range, and the rectangle from
 * Compute2DUnalignedBoundingBox.
 */
#include "src/math/Transforms.h"
#include "src/views/Render/BeamSpeakerAdornerEntity.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/ListenerPlaneAdorner.h"
#include "src/views/Render/QuadAdornerEntity.h"
#include "src/views/Render/SpeakerLinesAdornerEntity.h"
#include "src/views/Render/tests/SceneFixtures.h"
#include "src/views/Render/UnalignedBoundingBox.h"
#include "testing/LogCapture.h"

#include <QPoint>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

using namespace quanvel;
using namespace quanvel::view::testing;
using math::Vec3;
using view::EntityPtr;
using view::HitPoint;
using view::Viewport;
using test::LogCapture;

namespace {

// The entity's own shared pointer is passed as well, so that the HitPoint can refer to it. The
// viewport's pixels per metre lets pixel tolerances be measured in world units.
std::shared_ptr<HitPoint> hitAt(Viewport& viewport, const EntityPtr& entity, QPoint pixel)
{
    return entity->HitTest(viewport.ScreenToRay(pixel.x(), pixel.y()), entity, viewport.pixelsPerMeter());
}

// Whom a hit must name: the tested entity itself, or (for an adorner's area
// or rectangle) the entity it adorns.
enum class Named { Self, Adorned };

// One picking case: which view, which entity, which pixel, and what the hit must report.
struct HitCase
{
    // Shown by SCOPED_TRACE when a case fails.
    const char* what;
    // Side view when true, plan view otherwise; this decides how the case's viewport is set up.
    bool sideView;
    // Builds the entity with the case's own viewport, which adorners need.
    std::function<EntityPtr(Viewport&)> make;
    Vec3 target;  // world point the pixel is taken from
    QPoint shift; // pixels added to that point's pixel
    // Whether a hit is expected at all; part and named are checked only when one is.
    bool hit;
    // The part number the hit must report; 1 is the entity's body or an adorner's area, and higher
    // numbers are handles and lines.
    int part;
    Named named;
};

// An adorner of the given kind around adorned, in the view of viewport, rebuilt.
template <class Adorner, class... Extra>
EntityPtr adorn(Viewport& viewport, const EntityPtr& adorned, Extra... extra)
{
    // Each adorner is made with the viewport, the adorned entity and the default lift. The table
    // passes one extra bool, and it matches the case's side-view flag.
    auto adorner = std::make_shared<Adorner>(&viewport, adorned, view::AdornerEntity::kDefaultLift, extra...);
    // Clearing the dirty flag is what builds the geometry. EntityNeverRebuiltCannotBeHit shows
    // that an entity left dirty is never hit.
    adorner->setDirty(false);
    return adorner;
}

// An array with two beams and the given one active, optionally locked, already rebuilt.
std::shared_ptr<view::BeamSpeakerEntity> twoBeams(int activeBeam, bool locked = false)
{
    auto array = makeArray();
    array->setNumBeams(2);
    array->setActiveBeam(activeBeam);
    array->setLocked(locked);
    array->setDirty(false);
    return array;
}

// The usual floor, locked so that its adorner shows no handles.
std::shared_ptr<view::QuadEntity> lockedFloor()
{
    auto quad = makeFloor();
    quad->setLocked(true);
    quad->setDirty(false);
    return quad;
}

TEST(ViewHitTest, EntitiesTable)
{
    // Tolerance cases come in pairs, one pixel inside and one outside. The floor's edge is hit 4
    // px away but not 6 px, in plan and also seen edge-on from the side. The quad adorner's corner
    // is hit at 9 px but not 11, and its edge handle at 5 but not 7.
    const HitCase cases[] = {
        {"plan: inside the floor", false, [](Viewport&) { return makeFloor(); }, {2, 1.5, 0}, {0, 0}, true, 1, Named::Self},
        {"plan: 4 px beyond the right edge", false, [](Viewport&) { return makeFloor(); }, {4, 1.5, 0}, {4, 0}, true, 1, Named::Self},
        {"plan: 6 px beyond the right edge", false, [](Viewport&) { return makeFloor(); }, {4, 1.5, 0}, {6, 0}, false, 0, Named::Self},
        {"side: floor seen edge-on, 4 px above", true, [](Viewport&) { return makeFloor(); }, {2, 0, 0}, {0, -4}, true, 1, Named::Self},
        {"side: floor seen edge-on, 4 px below", true, [](Viewport&) { return makeFloor(); }, {2, 0, 0}, {0, 4}, true, 1, Named::Self},
        {"side: floor seen edge-on, 6 px above", true, [](Viewport&) { return makeFloor(); }, {2, 0, 0}, {0, -6}, false, 0, Named::Self},
        {"side: beyond the floor's end", true, [](Viewport&) { return makeFloor(); }, {4, 0, 0}, {8, 0}, false, 0, Named::Self},
        {"plan: array centre", false, [](Viewport&) { return makeArray(); }, {0, 0, 0}, {0, 0}, true, 1, Named::Self},
        {"plan: just outside the array", false, [](Viewport&) { return makeArray(); }, {0.15, 0, 0}, {3, 0}, false, 0, Named::Self},
        {"side: lowest module", true, [](Viewport&) { return makeArray(); }, {0, 0, -0.9}, {0, 0}, true, 1, Named::Self},
        {"side: below the array", true, [](Viewport&) { return makeArray(); }, {0, 0, -1}, {0, 3}, false, 0, Named::Self},
        {"side: second module hangs below the first", true,
         [](Viewport&) {
             auto a = makeArray();
             // With two modules the second hangs below the first, so a point 1.5 m down still hits
             // the array.
             a->setNumModules(2);
             a->setDirty(false);
             return a;
         },
         {0, 0, -1.5}, {0, 0}, true, 1, Named::Self},
        {"plan: array moved to (3, 2)", false, [](Viewport&) { return makeArray("A", {3, 2, 0}); }, {3, 2, 0}, {0, 0}, true, 1, Named::Self},
        {"plan: array turned 90 degrees, along its old width", false,
         [](Viewport&) { return makeArray("A", {0, 0, 0}, M_PI / 2); }, {0.12, 0, 0}, {0, 0}, false, 0, Named::Self},
        {"plan: array turned 90 degrees, along its new depth", false,
         [](Viewport&) { return makeArray("A", {0, 0, 0}, M_PI / 2); }, {0, 0.12, 0}, {0, 0}, true, 1, Named::Self},

        // Surface handles: corners 10 px, edge handles 6 px (pick spheres twice
        // the drawn radius); the area inside the adorner names the surface.
        {"plan quad adorner: inside the area", false,
         [](Viewport& v) { return adorn<view::QuadAdornerEntity>(v, makeFloor(), false); }, {2, 1.5, 0}, {0, 0},
         true, 1, Named::Adorned},
        {"plan quad adorner: 9 px beyond corner p3", false,
         [](Viewport& v) { return adorn<view::QuadAdornerEntity>(v, makeFloor(), false); }, {4, 3, 0}, {9, 0},
         true, 4, Named::Self},
        {"plan quad adorner: 11 px beyond corner p3", false,
         [](Viewport& v) { return adorn<view::QuadAdornerEntity>(v, makeFloor(), false); }, {4, 3, 0}, {11, 0},
         false, 0, Named::Self},
        {"plan quad adorner: 5 px outside the middle of p1-p2", false,
         [](Viewport& v) { return adorn<view::QuadAdornerEntity>(v, makeFloor(), false); }, {2, 0, 0}, {0, 5},
         true, 6, Named::Self},
        {"plan quad adorner: 7 px outside the middle of p1-p2", false,
         [](Viewport& v) { return adorn<view::QuadAdornerEntity>(v, makeFloor(), false); }, {2, 0, 0}, {0, 7},
         false, 0, Named::Self},
        {"plan quad adorner: back edge handle", false,
         [](Viewport& v) { return adorn<view::QuadAdornerEntity>(v, makeFloor(), false); }, {4, 1.5, 0}, {0, 0},
         true, 7, Named::Self},
        {"plan quad adorner: middle of p3-p4", false,
         [](Viewport& v) { return adorn<view::QuadAdornerEntity>(v, makeFloor(), false); }, {2, 3, 0}, {0, -5},
         true, 8, Named::Self},
        {"plan quad adorner: front edge reference handle", false,
         [](Viewport& v) { return adorn<view::QuadAdornerEntity>(v, makeFloor(), false); }, {0, 1.5, 0}, {-4, 0},
         true, 9, Named::Self},
        {"plan quad adorner: rotate handle 9 px beyond the back edge", false,
         [](Viewport& v) { return adorn<view::QuadAdornerEntity>(v, makeFloor(), false); }, {4.18, 1.5, 0},
         {3, 0}, true, 10, Named::Self},
        {"plan quad adorner: tiny surface, overlapping handles, the first corner wins", false,
         [](Viewport& v) {
             // A 0.1 m square, so small that its handles overlap at this zoom; the first corner
             // tested, part 2, takes the hit.
             auto tiny = std::make_shared<view::QuadEntity>("Tiny", Vec3{0, 0, 0}, Vec3{0.1, 0, 0},
                                                            Vec3{0.1, 0.1, 0}, Vec3{0, 0.1, 0}, Qt::red, 1.0, 0.0);
             tiny->setDirty(false);
             return adorn<view::QuadAdornerEntity>(v, tiny, false);
         },
         {0.05, 0.05, 0}, {0, 0}, true, 2, Named::Self},
        {"plan quad adorner: locked surface has no handles", false,
         [](Viewport& v) { return adorn<view::QuadAdornerEntity>(v, lockedFloor(), false); }, {4, 3, 0}, {9, 0},
         false, 0, Named::Self},
        {"plan quad adorner: locked surface's area still picks it", false,
         [](Viewport& v) { return adorn<view::QuadAdornerEntity>(v, lockedFloor(), false); }, {2, 1.5, 0},
         {0, 0}, true, 1, Named::Adorned},
        {"side quad adorner: corner p2 (before p3 on the same pixel)", true,
         [](Viewport& v) { return adorn<view::QuadAdornerEntity>(v, makeFloor(), true); }, {4, 0, 0}, {0, -9},
         true, 3, Named::Self},
        {"side quad adorner: no edge handles", true,
         [](Viewport& v) { return adorn<view::QuadAdornerEntity>(v, makeFloor(), true); }, {2, 0, 0}, {0, -5},
         false, 0, Named::Self},
        {"side listener-plane adorner: its line is not picked", true,
         [](Viewport& v) { return adorn<view::ListenerPlaneAdorner>(v, makeFloor()); }, {2, 0, 1}, {0, 0}, false,
         0, Named::Self},
        // Loudspeaker adorners: a click in their rectangle is a click on the array.
        {"plan speaker adorner: 8 px beyond the array", false,
         [](Viewport& v) { return adorn<view::SpeakerAdornerEntity>(v, makeArray(), false); }, {0.15, 0, 0},
         {8, 0}, true, 1, Named::Adorned},
        {"plan speaker adorner: 12 px beyond the array", false,
         [](Viewport& v) { return adorn<view::SpeakerAdornerEntity>(v, makeArray(), false); }, {0.15, 0, 0},
         {12, 0}, false, 0, Named::Self},
        {"plan speaker-lines adorner: 2 px beyond the array", false,
         [](Viewport& v) { return adorn<view::SpeakerLinesAdornerEntity>(v, makeArray(), false); }, {0.15, 0, 0},
         {2, 0}, true, 1, Named::Adorned},
        {"plan speaker-lines adorner: 5 px beyond the array", false,
         [](Viewport& v) { return adorn<view::SpeakerLinesAdornerEntity>(v, makeArray(), false); }, {0.15, 0, 0},
         {5, 0}, false, 0, Named::Self},
        // The beam adorner in the side view: throws of 1 m straight ahead from
        // the array's top (z 0) and bottom (z -1); handles 7.2 px.
        {"side beam adorner: rectangle names the array", true,
         [](Viewport& v) { return adorn<view::BeamSpeakerAdornerEntity>(v, makeArray(), true); }, {0, 0, -0.5},
         {12, 0}, true, 1, Named::Adorned},
        {"side beam adorner: top/rear handle", true,
         [](Viewport& v) { return adorn<view::BeamSpeakerAdornerEntity>(v, makeArray(), true); }, {1, 0, 0},
         {0, 0}, true, 11, Named::Self},
        {"side beam adorner: 6 px above the top/rear handle", true,
         [](Viewport& v) { return adorn<view::BeamSpeakerAdornerEntity>(v, makeArray(), true); }, {1, 0, 0},
         {0, -6}, true, 11, Named::Self},
        {"side beam adorner: 9 px beyond the top/rear handle", true,
         [](Viewport& v) { return adorn<view::BeamSpeakerAdornerEntity>(v, makeArray(), true); }, {1, 0, 0},
         {9, 0}, false, 0, Named::Self},
        {"side beam adorner: bottom/front handle", true,
         [](Viewport& v) { return adorn<view::BeamSpeakerAdornerEntity>(v, makeArray(), true); }, {1, 0, -1},
         {0, 0}, true, 12, Named::Self},
        {"side beam adorner: 4 px above the top throw line selects \"Main\"", true,
         [](Viewport& v) { return adorn<view::BeamSpeakerAdornerEntity>(v, makeArray(), true); }, {0.6, 0, 0},
         {0, -4}, true, 15, Named::Self},
        {"side beam adorner: 6 px above the top throw line", true,
         [](Viewport& v) { return adorn<view::BeamSpeakerAdornerEntity>(v, makeArray(), true); }, {0.6, 0, 0},
         {0, -6}, false, 0, Named::Self},
        {"side beam adorner: 4 px below the aim line", true,
         [](Viewport& v) { return adorn<view::BeamSpeakerAdornerEntity>(v, makeArray(), true); }, {0.6, 0, -0.5},
         {0, 4}, true, 15, Named::Self},
        {"side beam adorner: beam 1 active, its handle", true,
         [](Viewport& v) { return adorn<view::BeamSpeakerAdornerEntity>(v, twoBeams(1), true); }, {1, 0, 0},
         {0, 0}, true, 13, Named::Self},
        {"side beam adorner: beam 1 active, overlapping lines report the inactive beam 0", true,
         [](Viewport& v) { return adorn<view::BeamSpeakerAdornerEntity>(v, twoBeams(1), true); }, {0.6, 0, 0},
         {0, 0}, true, 15, Named::Self},
        {"side beam adorner: beam 0 active, overlapping lines report the inactive beam 1 (\"2nd\")", true,
         [](Viewport& v) { return adorn<view::BeamSpeakerAdornerEntity>(v, twoBeams(0), true); }, {0.6, 0, 0},
         {0, 0}, true, 16, Named::Self},
        {"side beam adorner: locked array has no handles, the line's end is hit", true,
         [](Viewport& v) { return adorn<view::BeamSpeakerAdornerEntity>(v, twoBeams(0, true), true); }, {1, 0, 0},
         {0, 0}, true, 16, Named::Self},
        {"side beam adorner: hidden array's lines are not picked", true,
         [](Viewport& v) {
             auto array = makeArray();
             // A hidden array: its adorner's beam lines must not be picked.
             array->setVisible(false);
             array->setDirty(false);
             return adorn<view::BeamSpeakerAdornerEntity>(v, array, true);
         },
         {0.6, 0, 0}, {0, 0}, false, 0, Named::Self},
        {"plan beam adorner: no handles or beam lines", false,
         [](Viewport& v) { return adorn<view::BeamSpeakerAdornerEntity>(v, makeArray(), false); }, {1, 0, 0},
         {0, 0}, false, 0, Named::Self},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh viewport, so no zoom or camera carries over from the previous
        // one.
        Viewport viewport;
        if (c.sideView)
            makeSideView(viewport, 1, 0);
        else
            makePlanView(viewport, 1, 1);
        const EntityPtr entity = c.make(viewport);
        // The pixel is taken from a world point and then shifted, so each case states its distance
        // in pixels whatever the view's scale.
        const QPoint pixel = viewport.WorldToScreen(c.target) + c.shift;
        const auto hit = hitAt(viewport, entity, pixel);
        EXPECT_EQ(bool(hit), c.hit) << "pixel " << pixel.x() << ", " << pixel.y();
        // Naming is checked only when a hit was both expected and found; a mismatch has already
        // failed above.
        if (hit && c.hit) {
            // Null for entities that are not adorners. It is used only when the case expects the
            // adorned entity to be named, and those cases all build adorners.
            const auto adorner = std::dynamic_pointer_cast<view::AdornerEntity>(entity);
            EXPECT_EQ(hit->entity, c.named == Named::Adorned ? adorner->adornedEntity() : entity);
            EXPECT_EQ(hit->part, c.part);
            // Every hit in the table reports the tested entity's first geometry, including hits
            // that name the adorned entity.
            EXPECT_EQ(hit->geometry, entity->geometries().front());
        }
    }
}

TEST(ViewHitTest, EntityNeverRebuiltCannotBeHit)
{
    Viewport viewport;
    makePlanView(viewport);
    auto quad = std::make_shared<view::QuadEntity>("Q", Vec3{-1, -1, 0}, Vec3{1, -1, 0}, Vec3{1, 1, 0},
                                                   Vec3{-1, 1, 0}, Qt::red, 1.0, 0.0);
    auto array = std::make_shared<view::BeamSpeakerEntity>("A", Vec3{}, 0.0, 0.0, 6, boxModuleCorner);
    // Freshly built entities are still dirty and have no geometry yet, so even a pixel at the
    // view's centre misses them.
    EXPECT_FALSE(hitAt(viewport, quad, {200, 150}));
    EXPECT_FALSE(hitAt(viewport, array, {200, 150}));
    // Clearing the flags builds their geometry, and the same pixels then hit.
    quad->setDirty(false);
    array->setDirty(false);
    EXPECT_TRUE(hitAt(viewport, quad, {200, 150}));
    EXPECT_TRUE(hitAt(viewport, array, {200, 150}));
}

// A project file can hold a transform that cannot be inverted. Hit tests run
// on every mouse move, so such an entity must simply never be hit: no
// exception, and one log line however often the cursor passes over it.
TEST(ViewHitTest, SingularTransformIsNeverHitAndLoggedOnce)
{
    // Debug level is captured so that the report is counted whatever level it is logged at.
    LogCapture log(LogLevel::Debug);
    Viewport viewport;
    makePlanView(viewport);
    const EntityPtr entities[] = {makeFloor("Flat floor"), makeArray("Flat array")};
    for (const EntityPtr& entity : entities) {
        SCOPED_TRACE(entity->name());
        entity->setTransform(singularTransform());
        entity->setDirty(false);
        // Five passes one pixel apart stand for five mouse moves over the same entity.
        for (int move = 0; move < 5; ++move) {
            std::shared_ptr<HitPoint> hit;
            EXPECT_NO_THROW(hit = hitAt(viewport, entity, viewport.WorldToScreen({0.05, 0.02, 0}) + QPoint(move, 0)));
            EXPECT_FALSE(hit);
        }
    }
    // Lines naming each entity are counted, and exactly one is expected for each, however many
    // moves there were.
    int floorLines = 0;
    int arrayLines = 0;
    for (const std::string& line : log.texts()) {
        floorLines += line.find("Flat floor") != std::string::npos;
        arrayLines += line.find("Flat array") != std::string::npos;
    }
    EXPECT_EQ(floorLines, 1);
    EXPECT_EQ(arrayLines, 1);
}

TEST(ViewHitTest, ArrayReportsTheFirstFaceInOrderNotTheNearest)
{
    Viewport viewport;
    makePlanView(viewport);
    auto array = makeArray();
    // One ray through the pixel at (200, 150), reused so the expected distance can be taken from
    // its origin.
    const math::Ray ray = viewport.ScreenToRay(200, 150);
    const auto hit = array->HitTest(ray, array, viewport.pixelsPerMeter());
    ASSERT_TRUE(hit);
    // The ray from above crosses the top face (z = 0) first, but the bottom
    // face (z = -1) comes first in the test order.
    EXPECT_NEAR(hit->distance, ray.getOrigin().z + 1.0, 1e-6);
}

TEST(ViewHitTest, QuadRotatesAboutItsFrontEdgeMidpoint)
{
    // A quad 4 m by 10 m. It starts with the identity transform and dirty, since nothing has been
    // built yet.
    view::QuadEntity quad("Q", {0, 0, 0}, {4, 0, 0}, {4, 10, 0}, {0, 10, 0}, Qt::red, 1.0, 0.0);
    EXPECT_EQ(quad.transform().elements(), math::Mat4().elements());
    EXPECT_TRUE(quad.isDirty());
    // The turn is about (0, 5, 0), the midpoint of the edge from p4 back to p1. Turned 90 degrees
    // about it, p1 at the origin swings to (5, 5, 0).
    quad.setRotation(M_PI / 2);
    EXPECT_TRUE(Near(math::TransformPoint(quad.transform(), quad.p1()), {5, 5, 0}));
    EXPECT_DOUBLE_EQ(quad.rotation(), M_PI / 2);
}

TEST(ViewHitTest, QuadCornerMovedByNothingEmitsNothing)
{
    auto quad = makeFloor();
    int changes = 0;
    QObject::connect(quad.get(), &view::QuadEntity::p2Changed, [&] { ++changes; });
    // A move of 1e-20 counts as no move: no signal, and the quad stays clean.
    quad->setP2(quad->p2() + Vec3{1e-20, 0, 0});
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(quad->isDirty());
    // A real move emits p2Changed once and marks the quad dirty.
    quad->setP2({5, 0, 0});
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(quad->isDirty());
}

TEST(ViewHitTest, QuadFaceFollowsTransparency)
{
    auto quad = makeFloor();
    // The floor has two pieces; only the first, the face, follows the transparency setting, and
    // the second stays opaque.
    ASSERT_EQ(quad->geometries().size(), 2u);
    EXPECT_TRUE(quad->geometries()[0]->transparent);
    EXPECT_FALSE(quad->geometries()[1]->transparent);
    quad->setTransparent(false);
    // The change shows only after the rebuild that clearing the flag starts.
    quad->setDirty(false);
    EXPECT_FALSE(quad->geometries()[0]->transparent);
    // The box spans the floor's corners, from the origin to (4, 3, 0).
    const math::BBox box = quad->BoundingBox();
    EXPECT_TRUE(Near(box.min, {0, 0, 0}));
    EXPECT_TRUE(Near(box.max, {4, 3, 0}));
}

TEST(ViewHitTest, ArrayPlacementAndModuleStack)
{
    // Made at (2, 3, 0) with rotation 0.5 and pitch 0.1. The new array is opaque and dirty.
    auto array = std::make_shared<view::BeamSpeakerEntity>("A", Vec3{2, 3, 0}, 0.5, 0.1, 6, boxModuleCorner);
    EXPECT_TRUE(Near(math::TransformPoint(array->transform(), {0, 0, 0}), {2, 3, 0}));
    EXPECT_DOUBLE_EQ(array->rotation(), 0.5);
    EXPECT_DOUBLE_EQ(array->pitch(), 0.1);
    EXPECT_FALSE(array->isTransparent());
    EXPECT_TRUE(array->isDirty());

    // A move keeps the orientation and goes exactly along world x.
    const Vec3 before = math::TransformPoint(array->transform(), {0, 0, 0});
    // The move goes exactly along world x even though the array is turned by 0.5, and the turn is
    // kept.
    array->translateCenterPt({1, 0, 0});
    EXPECT_TRUE(Near(math::TransformPoint(array->transform(), {0, 0, 0}), before + Vec3{1, 0, 0}));
    EXPECT_DOUBLE_EQ(array->rotation(), 0.5);

    array->setDirty(false);
    int transforms = 0;
    QObject::connect(array.get(), &view::Entity::transformChanged, [&] { ++transforms; });
    // Setting the same rotation again sends no transformChanged and leaves the array clean.
    array->setRotation(0.5);
    EXPECT_EQ(transforms, 0);
    EXPECT_FALSE(array->isDirty());

    // Counts other than 1 and 2 (3, 0 and 7 here) all give three module copies. Each copy is 1 m
    // tall and hangs down from z 0, so the local box runs from -copies to 0 in z.
    for (int modules : {1, 2, 3, 0, 7}) {
        array->setNumModules(modules);
        array->setDirty(false);
        const int copies = modules == 1 ? 1 : modules == 2 ? 2 : 3;
        EXPECT_EQ(static_cast<int>(array->geometries().size()), copies);
        EXPECT_NEAR(array->localBox().min.z, -1.0 * copies, 1e-12) << modules;
        EXPECT_NEAR(array->localBox().max.z, 0.0, 1e-12);
    }
}

TEST(ViewHitTest, BeamIndexOutsideZeroAndOneThrows)
{
    LogCapture log(LogLevel::Debug);
    auto array = makeArray();
    // beam returns a reference to a stored beam: the same object on every call, and a different
    // one for each index.
    EXPECT_EQ(&array->beam(1), &array->beam(1));
    EXPECT_NE(&array->beam(0), &array->beam(1));
    // Each bad index throws std::out_of_range and logs one report, so two bad calls give two
    // lines.
    EXPECT_THROW(array->beam(2), std::out_of_range);
    EXPECT_THROW(array->beam(-1), std::out_of_range);
    int reports = 0;
    for (const std::string& line : log.texts())
        reports += line.find("Invalid beam index") != std::string::npos;
    EXPECT_EQ(reports, 2);
}

// A box, a margin, and the four corners Compute2DUnalignedBoundingBox must give for it, in order.
struct BoxCase
{
    const char* what;
    math::BBox box;
    double margin;
    Vec3 corners[4];
};

TEST(ViewHitTest, UnalignedBoundingBoxTable)
{
    // The rectangle is flat at z 0 and starts from the far end of the longest edge. With box
    // (0,0,0)-(2,1,0.5) the corners are (2,1), (0,1), (0,0), (2,0); a margin of 0.5 pushes each of
    // them half a metre out in x and y.
    const BoxCase cases[] = {
        {"longest edge along x, earlier edge wins", math::BBox({0, 0, 0}, {2, 1, 0.5}), 0.0,
         {{2, 1, 0}, {0, 1, 0}, {0, 0, 0}, {2, 0, 0}}},
        {"margin widens x and y, not z", math::BBox({0, 0, 0}, {2, 1, 0.5}), 0.5,
         {{2.5, 1.5, 0}, {-0.5, 1.5, 0}, {-0.5, -0.5, 0}, {2.5, -0.5, 0}}},
        {"tall box: vertical edge keeps the screen axes", math::BBox({0, 0, 0}, {0.2, 0.1, 1.0}), 0.0,
         {{0, 0, 0}, {0.2, 0, 0}, {0.2, 0.1, 0}, {0, 0.1, 0}}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The identity transform, so the corners are in the box's own coordinates.
        const auto corners = view::Compute2DUnalignedBoundingBox(math::Mat4(), c.box, c.margin);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Near(corners[static_cast<std::size_t>(i)], c.corners[i], 1e-12)) << i;
    }
}

TEST(ViewHitTest, UnalignedBoundingBoxFollowsTheTurnedLongestEdge)
{
    math::Mat4 turn;
    math::RotateZ(turn, M_PI / 6);
    const auto corners = view::Compute2DUnalignedBoundingBox(turn, math::BBox({0, 0, 0}, {2, 1, 0}), 0.0);
    // The rectangle is the turned box itself: sides 2 and 1, edges along 30 degrees.
    EXPECT_NEAR((corners[1] - corners[0]).length(), 2.0, 1e-12);
    EXPECT_NEAR((corners[2] - corners[1]).length(), 1.0, 1e-12);
    const Vec3 along = corners[1] - corners[0];
    // In the unturned box, corner 1 lies 2 m in -x from corner 0, at 180 degrees. Turning by 30
    // degrees puts it at 210 degrees, which atan2 reports as -150, hence the absolute value 5 pi /
    // 6.
    EXPECT_NEAR(std::fabs(std::atan2(along.y, along.x)), 5 * M_PI / 6, 1e-12);
}

TEST(ViewHitTest, DegenerateBoxLogsOnceAndGivesZeroCorners)
{
    LogCapture log(LogLevel::Debug);
    // A box of zero size has only zero-length edges. Even with a margin of 0.3 the result is four
    // zero corners and a single log line.
    const auto corners = view::Compute2DUnalignedBoundingBox(math::Mat4(), math::BBox({1, 1, 1}, {1, 1, 1}), 0.3);
    for (const Vec3& c : corners)
        EXPECT_TRUE(Near(c, {0, 0, 0}, 0.0));
    int reports = 0;
    for (const std::string& line : log.texts())
        reports += line.find("All segments zero length in Compute2DUnalignedBoundingBox") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

} // namespace
