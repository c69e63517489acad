// The handles of a selected surface dragged with the real mouse on shown plan
// and side views of the venue adapter, with the application's engine and SPL
// maps: corners and edges, symmetric or one-sided with Ctrl, the back height
// in the side view, and turns that Ctrl holds to steps of 22.5 degrees. Each
// drag is one step that undo and redo replay. Pixels come from the views' own
// projection; one pair of windows serves every case.
#include "src/math/tests/Angles.h"
#include "src/views/Adapters/tests/AdornerHandles.h"
#include "src/views/Adapters/tests/VenueEngineFixture.h"
#include "testing/GlViewShown.h"
#include "testing/LogCapture.h"
#include "testing/UndoStack.h"

#include <QTest>
#include <QUndoStack>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;

namespace {


const Corners kStandard = {{{0, 5, 0}, {15, 5, 0}, {15, -5, 0}, {0, -5, 0}}};

// The mouse pressed at from, moved through the path and released at its end.
// Between the last move and the release the preview is checked.
void dragWithMouse(view::VenueView3D& v, QPoint from, const std::vector<QPoint>& path,
                   Qt::KeyboardModifiers modifiers, const std::function<void()>& beforeRelease)
{
    QWindow* w = v.windowHandle();
    QTest::mousePress(w, Qt::LeftButton, modifiers, from);
    for (const QPoint& at : path)
        QTest::mouseEvent(QTest::MouseMove, w, Qt::NoButton, modifiers, at);
    beforeRelease();
    QTest::mouseRelease(w, Qt::LeftButton, modifiers, path.empty() ? from : path.back());
}

} // namespace

TEST(VenueHandles, CornerEdgeHeightAndRotateDragsWithTheRealMouse)
{
    EngineVenueFixture f;
    for (view::VenueView3D* v : {f.plan, f.side})
        v->setWindowFlag(Qt::Window); // its own window, still owned by the tab
    f.adapter->setPlanViewZoomLevel(60, false);
    f.plan->show();
    f.side->show();
    ASSERT_TRUE(shownWithContext(*f.plan));
    ASSERT_TRUE(shownWithContext(*f.side));
    const double ppm = f.plan->viewport().pixelsPerMeter();
    ASSERT_DOUBLE_EQ(f.side->viewport().pixelsPerMeter(), ppm);
    ASSERT_GT(ppm, 15.0); // a few pixels are a fraction of a metre
    const std::shared_ptr<QuadNode> other = f.surface("Other", kStandard, {-60, 0, 0});
    const view::EntityPtr otherEntity = f.adapter->SurfaceEntity(other);

    // A shape drag: the handle travels along direction (world) by about the
    // mouse's travel, and each corner by its share of the handle's travel.
    struct Case
    {
        std::string name;
        double rotation;
        bool inSide;
        int handle;
        Qt::KeyboardModifiers modifiers;
        std::vector<QPoint> path; // offsets from the handle's pixel
        math::Vec3 direction;
        std::array<double, 4> share;
        bool otherSelected;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    const std::vector<Case> cases = {
        {"corner P1 widens the front edge both ways", 0, false, 2, none, {{0, -15}, {3, -30}, {2, -40}}, {0, 1, 0},
         {1, 0, 0, -1}, true},
        {"corner P1 with Ctrl moves alone", 0, false, 2, ctrl, {{0, -20}, {0, -35}}, {0, 1, 0}, {1, 0, 0, 0}, false},
        {"corner P3 narrows the back edge both ways", 0, false, 4, none, {{0, -30}}, {0, 1, 0}, {0, -1, 1, 0},
         false},
        {"a corner of a surface turned by 90 degrees moves along world x", kPi / 2, false, 2, none,
         {{-20, 0}, {-30, 5}}, {-1, 0, 0}, {1, 0, 0, -1}, false},
        {"the back edge moves alone", 0, false, 7, none, {{20, 0}, {40, 4}}, {1, 0, 0}, {0, 1, 1, 0}, false},
        {"the front edge with Ctrl moves the back edge the other way", 0, false, 9, ctrl, {{-15, 0}, {-25, 0}},
         {1, 0, 0}, {1, -1, -1, 1}, true},
        {"a side edge with Ctrl widens both sides", 0, false, 6, ctrl, {{0, -24}}, {0, 1, 0}, {1, 1, -1, -1}, false},
        {"corner P2 in the side view raises the back", 0, true, 3, none, {{0, -20}, {4, -30}}, {0, 0, 1},
         {0, 1, 1, 0}, false},
        {"a press and release without movement", 0, false, 2, none, {}, {0, 1, 0}, {0, 0, 0, 0}, true},
    };

    // A new surface "S", selected (with Other, when asked), on an empty stack.
    auto placed = [&](double rotation, bool otherSelected) {
        // Unturned from x = -7 to 8, turned from y = -7 to 8: inside both views.
        const math::Vec3 at = rotation == 0 ? math::Vec3{-7, 0, 0} : math::Vec3{0, -7, 0};
        auto node = f.surface("S", kStandard, at, rotation);
        auto entity = f.adapter->SurfaceEntity(node);
        f.adapter->SetSelection(true, {}, true, false);
        if (otherSelected)
            f.adapter->SetSelection(true, {entity, otherEntity}, true, false);
        else
            f.adapter->SetSelection(true, {entity}, true, false);
        stack().clear();
        return std::make_pair(node, entity);
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto placedSurface = placed(c.rotation, c.otherSelected);
        const std::shared_ptr<QuadNode> node = placedSurface.first;
        const std::shared_ptr<view::QuadEntity> entity = placedSurface.second;
        view::VenueView3D& v = c.inSide ? *f.side : *f.plan;
        ASSERT_TRUE(handlesDrawn(v, entity));
        const Corners start = worldCorners(*node);
        const QPoint from = handlePixel(v, entity, c.handle);
        ASSERT_TRUE(QRect(0, 0, v.width(), v.height()).contains(from));
        std::vector<QPoint> path;
        for (const QPoint& p : c.path)
            path.push_back(from + p);

        LogCapture log(LogLevel::Warning);
        dragWithMouse(v, from, path, c.modifiers, [&] {
            EXPECT_EQ(stack().count(), 0);
            EXPECT_TRUE(sameCorners(worldCorners(*node), start)) << "the model waits for the release";
            // A dragged corner shows its coordinates until the release.
            EXPECT_EQ(adornerIn(v, entity)->activeHandle(), c.handle <= 5 ? c.handle - 1 : -1);
            if (!path.empty()) {
                EXPECT_FALSE(sameCorners(worldCorners(*entity), start)) << "the entity follows the mouse";
            }
        });
        EXPECT_EQ(f.adapter->Selection().Selected(), std::vector<Id>{entity->uniqueId()});
        EXPECT_EQ(adornerIn(v, entity)->activeHandle(), -1);

        if (path.empty()) {
            EXPECT_EQ(stack().count(), 0);
            EXPECT_TRUE(sameCorners(worldCorners(*node), start));
            EXPECT_TRUE(sameCorners(worldCorners(*entity), start));
        } else {
            ASSERT_EQ(stack().count(), 1);
            EXPECT_EQ(stack().text(0), QStringLiteral("Move points S"));
            const Corners after = worldCorners(*node);
            EXPECT_TRUE(sameCorners(worldCorners(*entity), after));
            // Where the handle went: a corner, or the middle of its edge.
            auto handlePoint = [&](const Corners& w) {
                const std::size_t i = std::size_t(c.handle <= 5 ? c.handle - 2 : c.handle - 6);
                return c.handle <= 5 ? w[i] : (w[i] + w[(i + 1) % 4]) * 0.5;
            };
            const double travel = (handlePoint(after) - handlePoint(start)).dot(c.direction);
            const QPoint moved = path.back() - from;
            const math::Vec3 mouse = c.inSide ? math::Vec3(moved.x(), 0, -moved.y()) / ppm
                                              : math::Vec3(moved.x(), -moved.y(), 0) / ppm;
            EXPECT_NEAR(travel, mouse.dot(c.direction), 1.01 / ppm);
            Corners expected;
            for (std::size_t i = 0; i < 4; ++i)
                expected[i] = start[i] + c.direction * (c.share[i] * travel);
            EXPECT_TRUE(sameCorners(after, expected));

            stack().undo();
            EXPECT_TRUE(sameCorners(worldCorners(*node), start)) << "undone";
            EXPECT_TRUE(sameCorners(worldCorners(*entity), start)) << "undone";
            stack().redo();
            EXPECT_TRUE(sameCorners(worldCorners(*node), after)) << "redone";
            EXPECT_TRUE(sameCorners(worldCorners(*entity), after)) << "redone";
            EXPECT_EQ(stack().count(), 1);
        }
        const auto texts = log.texts();
        EXPECT_TRUE(texts.empty()) << texts.front();
        f.adapter->RemoveNode(node, false, true, true, ModelAdapter::Only);
    }

    // The rotate handle: the surface's depth points from its front-edge
    // midpoint towards the mouse, with Ctrl to the nearest 22.5 degrees.
    struct Turn
    {
        std::string name;
        Qt::KeyboardModifiers modifiers;
        std::vector<double> angles; // of the mouse around the pivot, degrees
        double expected;            // degrees; NaN: the mouse's own angle
    };
    const std::vector<Turn> turns = {
        {"Ctrl turns in steps of 22.5 degrees", ctrl, {30, 50}, 45},
        {"Ctrl backwards", ctrl, {-60, -100}, -90},
        {"without Ctrl the depth follows the mouse", none, {30, 50}, std::nan("")},
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.name);
        const auto placedSurface = placed(0, false);
        const std::shared_ptr<QuadNode> node = placedSurface.first;
        const std::shared_ptr<view::QuadEntity> entity = placedSurface.second;
        ASSERT_TRUE(handlesDrawn(*f.plan, entity));
        const Corners start = worldCorners(*node);
        const math::Vec3 pivotWorld = (start[0] + start[3]) * 0.5;
        const QPoint pivot = f.plan->viewport().WorldToScreen(pivotWorld);
        std::vector<QPoint> path;
        for (double a : t.angles)
            path.push_back(pivot + QPoint(int(std::lround(150 * std::cos(a * kDegree))),
                                          -int(std::lround(150 * std::sin(a * kDegree)))));
        const double expected = std::isnan(t.expected)
            ? std::atan2(pivot.y() - path.back().y(), path.back().x() - pivot.x())
            : t.expected * kDegree;

        LogCapture log(LogLevel::Warning);
        dragWithMouse(*f.plan, handlePixel(*f.plan, entity, 10), path, t.modifiers, [&] {
            EXPECT_EQ(stack().count(), 0);
            EXPECT_EQ(node->rotationZ(), 0.0) << "the model waits for the release";
            EXPECT_NEAR(entity->rotation(), expected, 1e-9);
        });
        ASSERT_EQ(stack().count(), 1);
        EXPECT_EQ(stack().text(0), QStringLiteral("Rotate S"));
        EXPECT_NEAR(node->rotationZ(), expected, 1e-9);
        if (std::isnan(t.expected)) {
            const double steps = expected / (22.5 * kDegree);
            EXPECT_GT(std::abs(steps - std::round(steps)), 0.05) << "not held to a step";
        }
        Corners after;
        for (std::size_t i = 0; i < 4; ++i) {
            const math::Vec3 r = start[i] - pivotWorld;
            after[i] = pivotWorld + math::Vec3(r.x * std::cos(expected) - r.y * std::sin(expected),
                                               r.x * std::sin(expected) + r.y * std::cos(expected), r.z);
        }
        EXPECT_TRUE(sameCorners(worldCorners(*node), after));
        EXPECT_TRUE(sameCorners(worldCorners(*entity), after));
        stack().undo();
        EXPECT_NEAR(node->rotationZ(), 0.0, 1e-12);
        EXPECT_TRUE(sameCorners(worldCorners(*node), start)) << "undone";
        EXPECT_TRUE(sameCorners(worldCorners(*entity), start)) << "undone";
        stack().redo();
        EXPECT_TRUE(sameCorners(worldCorners(*node), after)) << "redone";
        EXPECT_EQ(stack().count(), 1);
        const auto texts = log.texts();
        EXPECT_TRUE(texts.empty()) << texts.front();
        f.adapter->RemoveNode(node, false, true, true, ModelAdapter::Only);
    }

    // Locked in the middle of a drag: the surface stops following the mouse,
    // and the release records nothing, the lock being the only step.
    {
        const auto placedSurface = placed(0, false);
        const std::shared_ptr<QuadNode> node = placedSurface.first;
        const std::shared_ptr<view::QuadEntity> entity = placedSurface.second;
        ASSERT_TRUE(handlesDrawn(*f.plan, entity));
        const Corners start = worldCorners(*node);
        const QPoint from = handlePixel(*f.plan, entity, 2);
        QWindow* w = f.plan->windowHandle();
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(w, from + QPoint(0, -20));
        const Corners followed = worldCorners(*entity);
        EXPECT_FALSE(sameCorners(followed, start));
        f.list->onBoundPropertyChanged(ValueChanged, QString::number(node->id()) + ";Entity_Lock", true);
        ASSERT_TRUE(entity->isLocked());
        QTest::mouseMove(w, from + QPoint(0, -40));
        EXPECT_TRUE(sameCorners(worldCorners(*entity), followed)) << "a locked surface stays";
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, -40));
        ASSERT_EQ(stack().count(), 1);
        EXPECT_EQ(stack().text(0), QStringLiteral("Modify S lock"));
        EXPECT_TRUE(sameCorners(worldCorners(*node), start));
        EXPECT_TRUE(sameCorners(worldCorners(*entity), start));
        f.adapter->RemoveNode(node, false, true, true, ModelAdapter::Only);
    }
    f.adapter->RemoveNode(other, false, true, true, ModelAdapter::Only);

    // A project file can hold a surface whose transform cannot be inverted:
    // a handle drag on it is refused at the press, told once, and the
    // project stays as stored.
    stack().clear();
    ASSERT_TRUE(
        ProjectDefinition::instance().load(QStringLiteral(QUANVEL_TEST_DATA_DIR "/singular_surface.at")));
    const Node::Ptr& root = ProjectDefinition::instance().venue().root();
    ASSERT_EQ(root->children().size(), 1u);
    auto flattened = std::dynamic_pointer_cast<QuadNode>(root->children().front());
    ASSERT_TRUE(flattened);
    f.adapter->Show(flattened);
    auto flat = f.adapter->SurfaceEntity(flattened);
    f.adapter->SetSelection(true, {}, true, false);
    f.adapter->SetSelection(true, {flat}, true, false);
    PropertyMap stored;
    flattened->getProperties(stored);
    const math::Mat4 drawn = flat->transform();
    for (view::VenueView3D* v : {f.plan, f.side}) {
        SCOPED_TRACE(v == f.plan ? "plan" : "side");
        ASSERT_TRUE(handlesDrawn(*v, flat));
        const QPoint from = handlePixel(*v, flat, 2);
        LogCapture log(LogLevel::Warning);
        dragWithMouse(*v, from, {from + QPoint(0, -20), from + QPoint(0, -30)}, Qt::NoModifier, [] {});
        expectRefusedOnce(log, *flattened, stored, *flat, drawn);
    }
    EXPECT_FALSE(ProjectDefinition::instance().isModified());
}
