#include "src/data/tests/LogCapture.h"
#include "src/math/Transforms.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/UnalignedBoundingBox.h"
#include "src/views/Render/tests/SceneFixtures.h"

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

::testing::AssertionResult Near(const Vec3& a, const Vec3& b, double tolerance = 1e-9)
{
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") != (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

std::shared_ptr<HitPoint> hitAt(Viewport& viewport, const EntityPtr& entity, QPoint pixel)
{
    return entity->HitTest(viewport.ScreenToRay(pixel.x(), pixel.y()), entity, viewport.pixelsPerMeter());
}

struct HitCase
{
    const char* what;
    bool sideView;
    std::function<EntityPtr()> make;
    Vec3 target;  // world point the pixel is taken from
    QPoint shift; // pixels added to that point's pixel
    bool hit;
};

TEST(ViewHitTest, EntitiesTable)
{
    const HitCase cases[] = {
        {"plan: inside the floor", false, [] { return makeFloor(); }, {2, 1.5, 0}, {0, 0}, true},
        {"plan: 4 px beyond the right edge", false, [] { return makeFloor(); }, {4, 1.5, 0}, {4, 0}, true},
        {"plan: 6 px beyond the right edge", false, [] { return makeFloor(); }, {4, 1.5, 0}, {6, 0}, false},
        {"side: floor seen edge-on, 4 px above", true, [] { return makeFloor(); }, {2, 0, 0}, {0, -4}, true},
        {"side: floor seen edge-on, 4 px below", true, [] { return makeFloor(); }, {2, 0, 0}, {0, 4}, true},
        {"side: floor seen edge-on, 6 px above", true, [] { return makeFloor(); }, {2, 0, 0}, {0, -6}, false},
        {"side: beyond the floor's end", true, [] { return makeFloor(); }, {4, 0, 0}, {8, 0}, false},
        {"plan: array centre", false, [] { return makeArray(); }, {0, 0, 0}, {0, 0}, true},
        {"plan: just outside the array", false, [] { return makeArray(); }, {0.15, 0, 0}, {3, 0}, false},
        {"side: lowest module", true, [] { return makeArray(); }, {0, 0, -0.9}, {0, 0}, true},
        {"side: below the array", true, [] { return makeArray(); }, {0, 0, -1}, {0, 3}, false},
        {"side: second module hangs below the first", true,
         [] {
             auto a = makeArray();
             a->setNumModules(2);
             a->setDirty(false);
             return a;
         },
         {0, 0, -1.5}, {0, 0}, true},
        {"plan: array moved to (3, 2)", false, [] { return makeArray("A", {3, 2, 0}); }, {3, 2, 0}, {0, 0}, true},
        {"plan: array turned 90 degrees, along its old width", false,
         [] { return makeArray("A", {0, 0, 0}, M_PI / 2); }, {0.12, 0, 0}, {0, 0}, false},
        {"plan: array turned 90 degrees, along its new depth", false,
         [] { return makeArray("A", {0, 0, 0}, M_PI / 2); }, {0, 0.12, 0}, {0, 0}, true},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        Viewport viewport;
        if (c.sideView)
            makeSideView(viewport, 1, 0);
        else
            makePlanView(viewport, 1, 1);
        const EntityPtr entity = c.make();
        const QPoint pixel = viewport.WorldToScreen(c.target) + c.shift;
        const auto hit = hitAt(viewport, entity, pixel);
        ASSERT_EQ(bool(hit), c.hit) << "pixel " << pixel.x() << ", " << pixel.y();
        if (hit) {
            EXPECT_EQ(hit->entity, entity);
            EXPECT_EQ(hit->part, 1);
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
    EXPECT_FALSE(hitAt(viewport, quad, {200, 150}));
    EXPECT_FALSE(hitAt(viewport, array, {200, 150}));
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
    LogCapture log(1);
    Viewport viewport;
    makePlanView(viewport);
    const EntityPtr entities[] = {makeFloor("Flat floor"), makeArray("Flat array")};
    for (const EntityPtr& entity : entities) {
        SCOPED_TRACE(entity->name());
        entity->setTransform(singularTransform());
        entity->setDirty(false);
        for (int move = 0; move < 5; ++move) {
            std::shared_ptr<HitPoint> hit;
            EXPECT_NO_THROW(hit = hitAt(viewport, entity, viewport.WorldToScreen({0.05, 0.02, 0}) + QPoint(move, 0)));
            EXPECT_FALSE(hit);
        }
    }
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
    const math::Ray ray = viewport.ScreenToRay(200, 150);
    const auto hit = array->HitTest(ray, array, viewport.pixelsPerMeter());
    ASSERT_TRUE(hit);
    // The ray from above crosses the top face (z = 0) first, but the bottom
    // face (z = -1) comes first in the test order.
    EXPECT_NEAR(hit->distance, ray.getOrigin().z + 1.0, 1e-6);
}

TEST(ViewHitTest, QuadRotatesAboutItsFrontEdgeMidpoint)
{
    view::QuadEntity quad("Q", {0, 0, 0}, {4, 0, 0}, {4, 10, 0}, {0, 10, 0}, Qt::red, 1.0, 0.0);
    EXPECT_EQ(quad.transform().elements(), math::Mat4().elements());
    EXPECT_TRUE(quad.isDirty());
    quad.setRotation(M_PI / 2);
    EXPECT_TRUE(Near(math::TransformPoint(quad.transform(), quad.p1()), {5, 5, 0}));
    EXPECT_DOUBLE_EQ(quad.rotation(), M_PI / 2);
}

TEST(ViewHitTest, QuadCornerMovedByNothingEmitsNothing)
{
    auto quad = makeFloor();
    int changes = 0;
    QObject::connect(quad.get(), &view::QuadEntity::p2Changed, [&] { ++changes; });
    quad->setP2(quad->p2() + Vec3{1e-20, 0, 0});
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(quad->isDirty());
    quad->setP2({5, 0, 0});
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(quad->isDirty());
}

TEST(ViewHitTest, QuadFaceFollowsTransparency)
{
    auto quad = makeFloor();
    ASSERT_EQ(quad->geometries().size(), 2u);
    EXPECT_TRUE(quad->geometries()[0]->transparent);
    EXPECT_FALSE(quad->geometries()[1]->transparent);
    quad->setTransparent(false);
    quad->setDirty(false);
    EXPECT_FALSE(quad->geometries()[0]->transparent);
    const math::BBox box = quad->BoundingBox();
    EXPECT_TRUE(Near(box.min, {0, 0, 0}));
    EXPECT_TRUE(Near(box.max, {4, 3, 0}));
}

TEST(ViewHitTest, ArrayPlacementAndModuleStack)
{
    auto array = std::make_shared<view::BeamSpeakerEntity>("A", Vec3{2, 3, 0}, 0.5, 0.1, 6, boxModuleCorner);
    EXPECT_TRUE(Near(math::TransformPoint(array->transform(), {0, 0, 0}), {2, 3, 0}));
    EXPECT_DOUBLE_EQ(array->rotation(), 0.5);
    EXPECT_DOUBLE_EQ(array->pitch(), 0.1);
    EXPECT_FALSE(array->isTransparent());
    EXPECT_TRUE(array->isDirty());

    // A move keeps the orientation and goes exactly along world x.
    const Vec3 before = math::TransformPoint(array->transform(), {0, 0, 0});
    array->translateCenterPt({1, 0, 0});
    EXPECT_TRUE(Near(math::TransformPoint(array->transform(), {0, 0, 0}), before + Vec3{1, 0, 0}));
    EXPECT_DOUBLE_EQ(array->rotation(), 0.5);

    array->setDirty(false);
    int transforms = 0;
    QObject::connect(array.get(), &view::Entity::transformChanged, [&] { ++transforms; });
    array->setRotation(0.5);
    EXPECT_EQ(transforms, 0);
    EXPECT_FALSE(array->isDirty());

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
    LogCapture log(1);
    auto array = makeArray();
    EXPECT_EQ(&array->beam(1), &array->beam(1));
    EXPECT_NE(&array->beam(0), &array->beam(1));
    EXPECT_THROW(array->beam(2), std::out_of_range);
    EXPECT_THROW(array->beam(-1), std::out_of_range);
    int reports = 0;
    for (const std::string& line : log.texts())
        reports += line.find("Invalid beam index") != std::string::npos;
    EXPECT_EQ(reports, 2);
}

struct BoxCase
{
    const char* what;
    math::BBox box;
    double margin;
    Vec3 corners[4];
};

TEST(ViewHitTest, UnalignedBoundingBoxTable)
{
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
    EXPECT_NEAR(std::fabs(std::atan2(along.y, along.x)), 5 * M_PI / 6, 1e-12);
}

TEST(ViewHitTest, DegenerateBoxLogsOnceAndGivesZeroCorners)
{
    LogCapture log(1);
    const auto corners = view::Compute2DUnalignedBoundingBox(math::Mat4(), math::BBox({1, 1, 1}, {1, 1, 1}), 0.3);
    for (const Vec3& c : corners)
        EXPECT_TRUE(Near(c, {0, 0, 0}, 0.0));
    int reports = 0;
    for (const std::string& line : log.texts())
        reports += line.find("All segments zero length in Compute2DUnalignedBoundingBox") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

} // namespace
