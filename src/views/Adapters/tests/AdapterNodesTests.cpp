// Adding, deleting and loading nodes: the venue tree, the entities of both
// views, the list rows and the links change together; every user-visible add
// and delete is one undo step, and a run announces its change once.
#include "src/data/Settings/AppSettings.h"
#include "src/data/Settings/UiSettings.h"
#include "src/data/Settings/UnitSettings.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/GenericFunctorCommand.h"
#include "src/views/Adapters/PlacementTracker.h"
#include "src/views/Adapters/tests/ViewsFixture.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Tabs/BaseComponents/EntityNameTableWidgetItem.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionData.h"
#include "testing/LogCapture.h"
#include "testing/UndoStack.h"

#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;

namespace {

// Copies the three components into an array so corners and positions compare with == and print as
// numbers in gtest failure messages.
std::array<double, 3> xyz(const math::Vec3& v)
{
    return {v.x, v.y, v.z};
}

// The frame's adorned adapter with entities made from the node as a tab
// adapter makes them, a lock the node keeps, and a default surface.
class NodesAdapter : public AdornedAdapter
{
public:
    using AdornedAdapter::AdornedAdapter;

    // Each node gets a quad entity. A node that quadOf turns into nothing is reported unlocked,
    // and locking it does nothing, because the lock is kept on the quad node itself.
    view::EntityPtr CreateEntity(const Node::Ptr& node) override { return CreateQuadEntity(node); }
    bool IsNodeLocked(const Node::Ptr& node) override { return quadOf(node) && quadOf(node)->isLocked(); }
    void SetNodeLocked(const Node::Ptr& node, bool locked) override
    {
        if (auto quad = quadOf(node))
            quad->setLocked(locked);
    }
    // Surfaces are numbered from the base "Surface", as NamesPlacesAndRuns expects ("Surface 1",
    // "Surface 2"). Other kinds fall back to ModelAdapter's base, which that test expects to be
    // "unspecified item name".
    QString ItemBaseName(const Node::Ptr& node) override
    {
        return quadOf(node) ? QStringLiteral("Surface") : ModelAdapter::ItemBaseName(node);
    }
    // A 15 by 10 quad (x 0 to 15, y -5 to 5), named through MakeUniqueName before it is returned.
    // In an empty tab the tool bar add therefore makes "Surface 1".
    Node::Ptr CreateDefaultNode() override
    {
        auto node = QuadNode::create("unnamed", {0, 5, 0}, {15, 5, 0}, {15, -5, 0}, {0, -5, 0}, QColor(255, 134, 50),
                                     1.0, 0);
        node->setName(MakeUniqueName(node).toStdString());
        return node;
    }
};

// A tab with its list and two views (never shown: no OpenGL), as the frame's
// own fixture builds it, around the adapter above.
struct NodesFixture
{
    // The list and both views are children of tab, so Qt deletes them with it. The adapter is
    // built only after the views are sized, then gets the views and the recording updater, then
    // applies its own zoom levels to each view.
    NodesFixture()
        : list(new EntitySelectionControl(0, QStringLiteral("VenueTab"), &tab))
        , plan(new view::VenueView3D(&tab))
        , side(new view::VenueView3D(&tab))
    {
        // Read at start-up, as the application does, not inside a test's log.
        AppSettings::instance();
        // The tests count undo steps and root children from the state left here. For example, the
        // first test expects exactly one step after its edit.
        freshProject();
        prepareView(*plan, 800, 500, true);
        prepareView(*side, 800, 300, false);
        adapter = std::make_unique<NodesAdapter>(list, &tab);
        adapter->SetPlanView(plan);
        adapter->SetSideView(side);
        adapter->toolbarUpdater = &updater;
        // The levels the adapter reports are pushed into the views, so the views and the adapter
        // agree before any test runs.
        adapter->setViewZoomLevel(adapter->PlanZoomLevel(), plan);
        adapter->setViewZoomLevel(adapter->SideZoomLevel(), side);
    }
    // The adapter is released before the project is reset, so it lets go of its nodes and views
    // while they still exist. The next fixture then starts from a fresh project.
    ~NodesFixture()
    {
        adapter.reset();
        freshProject();
    }

    // A 10 by 10 surface moved x along the x axis. It is in neither the venue nor the tab until a
    // test adds it.
    std::shared_ptr<QuadNode> surface(const std::string& name, double x = 0)
    {
        auto node = QuadNode::create(name, {0, 5, 0}, {10, 5, 0}, {10, -5, 0}, {0, -5, 0}, QColor(10, 20, 30), 1.2, 0);
        node->setTransform(math::MakeTranslation(x, 0, 0));
        return node;
    }
    // A surface in the venue and in the tab, not recorded.
    std::shared_ptr<QuadNode> added(const std::string& name, double x = 0)
    {
        auto node = surface(name, x);
        // Unlike the recorded add in the first test, the first and fourth flags are false here.
        // The tests rely on the result leaving no undo step, so their own edit is the only one
        // counted.
        adapter->AddNode(node, false, true, false, ModelAdapter::Only);
        return node;
    }
    // Every state check looks nodes up under this root, at any depth.
    Node::Ptr root() const { return ProjectDefinition::instance().venue().root(); }

    // Declared before list, plan and side because their initialisers take &tab; it is also
    // destroyed after them.
    QWidget tab;
    EntitySelectionControl* list;
    view::VenueView3D* plan;
    view::VenueView3D* side;
    // Keeps what the adapter pushes to the tool bar; LoadVenue reads pushed.front().
    RecordingUpdater updater;
    // Declared last, so it is destroyed first; the destructor also resets it explicitly.
    std::unique_ptr<NodesAdapter> adapter;
};

// What the model, the views and the list hold of one node.
struct ItemState
{
    // Filled by the node's own getProperties, so it is the only field that does not depend on the
    // tab.
    PropertyMap properties;
    bool inVenue = false;
    bool hasEntity = false;
    std::string entityName;
    math::Vec3 corners[4];
    math::Mat4 transform;
    QColor color;
    bool transparent = false, visible = false, locked = false;
    double listenerHeight = 0;
    bool inPlan = false, inSide = false;
    int listenerPlanes = 0; // in the side view
    bool hasRow = false;
    QString rowName;
    bool inSelection = false;

    bool operator==(const ItemState& o) const
    {
        // Matrices are compared element by element and corners through xyz, since the math types
        // are not compared directly here.
        bool same = properties == o.properties && inVenue == o.inVenue && hasEntity == o.hasEntity &&
                    entityName == o.entityName && transform.elements() == o.transform.elements() && color == o.color &&
                    transparent == o.transparent && visible == o.visible && locked == o.locked &&
                    listenerHeight == o.listenerHeight && inPlan == o.inPlan && inSide == o.inSide &&
                    listenerPlanes == o.listenerPlanes && hasRow == o.hasRow && rowName == o.rowName &&
                    inSelection == o.inSelection;
        for (int i = 0; i < 4; ++i)
            same = same && xyz(corners[i]) == xyz(o.corners[i]);
        return same;
    }
};

// Prints only the flags and names: enough to tell which part of a failed comparison differs, but
// without properties, corners, transform or colour.
std::ostream& operator<<(std::ostream& out, const ItemState& s)
{
    return out << "venue " << s.inVenue << " entity " << s.hasEntity << " '" << s.entityName << "' plan " << s.inPlan
               << " side " << s.inSide << " planes " << s.listenerPlanes << " row " << s.hasRow << " '"
               << s.rowName.toStdString() << "' in selection " << s.inSelection;
}

// With no entity, every entity field keeps its default. A node the tab has dropped therefore
// matches ItemState{} in those fields.
ItemState stateOf(NodesFixture& f, const std::shared_ptr<QuadNode>& node)
{
    ItemState s;
    node->getProperties(s.properties);
    // findById searches the whole tree, so a nested surface also counts as in the venue.
    s.inVenue = f.root()->findById(node->id()) != nullptr;
    auto entity = quadOf(f.adapter->Links().EntityForId(node->id()));
    s.hasEntity = entity != nullptr;
    if (entity) {
        s.entityName = entity->name();
        s.corners[0] = entity->p1();
        s.corners[1] = entity->p2();
        s.corners[2] = entity->p3();
        s.corners[3] = entity->p4();
        s.transform = entity->transform();
        s.color = entity->color();
        s.transparent = entity->isTransparent();
        s.visible = entity->isVisible();
        s.locked = entity->isLocked();
        s.listenerHeight = entity->listenerHeight();
        s.inPlan = f.plan->containsEntity(entity);
        s.inSide = f.side->containsEntity(entity);
        // Listener planes are the side view's adorners of kind 2 that point at this entity;
        // selection adorners are not counted.
        for (const view::EntityPtr& e : f.side->entities()) {
            auto adorner = std::dynamic_pointer_cast<KindAdorner>(e);
            if (adorner && adorner->adorned == entity && adorner->kind == 2)
                ++s.listenerPlanes;
        }
        const std::vector<Id> selected = f.adapter->Selection().Selected();
        // True if either the adapter's set holds the entity or the entity's own flag is set, so a
        // mismatch between the two still shows.
        s.inSelection =
            std::find(selected.begin(), selected.end(), entity->uniqueId()) != selected.end() || entity->isSelected();
    }
    // The row is found by the node's id, independently of the entity, so a row left behind without
    // an entity is still caught.
    if (EntitySelectionData* row = f.list->rowData(node->id())) {
        s.hasRow = true;
        s.rowName = row->nameItem()->text();
    }
    return s;
}

// Sorted, so tests compare names regardless of selection order. Each selected id is assumed to
// have an entity, since the result is dereferenced.
std::vector<std::string> selectedNames(NodesFixture& f)
{
    std::vector<std::string> names;
    for (Id id : f.adapter->Selection().Selected())
        names.push_back(f.adapter->Links().EntityForId(id)->name());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Each case starts from present surfaces and a selection, makes one edit, then checks the step's
// text and children, the change signal, and every node's state after the edit, after undo and
// after redo.
TEST(AdapterNodes, AddAndDeleteAreOneStepThatUndoesAndRedoes)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> present;   // in the tab before the edit
        std::vector<std::string> preselect; // selected before the edit
        std::function<std::vector<std::shared_ptr<QuadNode>>(NodesFixture&)> edit; // returns new nodes
        const char* stepText;
        // Child commands of the one step: 0 for an add, one per removed surface for a delete.
        int subSteps;
        std::vector<std::string> selectedAfter;     // after the edit and after redo
        std::vector<std::string> selectedAfterUndo; // a restored run selects its first node
    };
    // "add one" records "Add Hall". "delete one" removes B alone. The tool bar delete removes A, B
    // and C as one step with three children, and its undo selects only A, the first of the run.
    const std::vector<Case> cases = {
        {"add one", {"Stage"}, {},
         [](NodesFixture& f) {
             auto hall = f.surface("Hall", 30);
             f.adapter->AddNode(hall, true, true, true, ModelAdapter::Only);
             return std::vector<std::shared_ptr<QuadNode>>{hall};
         },
         "Add Hall", 0, {"Hall"}, {}},
        {"tool bar add", {}, {},
         [](NodesFixture& f) {
             f.adapter->onBoundPropertyChanged(ValueChanged, QStringLiteral("Toolbar_AddEntity"), true);
             return std::vector<std::shared_ptr<QuadNode>>{quadOf(f.root()->children().back())};
         },
         "Add Surface 1", 0, {"Surface 1"}, {}},
        {"delete one", {"A", "B"}, {"B"},
         [](NodesFixture& f) {
             f.adapter->DeleteSelected(true);
             return std::vector<std::shared_ptr<QuadNode>>{};
         },
         "Delete", 1, {}, {"B"}},
        {"tool bar delete of three", {"A", "B", "C", "D"}, {"A", "B", "C"},
         [](NodesFixture& f) {
             f.adapter->onBoundPropertyChanged(ValueChanged, QStringLiteral("Toolbar_DeleteEntity"), true);
             return std::vector<std::shared_ptr<QuadNode>>{};
         },
         "Delete", 3, {}, {"A"}},
    };

    // A new fixture per case, so the undo stack, venue and selection carry nothing over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodesFixture f;
        std::map<std::string, std::shared_ptr<QuadNode>> nodes;
        double x = 0;
        // x goes 20, 40, 60, 80, keeping the surfaces apart.
        for (const std::string& name : c.present)
            nodes[name] = f.added(name, x += 20);
        std::vector<view::EntityPtr> toSelect;
        for (const std::string& name : c.preselect)
            toSelect.push_back(f.adapter->Links().EntityForId(nodes[name]->id()));
        // The order of a run follows the entities' identifiers.
        f.adapter->SetSelection(true, toSelect, true, false);
        ASSERT_EQ(selectedNames(f), c.preselect);

        // Only present surfaces have a before state; new ones are added to nodes by the edit
        // below.
        std::map<std::string, ItemState> before;
        for (const auto& [name, node] : nodes)
            before[name] = stateOf(f, node);
        LogCapture log(LogLevel::Warning);
        QSignalSpy changed(f.adapter.get(), &ModelAdapter::entitiesChanged);

        // Added nodes join nodes, so their state is checked after undo and redo too.
        for (const auto& node : c.edit(f)) {
            ASSERT_TRUE(node);
            nodes[node->name()] = node;
        }
        ASSERT_EQ(stack().count(), 1);
        EXPECT_EQ(stack().text(0).toStdString(), c.stepText);
        EXPECT_EQ(stack().command(0)->childCount(), c.subSteps);
        // One signal for the whole edit, even when three surfaces go in one run.
        EXPECT_EQ(changed.count(), 1);
        std::map<std::string, ItemState> after;
        for (const auto& [name, node] : nodes)
            after[name] = stateOf(f, node);
        EXPECT_EQ(selectedNames(f), c.selectedAfter);

        stack().undo();
        EXPECT_EQ(changed.count(), 2);
        for (const auto& [name, node] : nodes) {
            SCOPED_TRACE(name);
            ItemState s = stateOf(f, node);
            // A node added by the edit should, after undo, have no entity, row, venue place or
            // plane.
            ItemState expected = before.count(name) ? before[name] : ItemState{};
            if (!before.count(name)) {
                // Never in the tab: only its own properties are left.
                expected.properties = s.properties;
            }
            // Selection is compared below: a restored run selects its first node.
            s.inSelection = expected.inSelection = false;
            EXPECT_EQ(s, expected);
        }
        EXPECT_EQ(selectedNames(f), c.selectedAfterUndo);

        // Redo must bring back exactly the after state, selection included, and emit once more.
        stack().redo();
        EXPECT_EQ(changed.count(), 3);
        for (const auto& [name, node] : nodes) {
            SCOPED_TRACE(name);
            EXPECT_EQ(stateOf(f, node), after[name]);
        }
        EXPECT_EQ(selectedNames(f), c.selectedAfter);
        // Replaying neither pushes another step nor moves past the single step.
        EXPECT_EQ(stack().count(), 1);
        EXPECT_EQ(stack().index(), 1);
        // Nothing is recorded from inside the replays, and nothing goes wrong.
        EXPECT_TRUE(log.texts().empty()) << log.texts().front();
    }
}

// What is refused or wrong changes nothing, records nothing and says only
// what the case calls for.
TEST(AdapterNodes, RefusalsAndMisuseChangeNothing)
{
    struct Case
    {
        const char* what;
        std::function<void(NodesFixture&, const std::shared_ptr<QuadNode>& locked,
                           const std::shared_ptr<QuadNode>& free)>
            edit;
        // The exact warning texts expected, in order; empty means the refusal is silent.
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"delete of a locked surface",
         [](NodesFixture& f, auto& locked, auto&) {
             // Differs from the delete that succeeds in UnlockFirstDeleteRelocksOnUndo only in its
             // second flag, false here, so the locked surface stays.
             f.adapter->RemoveNode(locked, true, false, true, ModelAdapter::Only);
         },
         {}},
        {"direct removal of a locked surface",
         [](NodesFixture& f, auto& locked, auto&) {
             // The first flag is also false here, and the removal is still refused without a
             // message.
             f.adapter->RemoveNode(locked, false, false, true, ModelAdapter::Only);
         },
         {}},
        {"delete with nothing selected", [](NodesFixture& f, auto&, auto&) { f.adapter->DeleteSelected(true); }, {}},
        {"add of a kind the tab does not show",
         [](NodesFixture& f, auto&, auto&) {
             // A plain Node, not a quad. The root's child count and both surfaces must stay as
             // they were.
             f.adapter->AddNode(makeNode<Node>(), true, true, true, ModelAdapter::Only);
         },
         {}},
        {"add of a null node",
         [](NodesFixture& f, auto&, auto&) { f.adapter->AddNode(nullptr, true, true, true, ModelAdapter::Only); },
         {}},
        {"second add of a shown node",
         [](NodesFixture& f, auto&, auto& free) {
             // Free is already shown, so the add is refused with a warning.
             f.adapter->AddNode(free, false, true, true, ModelAdapter::Only);
         },
         {"Node double added"}},
        {"removal of a node the tab never showed",
         [](NodesFixture& f, auto&, auto&) {
             // Stranger was never added; the expected warning ends with the node's name.
             f.adapter->RemoveNode(f.surface("Stranger"), false, false, false, ModelAdapter::Only);
         },
         {"Removing nonexistent nodeStranger"}},
    };
    // Every case starts with a locked surface at x 0 and a free one at x 20.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodesFixture f;
        auto locked = f.added("Locked", 0);
        // The last argument is false and the stack must still be empty after the case, so the lock
        // is not recorded.
        f.adapter->SetBoolValue(locked, BoundProperty::Entity_Lock, true, false);
        auto free = f.added("Free", 20);
        const ItemState lockedBefore = stateOf(f, locked);
        const ItemState freeBefore = stateOf(f, free);
        ASSERT_TRUE(lockedBefore.locked);
        // Two children, Locked and Free, against which each refusal is checked.
        const int children = f.root()->childCount();

        LogCapture log(LogLevel::Warning);
        c.edit(f, locked, free);
        EXPECT_EQ(stack().count(), 0);
        EXPECT_EQ(stateOf(f, locked), lockedBefore);
        EXPECT_EQ(stateOf(f, free), freeBefore);
        EXPECT_EQ(f.root()->childCount(), children);
        EXPECT_EQ(log.texts(), c.messages);
    }
}

// A delete of a locked item with unlockFirst goes; its undo locks it again.
TEST(AdapterNodes, UnlockFirstDeleteRelocksOnUndo)
{
    NodesFixture f;
    auto locked = f.added("Locked");
    f.adapter->SetBoolValue(locked, BoundProperty::Entity_Lock, true, false);
    const ItemState before = stateOf(f, locked);

    // The second flag, true here, is the only difference from the refused delete, and it lets the
    // locked surface go as one recorded step.
    f.adapter->RemoveNode(locked, true, true, true, ModelAdapter::Only);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Delete Locked"));
    EXPECT_FALSE(stateOf(f, locked).inVenue);
    EXPECT_FALSE(stateOf(f, locked).hasEntity);

    stack().undo();
    // The whole state comes back, lock included.
    EXPECT_EQ(stateOf(f, locked), before);
    // Locked again, hence not selectable: nothing is selected.
    EXPECT_TRUE(selectedNames(f).empty());
}

// Loading rebuilds the tab from the venue: one entity and row per surface at
// any depth, nothing recorded, selected or added to the model; the stored
// zoom levels and cameras come back.
TEST(AdapterNodes, LoadVenueRebuildsTheTabFromTheTree)
{
    // Old is selected first, so the load must clear a selection made before it.
    NodesFixture f;
    auto old = f.added("Old");
    f.adapter->SetSelection(true, {f.adapter->Links().EntityForId(old->id())}, true, false);

    // What opening another project leaves in the venue.
    f.root()->removeChildNode(old);
    // A, a plain group holding Nested, and B under the root. The group is not a quad, so three
    // rows are expected, not four.
    auto a = f.surface("A", 10);
    auto b = f.surface("B", 30);
    auto group = makeNode<Node>();
    auto nested = f.surface("Nested", 50);
    f.root()->addChild(a);
    f.root()->addChild(group);
    group->addChild(nested);
    f.root()->addChild(b);
    // View 0 is read back as the plan and view 1 as the side. With pairing off, the two stored
    // levels come back apart: 42 and 17.
    ProjectSettings& settings = ProjectDefinition::instance().settings();
    settings.setViewZoom(0, 42);
    settings.setViewCameraTranslation(0, {12, 34, 5000});
    settings.setZoomPaired(ProjectSettings::Venue, false);
    settings.setViewZoom(1, 17);
    // Cleared, so only what LoadVenue pushes is seen below.
    f.updater.pushed.clear();

    LogCapture log(LogLevel::Warning);
    f.adapter->LoadVenue();

    // Old was taken out of the venue before the load, so the rebuild leaves it no entity or row.
    EXPECT_FALSE(stateOf(f, old).hasEntity);
    EXPECT_FALSE(stateOf(f, old).hasRow);
    for (const auto& node : {a, b, nested}) {
        SCOPED_TRACE(node->name());
        const ItemState s = stateOf(f, node);
        EXPECT_TRUE(s.inVenue && s.hasEntity && s.inPlan && s.inSide && s.hasRow);
        // Each loaded surface gets exactly one listener plane in the side view.
        EXPECT_EQ(s.listenerPlanes, 1);
        EXPECT_EQ(s.transform.elements(), node->localTransform().elements());
        EXPECT_EQ(s.rowName, QString::fromStdString(node->name()));
    }
    // Three: A, the group and B. The load adds nothing to the tree.
    EXPECT_EQ(f.root()->childCount(), 3);
    EXPECT_EQ(f.list->rows().size(), 3u);
    EXPECT_EQ(f.adapter->SelectedCount(), 0);
    EXPECT_EQ(stack().count(), 0);
    EXPECT_TRUE(log.texts().empty());
    ASSERT_FALSE(f.updater.pushed.empty());
    // The first value pushed to the tool bar is the link-views toggle.
    EXPECT_EQ(f.updater.pushed.front().first, QStringLiteral("Toolbar_LinkViews"));

    EXPECT_EQ(f.adapter->PlanZoomLevel(), 42);
    EXPECT_EQ(f.adapter->SideZoomLevel(), 17);
    // The stored plan camera comes back unchanged, so no zoom anchor is set on it.
    EXPECT_EQ(xyz(f.plan->viewport().camera().position()), (std::array<double, 3>{12, 34, 5000}));
    EXPECT_FALSE(f.plan->viewport().hasZoomAnchor());
    // No stored side camera: the side view is framed on the origin.
    EXPECT_TRUE(f.side->viewport().hasZoomAnchor());

    // Loaded items are the tab's own: they delete and undo like any other.
    f.adapter->SetSelection(true, {f.adapter->Links().EntityForId(nested->id())}, true, false);
    // Recorded like any add: the undo below brings back both the venue place and the entity.
    f.adapter->DeleteSelected(true);
    EXPECT_FALSE(stateOf(f, nested).inVenue);
    stack().undo();
    EXPECT_TRUE(stateOf(f, nested).inVenue);
    EXPECT_TRUE(stateOf(f, nested).hasEntity);
}

// Reset empties the tab and asks the venue to let go of each of its items.
TEST(AdapterNodes, ResetEmptiesTheTabAndTheVenue)
{
    NodesFixture f;
    auto a = f.added("A", 0);
    auto b = f.added("B", 20);
    // B is locked, and the reset must still remove it.
    f.adapter->SetBoolValue(b, BoundProperty::Entity_Lock, true, false);
    f.adapter->SetSelection(true, {f.adapter->Links().EntityForId(a->id())}, true, false);
    QSignalSpy changed(f.adapter.get(), &ModelAdapter::entitiesChanged);

    // Nothing is recorded (no undo steps afterwards), yet both surfaces leave the venue, the
    // views, the list and the links.
    f.adapter->Reset(true);

    for (const auto& node : {a, b}) {
        const ItemState s = stateOf(f, node);
        EXPECT_FALSE(s.inVenue || s.hasEntity || s.inPlan || s.inSide || s.hasRow);
    }
    EXPECT_EQ(f.root()->childCount(), 0);
    EXPECT_EQ(f.adapter->SelectedCount(), 0);
    EXPECT_TRUE(f.adapter->Selection().Selected().empty());
    EXPECT_TRUE(f.adapter->Links().All().nodes.empty());
    // One run of two removals: announced once.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stack().count(), 0);
    // The plan view is framed again after the reset.
    EXPECT_TRUE(f.plan->viewport().hasZoomAnchor());
}

TEST(AdapterNodes, NamesPlacesAndRuns)
{
    {
        NodesFixture f;
        // The names are Surface 1 and two Surface 3s, so the lowest free number is 2.
        f.added("Surface 1");
        f.added("Surface 3", 40);
        f.added("Surface 3", 80);
        EXPECT_EQ(f.adapter->MakeUniqueName(f.surface("x")), QStringLiteral("Surface 2"));
        EXPECT_EQ(f.adapter->MakeUniqueName(makeNode<Node>()), QStringLiteral("unspecified item name 1"));
        // The second argument picks among equal names, from 0; name matching is case-sensitive, as
        // "surface 1" finds nothing.
        ASSERT_TRUE(f.adapter->FindNodeByName("Surface 3", 1));
        EXPECT_NE(f.adapter->FindNodeByName("Surface 3", 0), f.adapter->FindNodeByName("Surface 3", 1));
        EXPECT_FALSE(f.adapter->FindNodeByName("Surface 3", 2));
        EXPECT_FALSE(f.adapter->FindNodeByName("surface 1", 0));
    }

    using M = ModelAdapter;
    // PositionInRun names an index's place in a run of count; ReverseBatchPosition swaps First and
    // Last and keeps Only and Middle.
    const struct
    {
        std::size_t index, count;
        M::BatchPosition position, reversed;
    } runs[] = {{0, 1, M::Only, M::Only},
                {0, 3, M::First, M::Last},
                {1, 3, M::Middle, M::Middle},
                {2, 3, M::Last, M::First}};
    for (const auto& r : runs) {
        EXPECT_EQ(M::PositionInRun(r.index, r.count), r.position);
        EXPECT_EQ(M::ReverseBatchPosition(r.position), r.reversed);
    }

    // New items land on free spots, one step from the latest, inside the
    // plan view's visible area (about 400 m wide at this level).
    NodesFixture g;
    // Sets the zoom before the adds, so placement uses this visible area.
    g.adapter->setPlanViewZoomLevel(30);
    // With false nothing is recorded: the stack stays empty.
    g.adapter->AddNewItem(false);
    g.adapter->AddNewItem(false);
    ASSERT_EQ(g.root()->childCount(), 2);
    EXPECT_EQ(g.root()->children()[0]->name(), "Surface 1");
    EXPECT_EQ(g.root()->children()[1]->name(), "Surface 2");
    // Expected positions of the first two new items, as PlacementTracker reports them.
    EXPECT_EQ(xyz(PlacementTracker::NodePosition(*g.root()->children()[0])), (std::array<double, 3>{1, 0, 0}));
    EXPECT_EQ(xyz(PlacementTracker::NodePosition(*g.root()->children()[1])), (std::array<double, 3>{4, 2, 0}));
    EXPECT_EQ(stack().count(), 0);
}

// The first reset shows the stored theme and ties the grids to the units.
TEST(AdapterNodes, FirstResetAppliesStoredThemeAndUnits)
{
    UiSettings* ui = AppSettings::instance().GetUiSettings();
    UnitSettings* units = AppSettings::instance().GetUnitSettings();
    // Stored before the fixture exists, so the new adapter starts from its own day default.
    ui->setTheme(UiTypes::Night);
    {
        NodesFixture f;
        EXPECT_TRUE(f.adapter->IsDayTheme());
        f.adapter->Reset(true);
        // The first reset applies the stored night theme; the plan background turns black.
        EXPECT_FALSE(f.adapter->IsDayTheme());
        EXPECT_EQ(f.plan->backgroundColor(), QColor(QStringLiteral("#000000")));

        ui->setTheme(UiTypes::Day);
        f.adapter->Reset(true);
        // Storing Day and resetting again leaves night: only the first reset applies the stored
        // theme.
        EXPECT_FALSE(f.adapter->IsDayTheme());

        // A unit change reaches both views at once, without a reset.
        units->setMeasurementUnits(Imperial);
        EXPECT_FALSE(f.plan->metricGrid());
        EXPECT_FALSE(f.side->metricGrid());
        units->setMeasurementUnits(Metric);
        EXPECT_TRUE(f.plan->metricGrid());
    }
    // The views are gone with their tab; a unit change reaches none of them.
    units->setMeasurementUnits(Imperial);
    // The settings are process-wide, so the test puts back metric units and the day theme for the
    // tests that follow.
    units->setMeasurementUnits(Metric);
    ui->setTheme(UiTypes::Day);
}
