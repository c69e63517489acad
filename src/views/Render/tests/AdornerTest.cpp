// What the adorners draw and store: pixel-sized handles and lines, their
// dependence on zoom, pan and the adorned entity, side- and plan-view
// differences, highlights, the tooltip, and the beam adorner's beams.
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Render/BeamSpeakerAdornerEntity.h"
#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/ListenerPlaneAdorner.h"
#include "src/views/Render/QuadAdornerEntity.h"
#include "src/views/Render/SpeakerAdornerTheme.h"
#include "src/views/Render/SpeakerLinesAdornerEntity.h"
#include "src/views/Render/tests/SceneFixtures.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace quanvel;
using namespace quanvel::view::testing;
using math::Vec3;
using view::EntityPtr;
using view::Viewport;
using test::LogCapture;

namespace {

constexpr double kLift = view::AdornerEntity::kDefaultLift;

const opengl::GeometryGL& piece(const view::Entity& entity, std::size_t index)
{
    return dynamic_cast<const opengl::GeometryGL&>(*entity.geometries().at(index));
}

int totalVertices(const view::Entity& entity)
{
    int n = 0;
    for (const auto& g : entity.geometries())
        if (auto gl = std::dynamic_pointer_cast<opengl::GeometryGL>(g))
            n += gl->vertexCount();
    return n;
}

// Vertices of the entity drawn in exactly this colour.
int verticesInColour(const view::Entity& entity, const QColor& colour)
{
    int n = 0;
    for (const auto& g : entity.geometries()) {
        auto gl = std::dynamic_pointer_cast<opengl::GeometryGL>(g);
        if (!gl)
            continue;
        const auto& v = gl->vertices();
        for (std::size_t i = 0; i + 12 <= v.size(); i += 12)
            n += std::fabs(v[i + 6] - colour.redF()) < 1e-6 && std::fabs(v[i + 7] - colour.greenF()) < 1e-6
                 && std::fabs(v[i + 8] - colour.blueF()) < 1e-6;
    }
    return n;
}

std::set<int> parts(const std::vector<view::PickSphere>& handles)
{
    std::set<int> result;
    for (const auto& h : handles)
        result.insert(h.part);
    return result;
}

const view::PickSphere& handle(const std::vector<view::PickSphere>& handles, int part)
{
    for (const auto& h : handles)
        if (h.part == part)
            return h;
    throw std::runtime_error("no handle " + std::to_string(part));
}

TEST(ViewAdorner, NamesFollowTheAdornedEntity)
{
    Viewport viewport;
    makePlanView(viewport);
    const EntityPtr floor = makeFloor("Stalls");
    const EntityPtr array = makeArray("Left");
    const std::pair<EntityPtr, std::string> cases[] = {
        {std::make_shared<view::QuadAdornerEntity>(&viewport, floor, kLift, false), "QuadAdornerEntity<Stalls>"},
        {std::make_shared<view::QuadAdornerEntity>(&viewport, nullptr, kLift, false), "QuadAdornerEntity<nullptr>"},
        {std::make_shared<view::ListenerPlaneAdorner>(&viewport, floor, kLift), "ListenerPlaneAdorner<Stalls>"},
        {std::make_shared<view::SpeakerAdornerEntity>(&viewport, array, kLift, false), "SpeakerAdornerEntity<Left>"},
        {std::make_shared<view::BeamSpeakerAdornerEntity>(&viewport, array, kLift, true), "SpeakerAdornerEntity<Left>"},
        {std::make_shared<view::SpeakerLinesAdornerEntity>(&viewport, nullptr, kLift, false),
         "SpeakerLinesAdornerEntity<nullptr>"},
    };
    for (const auto& [adorner, name] : cases) {
        EXPECT_EQ(adorner->name(), name);
        // Nothing to adorn, or the wrong kind: not rebuilt, stays dirty.
        if (name.find("nullptr") != std::string::npos) {
            EXPECT_FALSE(adorner->RebuildGeometry());
        }
    }
    view::QuadAdornerEntity onArray(&viewport, array, kLift, false);
    EXPECT_FALSE(onArray.RebuildGeometry());
    view::SpeakerAdornerEntity onFloor(&viewport, floor, kLift, false);
    EXPECT_FALSE(onFloor.RebuildGeometry());
}

TEST(ViewAdorner, DirtyWithZoomPanAndTheAdornedEntity)
{
    Viewport viewport;
    makePlanView(viewport);
    auto floor = makeFloor();
    auto adorner = std::make_shared<view::QuadAdornerEntity>(&viewport, floor, kLift, false);
    EXPECT_DOUBLE_EQ(adorner->pixelsPerMeter(), 50.0);
    adorner->setDirty(false);
    ASSERT_FALSE(adorner->isDirty());

    viewport.setPixelsPerMeter(0.05);
    EXPECT_TRUE(adorner->isDirty());
    EXPECT_DOUBLE_EQ(adorner->pixelsPerMeter(), 0.1);
    adorner->setDirty(false);

    viewport.Pan({1, 0, 0});
    EXPECT_TRUE(adorner->isDirty());
    EXPECT_DOUBLE_EQ(adorner->visibleBox().min.x, viewport.visibleBox().min.x);
    adorner->setDirty(false);

    // The adorner is rebuilt with the surface: it follows the moved corner.
    floor->setP3({6, 3, 0});
    EXPECT_TRUE(adorner->isDirty());
    floor->setDirty(false);
    EXPECT_FALSE(adorner->isDirty());
    EXPECT_TRUE(Near(adorner->corners()[2], Vec3{6, 3, 0} - viewport.camera().Forward() * kLift, 1e-9));
}

TEST(ViewAdorner, SurfaceHandlesAreSizedInPixels)
{
    Viewport viewport;
    makePlanView(viewport);
    auto floor = makeFloor();
    floor->setRotation(0.3);
    floor->setDirty(false);
    auto adorner = std::make_shared<view::QuadAdornerEntity>(&viewport, floor, kLift, false);
    adorner->setDirty(false);
    ASSERT_EQ(adorner->geometries().size(), 2u);
    EXPECT_EQ(parts(adorner->handles()), (std::set<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(adorner->handles().front().part, 2);
    // At 50 pixels per metre: corners 5 px (pick sphere 0.2 m), edges 3 px (0.12 m).
    EXPECT_DOUBLE_EQ(handle(adorner->handles(), 2).radius, 0.2);
    EXPECT_DOUBLE_EQ(handle(adorner->handles(), 6).radius, 0.12);
    EXPECT_DOUBLE_EQ(handle(adorner->handles(), 9).radius, 0.2);
    EXPECT_DOUBLE_EQ(handle(adorner->handles(), 10).radius, 0.12);
    // The rotate handle sits 9 px (0.18 m) beyond the back edge's middle, in
    // the direction of the rotation.
    const Vec3 backMiddle = (handle(adorner->handles(), 3).centre + handle(adorner->handles(), 4).centre) * 0.5;
    EXPECT_TRUE(Near(handle(adorner->handles(), 10).centre - backMiddle, Vec3{0.18 * std::cos(0.3), 0.18 * std::sin(0.3), 0}));
    // Handles lie just in front of the lifted outline.
    EXPECT_GT(handle(adorner->handles(), 2).centre.z, adorner->corners()[0].z);

    viewport.setPixelsPerMeter(0.05); // below the smallest zoom an adorner uses
    adorner->setDirty(false);
    EXPECT_DOUBLE_EQ(handle(adorner->handles(), 2).radius, 100.0);

    Viewport side;
    makeSideView(side);
    auto sideAdorner = std::make_shared<view::QuadAdornerEntity>(&side, floor, kLift, true);
    sideAdorner->setDirty(false);
    EXPECT_EQ(parts(sideAdorner->handles()), (std::set<int>{2, 3, 4, 5}));

    floor->setLocked(true);
    floor->setDirty(false);
    EXPECT_EQ(adorner->geometries().size(), 1u);
    EXPECT_TRUE(adorner->handles().empty());
}

// The views cull faces turned away from the camera and the handle discs are
// made one-sided: every one of their triangles must face the camera, whatever
// it looks along, or the handles vanish. A frame's rebuild budget counts the
// vertices the rebuild says it makes before it makes them.
TEST(ViewAdorner, HandleDiscsFaceTheCameraAndTheRebuildWorkIsWhatIsBuilt)
{
    struct Case
    {
        const char* name;
        Vec3 eye;
        Vec3 up;
        bool sideView;
        bool locked;
        const char* edited;
    };
    const Case cases[] = {
        {"plan", {0, 0, 100}, {0, 1, 0}, false, false, "Entity_Name"},
        {"side", {0, -100, 0}, {0, 0, 1}, true, false, "Entity_Name"},
        {"oblique plan", {60, -40, 80}, {0, 0, 1}, false, false, "Entity_Name"},
        {"from below", {0, 0, -100}, {0, 1, 0}, false, false, "Entity_Name"},
        {"locked", {0, 0, 100}, {0, 1, 0}, false, true, "Entity_Name"},
        {"front width edited", {0, 0, 100}, {0, 1, 0}, false, false, "Quad_FrontWidth"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Viewport viewport;
        viewport.camera().LookAt(c.eye, {0, 0, 0}, c.up);
        viewport.SetWindowSize(400, 300);
        viewport.UpdateProjection();
        auto floor = makeFloor();
        floor->setRotation(0.4);
        floor->setLocked(c.locked);
        floor->setDirty(false);
        auto adorner = std::make_shared<view::QuadAdornerEntity>(&viewport, floor, kLift, c.sideView);
        adorner->setMode(boundPropertyIdFromName(c.edited));
        const std::size_t work = adorner->RebuildWork();
        adorner->setDirty(false);
        ASSERT_FALSE(adorner->isDirty());
        EXPECT_EQ(work, std::size_t(totalVertices(*adorner)));
        // Only the discs are one-sided: rings are two-sided.
        if (c.locked || std::string(c.edited) != "Entity_Name")
            continue;
        const Vec3 towardsCamera = -viewport.camera().Forward();
        const auto& v = piece(*adorner, 1).vertices();
        ASSERT_GT(v.size(), 0u);
        for (std::size_t i = 0; i + 36 <= v.size(); i += 36) {
            const auto at = [&](std::size_t k) { return Vec3{v[i + 12 * k], v[i + 12 * k + 1], v[i + 12 * k + 2]}; };
            EXPECT_GT((at(1) - at(0)).cross(at(2) - at(0)).dot(towardsCamera), 0.0) << "triangle " << i / 36;
        }
    }

    // A hidden surface's adorner is never put off: its rebuild is what shows
    // it again.
    Viewport viewport;
    makePlanView(viewport);
    auto floor = makeFloor();
    auto adorner = std::make_shared<view::QuadAdornerEntity>(&viewport, floor, kLift, false);
    floor->setVisible(false);
    floor->setDirty(false);
    EXPECT_FALSE(adorner->isVisible());
    viewport.setPixelsPerMeter(20);
    EXPECT_TRUE(adorner->isDirty());
    EXPECT_EQ(adorner->RebuildWork(), 0u);
}

TEST(ViewAdorner, EditedSurfacePropertyRingsItsHandles)
{
    Viewport viewport;
    makePlanView(viewport);
    auto adorner = std::make_shared<view::QuadAdornerEntity>(&viewport, makeFloor(), kLift, false);
    adorner->setDirty(false);
    const int plain = piece(*adorner, 1).vertexCount();
    constexpr int kRingVertices = 16 * 12; // 16 two-sided quads
    const std::pair<const char*, int> cases[] = {
        {"Entity_Name", 0}, {"Quad_P0Y", 1}, {"Quad_P3Z", 1}, {"Quad_Rotation", 1},
        {"Quad_FrontWidth", 2}, {"Quad_BackDepth", 3}, {"Quad_BackHeight", 3},
    };
    for (const auto& [name, rings] : cases) {
        SCOPED_TRACE(name);
        adorner->setMode(boundPropertyIdFromName(name));
        EXPECT_EQ(adorner->Mode(), boundPropertyIdFromName(name));
        EXPECT_TRUE(adorner->isDirty());
        adorner->setDirty(false);
        EXPECT_EQ(piece(*adorner, 1).vertexCount(), plain + rings * kRingVertices);
    }
}

TEST(ViewAdorner, CornerTooltipShowsCoordinatesInsideTheView)
{
    Viewport viewport;
    makePlanView(viewport, 1, 1);
    auto floor = makeFloor();
    floor->setP3({3.048, 3, 0});
    floor->setDirty(false);
    auto adorner = std::make_shared<view::QuadAdornerEntity>(&viewport, floor, kLift, false);
    adorner->setActiveHandle(true, false, 3);
    adorner->setDirty(false);
    ASSERT_EQ(adorner->geometries().back(), adorner->tooltip());
    EXPECT_EQ(adorner->tooltip()->text(), QStringLiteral("X: 10.00\nY: 9.84\nZ: 0.00"));

    // Handle 0 is the front edge's middle; a point near the bottom-right
    // corner pushes the box back to end 5 px inside the view.
    floor->setP1({4.9, -1.9, 0});
    floor->setP4({4.9, -1.9, 0});
    adorner->setActiveHandle(true, true, 0);
    floor->setDirty(false);
    EXPECT_EQ(adorner->tooltip()->text(), QStringLiteral("X: 4.90\nY: -1.90\nZ: 0.00"));
    const QSize size = adorner->tooltip()->TextSize();
    EXPECT_EQ(adorner->tooltip()->x() + size.width() - 1, 400 - 5 - 1);
    EXPECT_EQ(adorner->tooltip()->y() + size.height() - 1, 300 - 5 - 1);

    // A handle outside 0-4 keeps the current one; inactive hides the tooltip.
    adorner->setActiveHandle(true, true, 7);
    EXPECT_EQ(adorner->activeHandle(), 0);
    adorner->setActiveHandle(false, true, 2);
    EXPECT_EQ(adorner->activeHandle(), -1);
    adorner->setDirty(false);
    EXPECT_NE(adorner->geometries().back(), adorner->tooltip());
}

TEST(ViewAdorner, ListenerLineOnlyWhereTheSurfaceIsSeenEdgeOn)
{
    auto floor = makeFloor();
    floor->setListenerHeight(1.2);
    floor->setDirty(false);

    Viewport plan;
    makePlanView(plan);
    auto fromAbove = std::make_shared<view::ListenerPlaneAdorner>(&plan, floor, kLift);
    fromAbove->setDirty(false);
    EXPECT_TRUE(fromAbove->geometries().empty());
    EXPECT_TRUE(fromAbove->BoundingBox().isEmpty());

    Viewport side;
    makeSideView(side, 2, 0);
    auto edgeOn = std::make_shared<view::ListenerPlaneAdorner>(&side, floor, kLift);
    edgeOn->setDirty(false);
    ASSERT_EQ(edgeOn->geometries().size(), 1u);
    EXPECT_GT(piece(*edgeOn, 0).vertexCount(), 0);
    // From the leftmost corner (p1, the first of two) to the rightmost (p3, the last).
    EXPECT_TRUE(Near(edgeOn->lineStart(), {0, 0, 1.2}));
    EXPECT_TRUE(Near(edgeOn->lineEnd(), {4, 3, 1.2}));
    EXPECT_FALSE(edgeOn->BoundingBox().isEmpty());

    floor->setListenerHeightEnabled(false);
    floor->setDirty(false);
    EXPECT_TRUE(edgeOn->geometries().empty());
    EXPECT_TRUE(Near(edgeOn->lineStart(), {0, 0, 0}, 0));
}

TEST(ViewAdorner, ThrowLinesInPlanViewsOnly)
{
    auto array = makeArray();
    Viewport plan;
    makePlanView(plan, 5, 0);
    Viewport side;
    makeSideView(side);
    auto selected = std::make_shared<view::SpeakerAdornerEntity>(&plan, array, kLift, false);
    auto selectedSide = std::make_shared<view::SpeakerAdornerEntity>(&side, array, kLift, true);
    auto lines = std::make_shared<view::SpeakerLinesAdornerEntity>(&plan, array, kLift, false);
    auto linesSide = std::make_shared<view::SpeakerLinesAdornerEntity>(&side, array, kLift, true);
    for (const auto& a : {EntityPtr(selected), EntityPtr(selectedSide), EntityPtr(lines), EntityPtr(linesSide)})
        a->setDirty(false);
    EXPECT_GT(totalVertices(*selected), totalVertices(*selectedSide));
    EXPECT_GT(totalVertices(*selectedSide), 0); // the rectangle
    EXPECT_GT(totalVertices(*lines), 0);
    EXPECT_EQ(totalVertices(*linesSide), 0);

    // Looking far away from the array: every throw line lies outside the view.
    plan.Pan({500, 0, 0});
    lines->setDirty(false);
    EXPECT_EQ(totalVertices(*lines), 0);

    ProjectSettings& settings = ProjectDefinition::instance().settings();
    const bool before = settings.getThrowLines();
    settings.setThrowLines(false);
    lines->markDirty();
    selected->markDirty();
    lines->setDirty(false);
    selected->setDirty(false);
    EXPECT_FALSE(lines->isVisible());
    EXPECT_TRUE(selected->isVisible());
    settings.setThrowLines(true);
    lines->markDirty();
    lines->setDirty(false);
    EXPECT_TRUE(lines->isVisible());
    settings.setThrowLines(before);
}

// Two beams, beam 1 being edited: it is drawn in the adorner's colour with
// handles 13 and 14, beam 0 in the inactive colour without handles.
TEST(ViewAdorner, BeamAdornerDrawsTheActiveBeamInFrontWithHandles)
{
    Viewport side;
    makeSideView(side);
    auto array = makeArray();
    array->setNumBeams(2);
    array->setActiveBeam(1);
    array->setDirty(false);
    auto adorner = std::make_shared<view::BeamSpeakerAdornerEntity>(&side, array, kLift, true);
    const QColor active(200, 10, 10), inactive(10, 200, 10), area(10, 10, 200);
    adorner->setColor(active);
    adorner->setInactiveBeamColor(inactive);
    adorner->setLineColor(area);
    adorner->setDirty(false);

    EXPECT_EQ(parts(adorner->handles()), (std::set<int>{13, 14}));
    // 6 px handles: disc radius 0.12 m, picked within 0.144 m.
    EXPECT_DOUBLE_EQ(handle(adorner->handles(), 13).radius, 0.144);
    EXPECT_GT(verticesInColour(*adorner, inactive), 0);
    EXPECT_GT(verticesInColour(*adorner, active), 0);
    // Throw points of both beams, unclipped; the edited beam lies in front.
    EXPECT_TRUE(Near(adorner->topHandlePoint(1) - adorner->topHandlePoint(0), side.camera().Forward() * -100.0, 1e-9));
    EXPECT_NEAR(adorner->topHandlePoint(0).x, 1.0, 1e-9);
    EXPECT_NEAR(adorner->bottomHandlePoint(0).z, -1.0, 1e-9);
    EXPECT_TRUE(Near(adorner->topHandlePoint(2), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(adorner->bottomHandlePoint(-1), {0, 0, 0}, 0));
    // The aim (steering 0) meets the listening line halfway down.
    EXPECT_NEAR(adorner->aimPoint(1).x, 1.0, 1e-9);
    EXPECT_NEAR(adorner->aimPoint(1).z, -0.5, 1e-9);

    // Focusing the active beam's top/rear angle rings its handle; a gain rings nothing.
    const int plain = totalVertices(*adorner);
    adorner->setHighlightedProperty(boundPropertyIdFromName("Beam_TopRearAngle2"));
    adorner->setDirty(false);
    EXPECT_EQ(totalVertices(*adorner), plain + 16 * 12);
    adorner->setHighlightedProperty(boundPropertyIdFromName("Beam_MainGain1"));
    adorner->setDirty(false);
    EXPECT_EQ(totalVertices(*adorner), plain);

    // No top/rear throw: no handle, no point and no aim line.
    array->beam(1).setTopRearDistance(0);
    array->markDirty();
    array->setDirty(false);
    EXPECT_EQ(parts(adorner->handles()), (std::set<int>{14}));
    EXPECT_TRUE(Near(adorner->topHandlePoint(1), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(adorner->aimPoint(1), {0, 0, 0}, 0));

    // The bottom area of a "Raked Floor" beam, only while it is edited.
    array->beam(1).setAlgorithm(view::Beam::RakedFloor);
    array->beam(1).setBottomBoundingArea({1, -1, 0}, {4, -1.5, 0}, {6, -1.5, 0}, {6, -1.5, 0}, {1, -1.2, 0});
    array->markDirty();
    array->setDirty(false);
    ASSERT_EQ(adorner->geometries().size(), 3u);
    EXPECT_EQ(piece(*adorner, 2).mode(), opengl::GeometryGL::ModeLines);
    EXPECT_EQ(piece(*adorner, 2).vertexCount(), 4 * 6); // the repeated point adds no edge
    EXPECT_EQ(verticesInColour(*adorner, area), 4 * 6);
    array->setActiveBeam(0);
    array->setDirty(false);
    EXPECT_EQ(adorner->geometries().size(), 2u);
    EXPECT_EQ(parts(adorner->handles()), (std::set<int>{11, 12}));

    // In a plan view it is the plain array adorner.
    Viewport plan;
    makePlanView(plan);
    auto inPlan = std::make_shared<view::BeamSpeakerAdornerEntity>(&plan, array, kLift, false);
    auto plain2 = std::make_shared<view::SpeakerAdornerEntity>(&plan, array, kLift, false);
    inPlan->setDirty(false);
    plain2->setDirty(false);
    EXPECT_TRUE(inPlan->handles().empty());
    ASSERT_EQ(inPlan->geometries().size(), 1u);
    EXPECT_EQ(piece(*inPlan, 0).vertices(), piece(*plain2, 0).vertices());
}

// A package may give an array more beams than the views have records for.
// Drawing beam 2 would throw from inside a paint: the adorner draws beams 0
// and 1 and says so once.
TEST(ViewAdorner, MoreThanTwoBeamsDrawTheFirstTwoAndLogOnce)
{
    LogCapture log(LogLevel::Debug);
    Viewport side;
    makeSideView(side);
    auto array = makeArray("Three beams");
    array->setNumBeams(3);
    array->setActiveBeam(1);
    array->setDirty(false);
    auto adorner = std::make_shared<view::BeamSpeakerAdornerEntity>(&side, array, kLift, true);
    for (int paint = 0; paint < 3; ++paint) {
        array->markDirty();
        EXPECT_NO_THROW(array->setDirty(false));
        EXPECT_FALSE(adorner->isDirty());
        std::shared_ptr<view::HitPoint> hit;
        const QPoint pixel = side.WorldToScreen({0.6, 0, 0});
        EXPECT_NO_THROW(hit = adorner->HitTest(side.ScreenToRay(pixel.x(), pixel.y()), adorner, 50));
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->part, view::BeamSpeakerAdornerEntity::BeamLines0);
    }
    EXPECT_EQ(parts(adorner->handles()), (std::set<int>{13, 14}));
    int reports = 0, thrown = 0;
    for (const std::string& line : log.texts()) {
        reports += line.find("Three beams") != std::string::npos;
        thrown += line.find("Invalid beam index") != std::string::npos;
    }
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(thrown, 0);
    // The record lookup keeps its error for a bad index.
    EXPECT_THROW(array->beam(2), std::out_of_range);
}

struct ThemeCase
{
    bool day;
    QColor outline, lines, inactive, unselectedThrows;
};

TEST(ViewAdorner, ThemeColours)
{
    Viewport viewport;
    makeSideView(viewport);
    auto array = makeArray();
    auto beams = std::make_shared<view::BeamSpeakerAdornerEntity>(&viewport, array, kLift, true);
    auto selected = std::make_shared<view::SpeakerAdornerEntity>(&viewport, array, kLift, true);
    auto unselected = std::make_shared<view::SpeakerLinesAdornerEntity>(&viewport, array, kLift, true);
    const ThemeCase cases[] = {
        {true, QColor("#000000"), QColor("#b5b5b5"), QColor("#aaaaaa"), QColor("#777777")},
        {false, QColor("#FFFFFF"), QColor("#777777"), QColor("#777777"), QColor("#777777")},
    };
    for (const ThemeCase& c : cases) {
        SCOPED_TRACE(c.day ? "day" : "night");
        beams->setDirty(false);
        for (const EntityPtr& e : {EntityPtr(beams), EntityPtr(selected), EntityPtr(unselected), EntityPtr(array)})
            view::ApplySpeakerAdornerTheme(e, c.day);
        EXPECT_EQ(beams->color(), c.outline);
        EXPECT_EQ(beams->lineColor(), c.lines);
        EXPECT_EQ(beams->inactiveBeamColor(), c.inactive);
        EXPECT_TRUE(beams->isDirty()); // its geometry carries the colours
        EXPECT_EQ(selected->color(), c.outline);
        EXPECT_EQ(unselected->color(), c.unselectedThrows);
    }
    EXPECT_FALSE(array->selectedColor().isValid()); // not an adorner: untouched
}

} // namespace
