// Every edit of a surface made through the list row or the surface panel is
// one undo step: undo brings node, entity, row and SPL map back to the state
// before, redo to the state after. A locked surface takes only its unlock.
#include "src/data/Scene/QuadNode.h"
#include "src/math/tests/Angles.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/NodeClipboard.h"
#include "src/views/Adapters/tests/SurfaceCorners.h"
#include "src/views/Adapters/tests/VenueFixture.h"
#include "src/views/Render/QuadAdornerEntity.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Tabs/BaseComponents/ToolBarControl.h"
#include "testing/LogCapture.h"
#include "testing/UndoStack.h"

#include <QApplication>
#include <QKeySequence>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;

namespace {


// Keys reach the shortcuts of the tab window only while it is shown and
// active; its views stay hidden, since the offscreen platform has no OpenGL.
void pressKeys(VenueFixture& f, const QKeySequence& keys)
{
    if (!f.tab.isVisible()) {
        f.plan->hide();
        f.side->hide();
        f.tab.resize(400, 300);
        f.tab.show();
    }
    QApplication::setActiveWindow(&f.tab);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.tab));
    QTest::keySequence(&f.tab, keys);
}

Node::Ptr newSurface(VenueFixture& f)
{
    f.adapter->AddNewItem(false);
    return f.root()->children().back();
}

// Every point of the surface's map at this height, once its tessellation has
// come back (the adapter's own timer takes it).
bool mapAtHeight(const SplAdapter::PairingPtr& map, double height)
{
    return QTest::qWaitFor(
        [&] {
            const auto points = map->chunk->points.getPoints();
            if (points.empty())
                return false;
            for (const auto& p : points)
                if (std::abs(p.z - height) > 1e-9)
                    return false;
            return true;
        },
        10000);
}

// A handle of the surface's plan-view adorner pressed at a point of the
// surface (local), dragged by some pixels and released.
void dragHandle(VenueFixture& f, const Node::Ptr& node, int part, const math::Vec3& local, QPoint by)
{
    auto surface = std::dynamic_pointer_cast<view::QuadEntity>(f.adapter->Links().EntityForId(node->id()));
    ASSERT_TRUE(surface);
    view::EntityPtr adorner;
    for (const view::EntityPtr& e : f.plan->entities())
        if (auto a = std::dynamic_pointer_cast<view::QuadAdornerEntity>(e))
            if (a->adornedEntity() == surface)
                adorner = a;
    ASSERT_TRUE(adorner);
    const QPoint from = f.plan->viewport().WorldToScreen(math::TransformPoint(surface->transform(), local));
    f.dragHandle(*f.plan, adorner, part, from, by);
}

} // namespace

TEST(VenueUndo, EachSurfaceEditIsOneStepThatUndoesAndRedoes)
{
    // Surfaces that a stored project may hold although the rules would not
    // let a user make them: 350 m wide at the front (300 m at the back), or
    // reaching past the venue box.
    const Corners wide = {{{0, 175, 0}, {15, 150, 0}, {15, -150, 0}, {0, -175, 0}}};
    const Corners standard = {{{0, 5, 0}, {15, 5, 0}, {15, -5, 0}, {0, -5, 0}}};
    struct Start
    {
        Corners corners;
        math::Vec3 position;
    };
    struct Case
    {
        const char* what;
        std::function<void(VenueFixture&, const Node::Ptr&)> edit;
        const char* stepText;
        std::optional<Start> start = std::nullopt; // else the tool bar's Add
    };
    const std::vector<Case> cases = {
        {"listener height", [](VenueFixture& f, auto&) { f.panelEdit("Quad_ListenerHeight", 2.5); },
         "Modify Surface 1 listener"},
        {"listener height switch", [](VenueFixture& f, auto&) { f.panelEdit("Quad_ListenerHeightEnabled", false); },
         "Modify Surface 1 listener height enabled"},
        {"name", [](VenueFixture& f, auto& n) { f.rowEdit(n, "Entity_Name", QStringLiteral("Balcony")); },
         "Modify Surface 1 name"},
        {"colour",
         [](VenueFixture& f, auto& n) { f.rowEdit(n, "Entity_Color", QVariant::fromValue(QColor(20, 200, 90))); },
         "Modify Surface 1 color"},
        {"transparency", [](VenueFixture& f, auto& n) { f.rowEdit(n, "Entity_Transparency", false); },
         "Modify Surface 1 transparent"},
        {"visibility", [](VenueFixture& f, auto& n) { f.rowEdit(n, "Entity_Visibility", false); },
         "Modify Surface 1 visible"},
        {"lock", [](VenueFixture& f, auto& n) { f.rowEdit(n, "Entity_Lock", true); }, "Modify Surface 1 lock"},
        {"front width", [](VenueFixture& f, auto&) { f.panelEdit("Quad_FrontWidth", 20.0); },
         "Move points Surface 1"},
        {"rotation", [](VenueFixture& f, auto&) { f.panelEdit("Quad_Rotation", kPi / 2); }, "Rotate Surface 1"},
        {"corner handle drag", [](VenueFixture& f, auto& n) { dragHandle(f, n, 2, {0, 5, 0}, {0, -10}); },
         "Move points Surface 1"},
        // From the front-edge midpoint, the pivot, straight up: a quarter turn.
        {"rotate handle drag", [](VenueFixture& f, auto& n) { dragHandle(f, n, 10, {0, 0, 0}, {0, -40}); },
         "Rotate Surface 1"},
        {"add",
         [](VenueFixture& f, auto&) {
             f.adapter->onBoundPropertyChanged(ValueChanged, QStringLiteral("Toolbar_AddEntity"), true);
         },
         "Add Surface 2"},
        {"delete",
         [](VenueFixture& f, auto&) {
             f.adapter->onBoundPropertyChanged(ValueChanged, QStringLiteral("Toolbar_DeleteEntity"), true);
         },
         "Delete"},
        {"cut by key", [](VenueFixture& f, auto&) { pressKeys(f, QKeySequence(QKeySequence::Cut)); }, "Delete"},
        {"paste by key",
         [](VenueFixture& f, auto&) {
             pressKeys(f, QKeySequence(QKeySequence::Copy));
             pressKeys(f, QKeySequence(QKeySequence::Paste));
         },
         "Add Copy 1 of Surface 1"},
        {"delete by key",
         [](VenueFixture& f, auto&) {
             // The Delete button of the tab's plan bar has the standard key.
             ToolBarControl bar(0, ToolBarKind::PlanView);
             bar.setEventListener(f.adapter.get());
             bar.widget()->setParent(&f.tab);
             bar.widget()->show();
             pressKeys(f, QKeySequence(QKeySequence::Delete));
             ASSERT_TRUE(QTest::qWaitFor([] { return stack().count() == 1; }, 5000));
         },
         "Delete"},
        // The way back is wider than the size rule allows: still one step.
        {"a surface wider than allowed narrowed",
         [](VenueFixture& f, auto&) { f.panelEdit("Quad_FrontWidth", 340.0); }, "Move points Surface 1",
         Start{wide, {}}},
        // Once inside, the venue rule would refuse the way back out.
        {"a surface partly outside moved in",
         [](VenueFixture& f, auto&) { f.panelEdit("Quad_P0X", 985.0); }, "Move points Surface 1",
         Start{standard, {990, 0, 0}}},
        {"the back edge of a surface partly outside dragged in",
         [](VenueFixture& f, auto& n) { dragHandle(f, n, 7, {15, 0, 0}, {-20, 0}); }, "Move points Surface 1",
         Start{standard, {990, 0, 0}}},
        {"a surface partly outside nudged toward the origin",
         [](VenueFixture& f, auto&) { pressKeys(f, QKeySequence(Qt::Key_Left)); }, "Move points Surface 1",
         Start{standard, {990, 0, 0}}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VenueFixture f;
        const Node::Ptr node =
            c.start ? Node::Ptr(f.surface("Surface 1", c.start->corners, c.start->position)) : newSurface(f);
        ASSERT_EQ(node->name(), "Surface 1");
        f.select(node);
        const SurfaceState before = f.stateOf(node);
        const std::size_t children = f.root()->children().size();

        LogCapture log(LogLevel::Warning);
        c.edit(f, node);
        ASSERT_EQ(stack().count(), 1);
        EXPECT_EQ(stack().text(0).toStdString(), c.stepText);
        // A new surface is the other node of the venue.
        const Node::Ptr added = f.root()->children().size() > children ? f.root()->children().back() : nullptr;
        const SurfaceState after = f.stateOf(node);
        const SurfaceState addedAfter = added ? f.stateOf(added) : SurfaceState{};
        EXPECT_TRUE(!(after == before) || added) << after;

        stack().undo();
        EXPECT_EQ(f.stateOf(node), before);
        if (added) {
            EXPECT_FALSE(f.stateOf(added).inVenue);
            EXPECT_FALSE(f.stateOf(added).hasEntity);
            EXPECT_FALSE(f.stateOf(added).hasRow);
        }
        stack().redo();
        EXPECT_EQ(f.stateOf(node), after);
        if (added) {
            EXPECT_EQ(f.stateOf(added), addedAfter);
        }
        EXPECT_EQ(stack().count(), 1);
        EXPECT_EQ(stack().index(), 1);
        // Nothing recorded from inside a replay, nothing else reported.
        const auto texts = log.texts();
        EXPECT_TRUE(texts.empty()) << texts.front();
    }
}

// A locked surface passes through the same dispatch; every road but the
// unlock drops the edit without a step, a change or a message.
TEST(VenueUndo, LockedSurfaceTakesOnlyItsUnlock)
{
    struct Edit
    {
        const char* property;
        QVariant value;
        bool row;
    };
    const std::vector<Edit> edits = {
        {"Entity_Name", QStringLiteral("Balcony"), true},
        {"Entity_Color", QVariant::fromValue(QColor(1, 2, 3)), true},
        {"Entity_Transparency", false, true},
        {"Entity_Visibility", false, true},
        {"Quad_ListenerHeight", 3.0, false},
        {"Quad_ListenerHeightEnabled", false, false},
        {"Quad_FrontWidth", 20.0, false},
        {"Quad_P1X", 2.0, false},
        {"Quad_P0Y", 7.0, false},
        {"Quad_Rotation", 1.0, false},
    };
    VenueFixture f;
    const Node::Ptr copied = newSurface(f);
    const Node::Ptr node = newSurface(f);
    f.select(node);
    f.rowEdit(node, "Entity_Lock", true);
    ASSERT_EQ(stack().count(), 1);
    const SurfaceState before = f.stateOf(node);
    ASSERT_TRUE(before.locked && before.rowLocked);
    const auto map = f.mapOf(node);
    ASSERT_TRUE(map);
    const std::uint64_t mapStamp = map->nodeStamp;

    LogCapture log(LogLevel::Warning);
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.property);
        if (e.row)
            f.rowEdit(node, e.property, e.value);
        else
            f.panelEdit(e.property, e.value);
        EXPECT_EQ(stack().count(), 1);
        EXPECT_EQ(f.stateOf(node), before);
    }
    f.adapter->RemoveNode(node, true, false, true, ModelAdapter::Only);
    EXPECT_EQ(stack().count(), 1);
    EXPECT_TRUE(f.stateOf(node).inVenue);
    EXPECT_EQ(map->nodeStamp, mapStamp);
    EXPECT_TRUE(log.texts().empty()) << log.texts().front();

    // Selected alone, as a click on its row selects it, the locked surface
    // stays through the Delete button and the Cut keys, and
    // no step is recorded: the next undo is the lock's. The cut that cut
    // nothing leaves the copy made before it to be pasted.
    f.select(copied);
    pressKeys(f, QKeySequence(QKeySequence::Copy));
    const auto clipped = NodeClipboard::Instance().Get();
    ASSERT_EQ(clipped.size(), 1u);
    ASSERT_EQ(clipped[0].properties.at("Name"), copied->name());
    const std::vector<std::pair<const char*, std::function<void()>>> deletes = {
        {"Delete button", [&] { f.toolbar("Toolbar_DeleteEntity"); }},
        {"Cut keys", [&] { pressKeys(f, QKeySequence(QKeySequence::Cut)); }},
    };
    for (const auto& [what, run] : deletes) {
        SCOPED_TRACE(what);
        f.select(node);
        ASSERT_EQ(f.adapter->SelectedCount(), 1);
        run();
        EXPECT_EQ(stack().count(), 1);
        EXPECT_EQ(stack().index(), 1);
        EXPECT_EQ(f.stateOf(node), before);
        const auto clip = NodeClipboard::Instance().Get();
        ASSERT_EQ(clip.size(), 1u);
        EXPECT_EQ(clip[0].properties, clipped[0].properties);
        EXPECT_EQ(NodeClipboard::Instance().IsCut(), 0);
    }
    EXPECT_TRUE(log.texts().empty()) << log.texts().front();
    stack().undo();
    EXPECT_FALSE(std::dynamic_pointer_cast<QuadNode>(node)->isLocked());
    stack().redo();
    ASSERT_TRUE(std::dynamic_pointer_cast<QuadNode>(node)->isLocked());

    f.rowEdit(node, "Entity_Lock", false);
    EXPECT_EQ(stack().count(), 2);
    EXPECT_FALSE(std::dynamic_pointer_cast<QuadNode>(node)->isLocked());
    EXPECT_FALSE(f.stateOf(node).locked);

    pressKeys(f, QKeySequence(QKeySequence::Paste));
    ASSERT_EQ(stack().count(), 3);
    EXPECT_EQ(stack().text(2), QStringLiteral("Add Copy 1 of %1").arg(QString::fromStdString(copied->name())));
}

// The map is built at the listener height: a changed height rebuilds it, and
// so do the undo and the redo of that change.
TEST(VenueUndo, ListenerHeightUndoAndRedoRebuildTheMap)
{
    VenueFixture f;
    const Node::Ptr node = newSurface(f);
    const auto map = f.mapOf(node);
    ASSERT_TRUE(map);
    ASSERT_TRUE(mapAtHeight(map, 1.0));
    f.select(node);

    f.panelEdit("Quad_ListenerHeight", 2.5);
    ASSERT_TRUE(mapAtHeight(map, 2.5));

    stack().undo();
    EXPECT_EQ(std::dynamic_pointer_cast<QuadNode>(node)->listenerHeight(), 1.0);
    EXPECT_TRUE(mapAtHeight(map, 1.0));

    stack().redo();
    EXPECT_TRUE(mapAtHeight(map, 2.5));

    // The same value again is a step of its own but leaves the map alone.
    const std::uint64_t stamp = map->nodeStamp;
    f.panelEdit("Quad_ListenerHeight", 2.5);
    EXPECT_EQ(stack().count(), 2);
    EXPECT_EQ(map->nodeStamp, stamp);
    stack().undo();
    EXPECT_EQ(map->nodeStamp, stamp);
    // Switching the height line off does not rebuild the map either.
    f.panelEdit("Quad_ListenerHeightEnabled", false);
    EXPECT_EQ(map->nodeStamp, stamp);
}

// Values that are no edit, values the surface does not have, and the values
// pushed back to the row and panel.
TEST(VenueUndo, DispatchEdgesAndValuesPushedBack)
{
    VenueFixture f;
    const Node::Ptr node = newSurface(f);
    auto quad = std::dynamic_pointer_cast<QuadNode>(node);
    f.select(node);

    {
        LogCapture log(LogLevel::Warning);
        // The list reports a name cell also when the model set it.
        f.rowEdit(node, "Entity_Name", QStringLiteral("Surface 1"));
        EXPECT_EQ(stack().count(), 0);
        f.rowEdit(node, "Entity_Mute", true);
        EXPECT_EQ(stack().count(), 0);
        const auto texts = log.texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], "Unknown property 6 in quad adapter");
        // An identifier of no surface is no edit and no message.
        PropertyValueKind kind = Double;
        f.adapter->onEntityValueChanged(12345678, QStringLiteral("Quad_ListenerHeight"), kind, 4.0);
        EXPECT_EQ(log.texts().size(), 1u);
    }

    // A name typed for the surface carries its old name in the step.
    const std::string sideTitle = f.side->title();
    EXPECT_EQ(sideTitle, "SIDE VIEW");
    f.rowEdit(node, "Entity_Name", QStringLiteral("Balcony"));
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Modify Surface 1 name"));
    EXPECT_EQ(node->name(), "Balcony");
    // Only the loudspeakers tab titles its side view with an item's name.
    EXPECT_EQ(f.side->title(), sideTitle);
    stack().undo();
    EXPECT_EQ(f.side->title(), sideTitle);
    stack().redo();
    EXPECT_EQ(f.side->title(), sideTitle);

    // The panel's angle is absolute: 90 degrees on a surface at 30 turns it by 60.
    f.adapter->RotateQuad(node, kPi / 6, false, true);
    f.panelEdit("Quad_Rotation", kPi / 2);
    ASSERT_EQ(stack().count(), 2);
    EXPECT_EQ(stack().text(1), QStringLiteral("Rotate Balcony"));
    EXPECT_NEAR(quad->rotationZ(), kPi / 2, 1e-12);
    stack().undo();
    EXPECT_NEAR(quad->rotationZ(), kPi / 6, 1e-12);

    // Every value of the selected surface reaches the panel: world corners,
    // the world front-edge midpoint, edge lengths, back height and depth.
    f.adapter->MoveNode(f.adapter->Links().EntityForId(node->id()), {30, 40, 2}, false, true, ModelAdapter::Only);
    f.adapter->SetSelection(true, {}, true, false);
    for (const QString& name : SurfaceFieldsPanel::names())
        if (name != QStringLiteral("Entity_Name") && name != QStringLiteral("Quad_ListenerHeightEnabled"))
            f.panel.property(name)->setBoundValue(-999.0, false);
    f.panel.property(QStringLiteral("Quad_ListenerHeightEnabled"))->setBoundValue(false, false);
    f.select(node);
    const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
    // Placed at (1, 0, 0) when added, then moved by (30, 40, 2).
    auto world = [&](double x, double y, double z) {
        return math::Vec3{31 + c * x - s * y, 40 + s * x + c * y, 2 + z};
    };
    const math::Vec3 corners[] = {world(0, 5, 0), world(15, 5, 0), world(15, -5, 0), world(0, -5, 0)};
    const char* axes = "XYZ";
    for (int i = 0; i < 4; ++i) {
        for (int a = 0; a < 3; ++a) {
            const QString name = QStringLiteral("Quad_P%1%2").arg(i + 1).arg(QChar(axes[a]));
            SCOPED_TRACE(name.toStdString());
            const double expected = a == 0 ? corners[i].x : a == 1 ? corners[i].y : corners[i].z;
            EXPECT_NEAR(f.panel.property(name)->value().toDouble(), expected, 1e-6);
        }
    }
    const std::map<QString, double> values = {
        {"Quad_P0X", 31}, {"Quad_P0Y", 40}, {"Quad_P0Z", 2}, {"Quad_FrontWidth", 10}, {"Quad_BackWidth", 10},
        {"Quad_BackHeight", 0}, {"Quad_BackDepth", 15}, {"Quad_Rotation", kPi / 6}, {"Quad_ListenerHeight", 1.0}};
    for (const auto& [name, expected] : values) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_NEAR(f.panel.property(name)->value().toDouble(), expected, 1e-6);
    }
    EXPECT_TRUE(f.panel.property(QStringLiteral("Quad_ListenerHeightEnabled"))->value().toBool());
}

// Focus on a dimension field highlights it in the surface's handle adorners
// of both views; leaving the field clears it.
TEST(VenueUndo, FocusHighlightsTheDimensionBeingEdited)
{
    VenueFixture f;
    const Node::Ptr node = newSurface(f);
    const Node::Ptr other = newSurface(f);
    f.adapter->SetSelection(true,
                            {f.adapter->Links().EntityForId(node->id()), f.adapter->Links().EntityForId(other->id())},
                            true, false);
    auto modes = [&](const Node::Ptr& n) {
        std::vector<int> found;
        const view::EntityPtr entity = f.adapter->Links().EntityForId(n->id());
        for (view::VenueView3D* v : {f.plan, f.side})
            for (const view::EntityPtr& e : v->entities())
                if (auto a = std::dynamic_pointer_cast<view::QuadAdornerEntity>(e))
                    if (a->adornedEntity() == entity)
                        found.push_back(a->Mode());
        return found;
    };
    ASSERT_EQ(modes(node), (std::vector<int>{0, 0}));

    f.adapter->onEntityPropertyFocus(node->id(), QStringLiteral("Quad_FrontWidth"), true);
    EXPECT_EQ(modes(node), (std::vector<int>{10, 10}));
    EXPECT_EQ(modes(other), (std::vector<int>{0, 0}));
    f.adapter->onEntityPropertyFocus(node->id(), QStringLiteral("Quad_FrontWidth"), false);
    EXPECT_EQ(modes(node), (std::vector<int>{0, 0}));
}
