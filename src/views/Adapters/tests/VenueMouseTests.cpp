// The venue adapter under the mouse and the arrow keys: the selection dragged
// or nudged moves the surfaces, their entities and their SPL maps as one step
// that undo and redo replay.
#include "acoustics/beams/LoudspeakerCluster.h"
#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/views/Adapters/tests/VenueEngineFixture.h"
#include "src/views/Render/MouseAction.h"

#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;
using Code = view::MouseAction::Code;

namespace {

// Every step counted in these tests is read from the shared undo stack of the undo manager; the
// tests clear it after setup, so a recorded step lands at index 0.
QUndoStack& undoStack()
{
    return *UndoManager::Instance().Stack();
}

// Reads column 3 of the node's local transform, the translation part of an affine matrix. Only the
// node's own matrix is read, so a parent's transform is not included.
math::Vec3 positionOf(const std::shared_ptr<QuadNode>& node)
{
    const math::Mat4& m = node->localTransform();
    return {m(0, 3), m(1, 3), m(2, 3)};
}

// Builds a mouse action as a view's handler would hand it to the adapter. Every action carries the
// same pointer position, so press, moves and release differ only in code, delta and entity. The
// delta defaults to zero and the entity to none.
view::MouseAction makeAction(int code, view::VenueView3D& v, QPoint delta = {}, view::EntityPtr entity = {})
{
    view::MouseAction a;
    a.code = code;
    a.viewId = v.uniqueId();
    a.position = {400, 250};
    a.delta = delta;
    a.entity = std::move(entity);
    return a;
}

} // namespace

TEST(VenueMouse, DragsAndNudgesMoveSurfacesEntitiesAndMapsAsOneStep)
{
    EngineVenueFixture f;
    // Each surface is 10 m deep and 10 m wide with its front edge at its own origin. Placed at x =
    // -30, -10 and 10, they stand 10 m apart.
    const std::array<math::Vec3, 4> corners = {{{0, 5, 0}, {10, 5, 0}, {10, -5, 0}, {0, -5, 0}}};
    const std::vector<std::shared_ptr<QuadNode>> nodes = {
        f.surface("A", corners, {-30, 0, 0}), f.surface("B", corners, {-10, 0, 0}), f.surface("C", corners, {10, 0, 0})};
    std::vector<view::EntityPtr> entities;
    std::vector<math::Vec3> start;
    for (const auto& n : nodes) {
        entities.push_back(f.adapter->SurfaceEntity(n));
        start.push_back(positionOf(n));
        // A map must cover its surface before any move, so a failure below belongs to the move and
        // not to the setup.
        ASSERT_TRUE(f.mapCoversSurface(n));
    }
    // Cleared so the steps that created the surfaces are not counted.
    undoStack().clear();
    // Converts the pixel deltas of the actions into metres.
    const double ppm = f.plan->viewport().pixelsPerMeter();
    // Checks node, entity centre and map of every surface against its start plus one shared shift.
    auto expectAt = [&](const math::Vec3& shift, const char* when) {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            EXPECT_LT((positionOf(nodes[i]) - (start[i] + shift)).length(), 1e-9) << when << " node " << i;
            EXPECT_LT((f.adapter->EntityCenter(entities[i]) - (start[i] + shift)).length(), 1e-9)
                << when << " entity " << i;
            EXPECT_TRUE(f.mapCoversSurface(nodes[i])) << when << " map " << i;
        }
    };

    // Three selected, dragged by one of them in the plan view.
    f.adapter->SetSelection(true, entities, true, false);
    QSignalSpy changed(f.adapter.get(), &ModelAdapter::entitiesChanged);
    f.adapter->HandleMouseAction(makeAction(Code::EntityPress, *f.plan, {}, entities[1]));
    // The two moves add up to (40, -20) pixels. Screen y grows downward, so the expected world
    // shift is (40/ppm, +20/ppm, 0).
    f.adapter->HandleMouseAction(makeAction(Code::EntityMove, *f.plan, {25, 0}, entities[1]));
    f.adapter->HandleMouseAction(makeAction(Code::EntityMove, *f.plan, {15, -20}, entities[1]));
    // During the drag only the preview changes: the nodes stay where they were and nothing is
    // recorded.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        EXPECT_LT((positionOf(nodes[i]) - start[i]).length(), 1e-12) << "the model waits for the release";
    EXPECT_EQ(undoStack().count(), 0);
    // The release records one macro named "Move selected", with one "Move points" child per
    // selected surface, in selection order.
    f.adapter->HandleMouseAction(makeAction(Code::EntityRelease, *f.plan, {}, entities[1]));
    ASSERT_EQ(undoStack().count(), 1);
    EXPECT_EQ(undoStack().text(0), QStringLiteral("Move selected"));
    ASSERT_EQ(undoStack().command(0)->childCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(undoStack().command(0)->child(i)->text(),
                  QStringLiteral("Move points %1").arg(QString::fromStdString(nodes[std::size_t(i)]->name())));
    // One change signal for the whole macro, not one per surface.
    EXPECT_EQ(changed.count(), 1);
    const math::Vec3 dragged{40 / ppm, 20 / ppm, 0};
    expectAt(dragged, "dragged");
    undoStack().undo();
    expectAt({}, "undone");
    undoStack().redo();
    expectAt(dragged, "redone");
    // Undo and redo only move the stack index, so the count stays at one.
    EXPECT_EQ(undoStack().count(), 1) << "undo and redo record nothing";

    // A metric nudge of one surface: one "Move points" step of 1 m.
    f.adapter->SetSelection(true, {entities[2]}, true, false);
    // The nudge goes by the active view. The check below expects a shift of exactly 1 m along y,
    // on top of the earlier drag.
    f.adapter->SetActiveView(f.plan->uniqueId());
    f.adapter->NudgeSelected(1, false);
    ASSERT_EQ(undoStack().count(), 2);
    EXPECT_EQ(undoStack().text(1), QStringLiteral("Move points C"));
    EXPECT_LT((positionOf(nodes[2]) - (start[2] + dragged + math::Vec3{0, 1, 0})).length(), 1e-9);
    EXPECT_TRUE(f.mapCoversSurface(nodes[2]));
    undoStack().undo();
    EXPECT_LT((positionOf(nodes[2]) - (start[2] + dragged)).length(), 1e-9);
    EXPECT_TRUE(f.mapCoversSurface(nodes[2]));
}

// A surface that a stored project left partly outside the venue box, dragged
// in: the preview is taken back although the venue rule would not let the
// surface move out again, so node and entity end the drag together, and the
// step undoes and redoes.
TEST(VenueMouse, APartlyOutsideSurfaceDraggedInMovesAsOne)
{
    EngineVenueFixture f;
    const std::array<math::Vec3, 4> corners = {{{0, 5, 0}, {15, 5, 0}, {15, -5, 0}, {0, -5, 0}}};
    // The front edge sits at x = 990 and the back edge at x = 1005, so the back corners lie
    // outside the venue box.
    const auto node = f.surface("Edge", corners, {990, 0, 0});
    const view::EntityPtr entity = f.adapter->SurfaceEntity(node);
    undoStack().clear();
    const double ppm = f.plan->viewport().pixelsPerMeter();

    f.adapter->SetSelection(true, {entity}, true, false);
    f.adapter->HandleMouseAction(makeAction(Code::EntityPress, *f.plan, {}, entity));
    f.adapter->HandleMouseAction(makeAction(Code::EntityMove, *f.plan, {-20, 0}, entity));
    f.adapter->HandleMouseAction(makeAction(Code::EntityRelease, *f.plan, {}, entity));
    ASSERT_EQ(undoStack().count(), 1);
    // A 20-pixel drag to the left moves the surface 20/ppm metres towards the venue.
    const math::Vec3 moved{990 - 20 / ppm, 0, 0};
    EXPECT_LT((positionOf(node) - moved).length(), 1e-9) << positionOf(node).x;
    EXPECT_LT((f.adapter->EntityCenter(entity) - moved).length(), 1e-9) << f.adapter->EntityCenter(entity).x;

    // Undo puts the surface back at 990 even though a fresh move there would be refused; node and
    // entity must agree afterwards.
    undoStack().undo();
    EXPECT_LT((positionOf(node) - math::Vec3(990, 0, 0)).length(), 1e-9) << positionOf(node).x;
    EXPECT_LT((f.adapter->EntityCenter(entity) - math::Vec3(990, 0, 0)).length(), 1e-9);
    undoStack().redo();
    EXPECT_LT((positionOf(node) - moved).length(), 1e-9);
    EXPECT_LT((f.adapter->EntityCenter(entity) - moved).length(), 1e-9);
}

// With automatic calculation on, the arrays' planes span the venue: a move of
// many surfaces, its undo and its redo each fit them once, when the whole
// move has been made, and not once for every surface moved.
TEST(VenueMouse, AMoveOfManySurfacesFitsTheArraysPlanesOnceAfterTheLast)
{
    EngineVenueFixture f;
    const std::array<math::Vec3, 4> corners = {{{0, 5, 0}, {10, 5, 0}, {10, -5, 0}, {0, -5, 0}}};
    const std::vector<std::shared_ptr<QuadNode>> nodes = {
        f.surface("A", corners, {-30, 0, 0}), f.surface("B", corners, {-10, 0, 0}), f.surface("C", corners, {10, 0, 0})};
    std::vector<view::EntityPtr> entities;
    for (const auto& n : nodes)
        entities.push_back(f.adapter->SurfaceEntity(n));
    auto array = BeamSpeakerClusterNode::create(acoustics::createLoudspeakerCluster());
    ProjectDefinition::instance().venue().root()->addChild(array);
    // The SPL adapter is told of the new array so that its planes take part in fitting.
    f.spl->NodeChanged(2, array);

    // Each fit takes the venue's box once; it records where the last surface
    // stood then.
    int fits = 0;
    math::Vec3 lastSeen;
    // The stub counts every fit and records where the last surface stood when the fit ran. It
    // returns a fixed box, so every fit sees the same venue.
    f.spl->setPlaneBoxFunction([&] {
        ++fits;
        lastSeen = positionOf(nodes.back());
        return math::BBox({-40, -5, 0}, {40, 5, 3});
    });
    // The plane spans the box's full x and z extent at y = 0, so the fit depends only on the box
    // the stub returns.
    f.spl->setQuadPointsFunction([](const std::shared_ptr<LoudspeakerClusterNode>&, const math::BBox& venue) {
        return SplAdapter::QuadPoints{{venue.max.x, 0, venue.min.z},
                                      {venue.max.x, 0, venue.max.z},
                                      {venue.min.x, 0, venue.max.z},
                                      {venue.min.x, 0, venue.min.z}};
    });
    // With automatic calculation on, each edit below triggers a fit.
    f.spl->SetAutoCalculate(true);
    // Cleared after setup, so the undo and redo entries below replay the steps made in this loop.
    undoStack().clear();
    f.adapter->SetSelection(true, entities, true, false);
    f.adapter->SetActiveView(f.plan->uniqueId());

    const struct
    {
        const char* what;
        std::function<void()> edit;
    } edits[] = {
        {"a drop of the three dragged",
         [&] {
             f.adapter->HandleMouseAction(makeAction(Code::EntityPress, *f.plan, {}, entities[1]));
             f.adapter->HandleMouseAction(makeAction(Code::EntityMove, *f.plan, {25, 10}, entities[1]));
             f.adapter->HandleMouseAction(makeAction(Code::EntityRelease, *f.plan, {}, entities[1]));
         }},
        {"its undo", [] { undoStack().undo(); }},
        {"its redo", [] { undoStack().redo(); }},
        {"a nudge of the three", [&] { f.adapter->NudgeSelected(0, false); }},
        {"its undo", [] { undoStack().undo(); }},
        {"its redo", [] { undoStack().redo(); }},
        {"a nudge of one", [&] {
             f.adapter->SetSelection(true, {entities.back()}, true, false);
             f.adapter->NudgeSelected(1, false);
         }},
    };
    // The edits run in order: each undo and redo acts on the edit just before it.
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        fits = 0;
        // Exactly one fit is expected per edit. Because lastSeen matches the last surface's final
        // position, that fit ran only after every surface had moved.
        e.edit();
        EXPECT_EQ(fits, 1);
        EXPECT_LT((lastSeen - positionOf(nodes.back())).length(), 1e-12) << "fitted before the last move";
    }
    // Switched off again once the edits are done.
    f.spl->SetAutoCalculate(false);
}
