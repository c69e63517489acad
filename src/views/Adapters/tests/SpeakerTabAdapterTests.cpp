// The loudspeaker tab's adapter with real views, list, loudspeaker package and
// engine-side arrays: new arrays, one adorner per array and view, the side
// view keeping a lone selection, panel values, the property tables, the edit
// gate and undo, and the medial plane of an array's map.
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/QuadNode.h"
#include "src/data/Undo/UndoManager.h"
#include "src/math/tests/Angles.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/GenericFunctorCommand.h"
#include "src/views/Adapters/NodeClipboard.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Adapters/WaitCursor.h"
#include "src/views/Adapters/tests/SpeakerTabFixture.h"
#include "src/views/Adapters/tests/ViewsFixture.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BoundPropertiesGrid.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/GridControl/UnitType.h"
#include "src/views/Render/BeamSpeakerAdornerEntity.h"
#include "src/views/Render/BeamSpeakerBuilder.h"
#include "src/views/Render/BeamSpeakerEntity.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/SpeakerAdornerEntity.h"
#include "src/views/Render/SpeakerLinesAdornerEntity.h"
#include "src/views/Tabs/BaseComponents/EntityNameTableWidgetItem.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionData.h"
#include "testing/FreshProject.h"
#include "testing/LogCapture.h"
#include "testing/Loudspeakers.h"
#include "testing/UndoStack.h"

#include <QApplication>
#include <QCursor>
#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;

namespace {


// The array panel's fields the tests read back, as line edits.
class ArrayPanel : public BoundPropertiesGrid
{
public:
    // The constructor runs both overrides itself, so the panel has every field bound by the time a
    // test hands it to the list with setPropertiesGrid.
    ArrayPanel() : BoundPropertiesGrid(QStringLiteral("ArrayPanel"))
    {
        createProperties();
        layoutProperties();
    }
    void createProperties() override
    {
        // Numeric fields are created as unitless line edits and read back through number(); the
        // three below are text fields read through text().
        for (const char* name : {"Beam_Modules", "Beam_TopPosition", "Beam_CenterPosition", "Beam_BottomPosition",
                                 "Beam_PitchPosition", "Beam_MainGain1"})
            bindProperty(BindableProperty::createLineEdit(QString::fromLatin1(name), UnitType::Unitless, 50, -1000,
                                                          1000, 4));
        for (const char* name : {"Beam_Manual1", "Beam_Beams", "Beam_Comments"})
            bindProperty(BindableProperty::createLineEdit(QString::fromLatin1(name), UnitType::Text, 50, 0, 1, 0));
    }
    // The tests only read the bound values, so there is nothing to lay out.
    void layoutProperties() override {}
    // Reads the field's current value as text; the name must be one bound in createProperties.
    QString text(const char* name) const { return property(QString::fromLatin1(name))->value().toString(); }
    double number(const char* name) const { return property(QString::fromLatin1(name))->value().toDouble(); }
};

class Adapter : public SpeakerTabAdapter
{
public:
    using SpeakerTabAdapter::SpeakerTabAdapter;
    // Lets a test choose which view counts as the active one, so AllowSelection can be checked
    // against the side view and the plan view.
    void setActive(view::VenueView3D* v) { activeView = v; }
    // With a record, the override cursor (-1 for none) as each surface's
    // entity is made.
    view::EntityPtr CreateEntity(const Node::Ptr& node) override
    {
        // Only surface nodes are recorded, and only while a test has pointed cursors at a vector;
        // with cursors null this override just forwards.
        if (cursors && std::dynamic_pointer_cast<QuadNode>(node)) {
            const QCursor* cursor = QApplication::overrideCursor();
            cursors->push_back(cursor ? int(cursor->shape()) : -1);
        }
        return SpeakerTabAdapter::CreateEntity(node);
    }
    // Not owned: the test points it at a local vector and resets it to null before that vector
    // goes out of scope.
    std::vector<int>* cursors = nullptr;
};

struct SpeakerFixture : SpeakerTabFixture<Adapter>
{
    // Maps each node to its entity through the adapter's links and makes that set the whole
    // selection, so an empty list clears the selection.
    void select(const std::vector<Node::Ptr>& nodes)
    {
        std::vector<view::EntityPtr> entities;
        for (const auto& node : nodes)
            entities.push_back(adapter->Links().EntityForNode(node));
        adapter->SetSelection(true, entities, true, false);
    }
    // The adorners of one entity in one view, by kind name.
    std::vector<std::string> adornersOf(view::VenueView3D* v, const Node::Ptr& node) const
    {
        // Adorners are matched by the entity they adorn, so the node must already have an entity
        // in the adapter's links.
        const view::EntityPtr entity = adapter->Links().EntityForNode(node);
        std::vector<std::string> kinds;
        for (const view::EntityPtr& e : v->entities()) {
            auto a = std::dynamic_pointer_cast<view::AdornerEntity>(e);
            if (!a || a->adornedEntity() != entity)
                continue;
            // The beam kind is tested first, so an entity that passes more than one of these casts
            // is reported as a beam.
            if (std::dynamic_pointer_cast<view::BeamSpeakerAdornerEntity>(e))
                kinds.push_back("beam");
            else if (std::dynamic_pointer_cast<view::SpeakerAdornerEntity>(e))
                kinds.push_back("outline");
            else if (std::dynamic_pointer_cast<view::SpeakerLinesAdornerEntity>(e))
                kinds.push_back("lines");
            else
                kinds.push_back("other");
        }
        // One entry per adorner found, in the view's entity order; the tests expect exactly one
        // per array and view.
        return kinds;
    }

};

// What the model, the engine, the entity and the list hold of one array.
struct ArrayState
{
    // Compared as a whole, so any property the model changes shows up as a difference.
    PropertyMap properties;
    std::string entityName;
    QByteArray comments;
    bool locked, visible, muted;
    double delay;
    // Only the first two beams are kept; a one-beam array leaves the second slot at the zero it
    // was initialised to.
    double gain[2];
    bool smoothing[2];
    // Empty when the list has no row for the array.
    QString rowName;

    // Compares every field, so undo and redo must restore the model, the engine values, the entity
    // and the list row together.
    bool operator==(const ArrayState& o) const
    {
        return properties == o.properties && entityName == o.entityName && comments == o.comments &&
               locked == o.locked && visible == o.visible && muted == o.muted && delay == o.delay &&
               gain[0] == o.gain[0] && gain[1] == o.gain[1] && smoothing[0] == o.smoothing[0] &&
               smoothing[1] == o.smoothing[1] && rowName == o.rowName;
    }
};

ArrayState stateOf(SpeakerFixture& f, const std::shared_ptr<BeamSpeakerClusterNode>& node)
{
    // Value-initialised so that beam slots the loop below skips stay zero and compare equal
    // between two reads of the same array.
    ArrayState s{};
    node->getProperties(s.properties);
    auto e = f.entityOf(node);
    s.entityName = e->name();
    s.comments = e->comments();
    s.locked = e->isLocked();
    s.visible = e->isVisible();
    s.muted = node->isMuted();
    s.delay = node->getDelay();
    // Stops at the beam count or at two, whichever comes first, so it never reads past the array's
    // beams or past the two slots.
    for (unsigned b = 0; b < node->getBeamCount() && b < 2; ++b) {
        s.gain[b] = node->getBeamGain(b);
        s.smoothing[b] = node->getSmoothing(b);
    }
    // rowData can return null, and then the row name is left empty.
    const EntitySelectionData* row = f.list->rowData(node->id());
    s.rowName = row ? row->nameItem()->text() : QString();
    return s;
}

} // namespace

TEST(SpeakerTabFrame, NewArraysAreNumberedWithOneModuleAndOneSteerSpreadBeam)
{
    REQUIRE_STANDARD_PACKAGE();
    SpeakerFixture f;
    auto first = f.add();
    auto second = f.add();
    ASSERT_TRUE(first && second);
    // Numbers count up per array, so two additions give names ending in 1 and 2.
    EXPECT_EQ(first->name(), "Pyxo10 Array 1");
    EXPECT_EQ(second->name(), "Pyxo10 Array 2");
    // A new array comes selected, alone in the side view; with none selected
    // the side view shows every array.
    f.select({});
    for (const auto& node : {first, second}) {
        EXPECT_EQ(node->childCount(), 1);
        EXPECT_EQ(node->getBeamCount(), 1u);
        EXPECT_EQ(node->getAlgorithm(0), 1);
        EXPECT_FALSE(node->isLocked());
        EXPECT_TRUE(node->isVisible());
        auto entity = f.entityOf(node);
        ASSERT_TRUE(entity);
        EXPECT_TRUE(f.plan->containsEntity(entity));
        EXPECT_TRUE(f.side->containsEntity(entity));
        ASSERT_NE(f.list->rowData(node->id()), nullptr);
        EXPECT_EQ(f.list->rowData(node->id())->nameItem()->text(), QString::fromStdString(node->name()));
    }
    // Added straight to the venue: a deleted first array frees its number.
    f.adapter->RemoveNode(first, false, true, true, ModelAdapter::Only);
    auto third = f.add();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->name(), "Pyxo10 Array 1");
}

TEST(SpeakerTabFrame, WithoutAPlanViewNoArrayIsMade)
{
    REQUIRE_STANDARD_PACKAGE();
    QWidget tab;
    auto* list = new EntitySelectionControl(EntitySelectionControl::Loudspeakers, QStringLiteral("T"), &tab);
    freshProject();
    // Built with no views at all, so there is no plan view for a new array to go into.
    SpeakerTabAdapter adapter(list, &tab);
    LogCapture log;
    // Without a plan view no node is returned, and the log shows why.
    EXPECT_EQ(adapter.CreateDefaultNode(), nullptr);
    EXPECT_TRUE(log.contains("No plan view"));
}

TEST(SpeakerTabFrame, EachArrayCarriesOneAdornerPerViewChosenByTheWholeSelection)
{
    REQUIRE_STANDARD_PACKAGE();
    SpeakerFixture f;
    auto a = f.add();
    auto b = f.add();
    ASSERT_TRUE(a && b);
    using K = std::vector<std::string>;
    struct Row
    {
        const char* what;
        std::vector<Node::Ptr> selected;
        K a, b;
    };
    // With nothing selected each array has throw lines; a lone selection gives that array the beam
    // adorner and leaves the other with lines; two selected arrays both get outlines.
    const Row rows[] = {{"none", {}, {"lines"}, {"lines"}},
                        {"a alone", {a}, {"beam"}, {"lines"}},
                        {"both", {a, b}, {"outline"}, {"outline"}},
                        {"b alone", {b}, {"lines"}, {"beam"}},
                        {"none again", {}, {"lines"}, {"lines"}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        f.select(r.selected);
        // Both views must agree, with exactly one adorner per array and view.
        for (view::VenueView3D* v : {f.plan, f.side}) {
            EXPECT_EQ(f.adornersOf(v, a), r.a);
            EXPECT_EQ(f.adornersOf(v, b), r.b);
        }
    }
}

// The tab colours its arrays' adorners when it makes them and again on every
// theme change; both go through the tab's own theme routine.
TEST(SpeakerTabFrame, AdornersTakeTheThemeColoursWhenMadeAndOnEveryThemeChange)
{
    REQUIRE_STANDARD_PACKAGE();
    SpeakerFixture f;
    // Two arrays, so the double selection below has outline adorners to check.
    const std::vector<Node::Ptr> both{f.add(), f.add()};
    ASSERT_TRUE(both[0] && both[1]);
    struct Theme
    {
        UiTypes::UiTheme theme;
        QColor selectedArray, outline, beamLines, inactiveBeam, throwLines;
    };
    const Theme themes[] = {
        {UiTypes::Night, QColor("#F8F8F8"), QColor("#FFFFFF"), QColor("#777777"), QColor("#777777"), QColor("#777777")},
        {UiTypes::Day, QColor("#242424"), QColor("#000000"), QColor("#b5b5b5"), QColor("#aaaaaa"), QColor("#777777")},
    };
    for (const Theme& t : themes) {
        SCOPED_TRACE(t.theme == UiTypes::Day ? "day" : "night");
        // The lone array's beam adorner exists before the change; the
        // outlines of a double selection and the throw lines come after it.
        f.select({both[0]});
        f.adapter->onThemeChanged(t.theme);
        // Walks a lone selection, then both arrays, then none, which between them bring up every
        // adorner kind.
        for (const auto& selected : {std::vector<Node::Ptr>{both[0]}, both, std::vector<Node::Ptr>{}}) {
            SCOPED_TRACE(selected.size());
            f.select(selected);
            int adorners = 0;
            for (view::VenueView3D* v : {f.plan, f.side}) {
                for (const view::EntityPtr& e : v->entities()) {
                    if (auto beam = std::dynamic_pointer_cast<view::BeamSpeakerAdornerEntity>(e)) {
                        EXPECT_EQ(beam->color(), t.outline);
                        EXPECT_EQ(beam->lineColor(), t.beamLines);
                        EXPECT_EQ(beam->inactiveBeamColor(), t.inactiveBeam);
                    } else if (auto outline = std::dynamic_pointer_cast<view::SpeakerAdornerEntity>(e)) {
                        EXPECT_EQ(outline->color(), t.outline);
                    } else if (auto lines = std::dynamic_pointer_cast<view::SpeakerLinesAdornerEntity>(e)) {
                        EXPECT_EQ(lines->color(), t.throwLines);
                    } else {
                        // Entities that are not adorners are skipped without being counted.
                        continue;
                    }
                    ++adorners;
                }
            }
            // Two arrays times two views gives four adorners in each selection state.
            EXPECT_EQ(adorners, 4); // one per array and view
        }
        EXPECT_EQ(f.entityOf(both[0])->selectedColor(), t.selectedArray);
        // The unselected colour is expected to be the same in both themes.
        EXPECT_EQ(f.entityOf(both[0])->unselectedColor(), QColor("#777777"));
    }
}

TEST(SpeakerTabFrame, SideViewKeepsALoneArraySelectionThePlanViewDoesNot)
{
    REQUIRE_STANDARD_PACKAGE();
    SpeakerFixture f;
    auto a = f.add();
    auto b = f.add();
    ASSERT_TRUE(a && b);
    // Unique entity ids, which is what AllowSelection works with.
    const Id ea = f.entityOf(a)->uniqueId();
    const Id eb = f.entityOf(b)->uniqueId();
    struct Row
    {
        const char* what;
        std::vector<Node::Ptr> selected;
        bool sideView;
        bool fromView;
        bool allowed;
    };
    // Only a lone array selected from the side view itself is held; the plan view, the list, two
    // arrays or an empty selection all let the selection change.
    const Row rows[] = {{"lone array, side view", {a}, true, true, false},
                        {"lone array, plan view", {a}, false, true, true},
                        {"lone array, from the list", {a}, true, false, true},
                        {"two arrays, side view", {a, b}, true, true, true},
                        {"nothing, side view", {}, true, true, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        f.select(r.selected);
        // AllowSelection reads the active view, so it is set for each row.
        f.adapter->setActive(r.sideView ? f.side : f.plan);
        std::vector<Id> current;
        for (const auto& n : r.selected)
            current.push_back(f.entityOf(n)->uniqueId());
        // Asked once with a new selection and once with an empty one: the answer does not depend
        // on what is being selected next.
        EXPECT_EQ(f.adapter->AllowSelection(current, {eb}, r.fromView), r.allowed);
        EXPECT_EQ(f.adapter->AllowSelection(current, {}, r.fromView), r.allowed);
    }
    (void)ea;
}

TEST(SpeakerTabFrame, PanelShowsHeightsFromTheModuleCountAndPitchNegated)
{
    REQUIRE_STANDARD_PACKAGE();
    SpeakerFixture f;
    ArrayPanel panel;
    // The panel must be attached before the array is selected, or the values have nowhere to go.
    f.list->setPropertiesGrid(&panel);
    auto node = makeArray(3);
    // The translation puts the array's top at height 10.
    math::Matrix4T m = math::MakeTranslation(2, 3, 10);
    node->setTransform(m);
    f.adapter->AddNode(node, false, true, false, ModelAdapter::Only);
    f.select({node});
    EXPECT_EQ(panel.number("Beam_Modules"), 3);
    EXPECT_NEAR(panel.number("Beam_TopPosition"), 10.0, 1e-4);
    // Three modules span 10 - 7.045 = 2.955, so 0.985 each; the centre is halfway, at 10 - 1.4775
    // = 8.5225.
    EXPECT_NEAR(panel.number("Beam_CenterPosition"), 8.5225, 1e-4);
    EXPECT_NEAR(panel.number("Beam_BottomPosition"), 7.045, 1e-4);
    EXPECT_EQ(panel.text("Beam_Beams"), "Single");
    EXPECT_EQ(panel.text("Beam_Manual1"), "Steer / Spread");

    // Ten degrees, converted to radians.
    node->setPitch(10 * kPi / 180);
    auto entity = f.entityOf(node);
    // The entity is updated from the node first, so the panel is filled from the entity's new
    // pitch.
    view::UpdateBeamSpeakerEntity(node, entity);
    f.adapter->UpdateEntityProperties(entity);
    // The panel shows the entity's pitch negated; with a positive pitch set, the panel value is
    // below zero.
    EXPECT_NEAR(panel.number("Beam_PitchPosition"), -entity->pitch(), 1e-4);
    EXPECT_LT(panel.number("Beam_PitchPosition"), 0.0);
    // Detached before the panel on this stack goes away.
    f.list->setPropertiesGrid(nullptr);
}

TEST(SpeakerTabFrame, WithoutAPanelValuesAreIgnoredAndHeightsCollapseToTheTop)
{
    REQUIRE_STANDARD_PACKAGE();
    SpeakerFixture f;
    auto node = f.add();
    ASSERT_TRUE(node);
    // Deselecting first makes the next selection a real change, so the log captured below holds
    // only that selection's messages.
    f.select({});
    LogCapture log;
    f.select({node});
    // With no panel bound, each field is looked up, logged as missing and skipped; nothing fails.
    EXPECT_TRUE(log.contains("Unable to find property for Beam_Modules"));
    // No panel means no heights to work from, so the length comes out as zero.
    EXPECT_EQ(f.adapter->getArrayLength(), 0.0);
    // The list row keeps the array's name even without a panel.
    EXPECT_EQ(f.list->rowData(node->id())->nameItem()->text(), "Pyxo10 Array 1");
}

TEST(SpeakerTabFrame, SurfacesAreFaintReadOnlyContext)
{
    REQUIRE_STANDARD_PACKAGE();
    SpeakerFixture f;
    // A 10 by 10 floor square, added straight to the venue root, outside the adapter.
    auto surface = QuadNode::create("Floor", {0, 5, 0}, {10, 5, 0}, {10, -5, 0}, {0, -5, 0}, Qt::gray, 1.2, 0);
    ProjectDefinition::instance().venue().root()->addChild(surface);
    // The adapter only takes the venue's surfaces when asked to reload them.
    f.adapter->ReloadSurfaces();
    auto entity = std::dynamic_pointer_cast<view::QuadEntity>(f.adapter->Links().EntityForNode(surface));
    ASSERT_TRUE(entity);
    // Drawn at 30 percent opacity.
    EXPECT_NEAR(entity->opacity(), 0.3, 1e-12);
    EXPECT_FALSE(f.adapter->IsSelectable(entity));
    EXPECT_FALSE(f.adapter->IsHitTestable(entity));
    // Not selectable or hit-testable in the views, yet the adapter still allows its name to
    // change.
    EXPECT_TRUE(f.adapter->CanModify(surface, BoundProperty::Entity_Name));
    // Surfaces get no row in the loudspeaker list.
    EXPECT_EQ(f.list->rowData(surface->id()), nullptr);
    // A second reload replaces the surface instead of doubling it.
    f.adapter->ReloadSurfaces();
    int quads = 0;
    // Counts surface entities in the plan view after the second reload.
    for (const auto& e : f.plan->entities())
        quads += std::dynamic_pointer_cast<view::QuadEntity>(e) != nullptr;
    EXPECT_EQ(quads, 1);
}

// Taking the venue's surfaces, at once or when the hidden tab next shows,
// holds the window longer the more there are: from as many items as make an
// edit long, the wait cursor shows meanwhile.
TEST(SpeakerTabFrame, TakingManySurfacesShowsTheWaitCursor)
{
    REQUIRE_STANDARD_PACKAGE();
    // The two counts sit on either side of the threshold: one below it and exactly at it.
    for (const std::size_t count : {WaitCursor::kManyItems - 1, WaitCursor::kManyItems}) {
        SCOPED_TRACE(count);
        SpeakerFixture f;
        const Node::Ptr& root = ProjectDefinition::instance().venue().root();
        for (std::size_t i = 0; i < count; ++i) {
            // Each surface is 10 wide and starts 12 apart, so none overlap.
            const double x = 12.0 * double(i);
            root->addChild(QuadNode::create("Floor " + std::to_string(i), {x, 5, 0}, {x + 10, 5, 0},
                                            {x + 10, -5, 0}, {x, -5, 0}, Qt::gray, 1.2, 0));
        }
        std::vector<int> seen;
        f.adapter->cursors = &seen;
        // Taking the surfaces runs CreateEntity once per surface, and each call records the
        // override cursor at that moment.
        f.adapter->handleSurfacesChanged();
        f.adapter->cursors = nullptr;
        // Below the threshold no override cursor is set (-1); at or above it, every entity is made
        // under the wait cursor.
        const int expected = count >= WaitCursor::kManyItems ? int(Qt::WaitCursor) : -1;
        EXPECT_EQ(seen, std::vector<int>(count, expected));
        // The override is popped again once all surfaces are taken.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "and the cursor is restored after it";
    }
}

TEST(SpeakerTabGeometry, MinimumSplBoxWidensTo30MinusWidthAndRaisesTo5)
{
    struct Row
    {
        double w, h, wantW, wantH;
    };
    // Reading the rows, the width becomes the larger of w and 30 - w, and the height the larger of
    // h and 5: 4 x 2 gives 26 x 5, 14 x 8 gives 16 x 8, and 20 x 8 stays as it is.
    const Row rows[] = {{4, 2, 26, 5}, {10, 3, 20, 5}, {14, 8, 16, 8}, {20, 8, 20, 8}, {15, 5, 15, 5}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.w << " x " << r.h);
        // Corners of a w by h rectangle in the x-z plane, with p4 at the origin and p1 along x.
        math::Vec3 p1{r.w, 0, 0}, p2{r.w, 0, r.h}, p3{0, 0, r.h}, p4{0, 0, 0};
        // Called with no node; the four points are changed in place.
        SpeakerTabAdapter::EnsureMinimumSplBox(nullptr, p1, p2, p3, p4);
        EXPECT_NEAR((p1 - p4).length(), r.wantW, 1e-9);
        EXPECT_NEAR((p2 - p3).length(), r.wantW, 1e-9);
        EXPECT_NEAR((p2 - p1).length(), r.wantH, 1e-9);
        EXPECT_NEAR((p3 - p4).length(), r.wantH, 1e-9);
        // Widened symmetrically about the middle.
        EXPECT_NEAR((p1.x + p4.x) / 2, r.w / 2, 1e-9);
    }
    LogCapture log;
    // Zero width: p1 and p4 coincide.
    math::Vec3 p1{0, 0, 0}, p2{0, 0, 3}, p3{0, 0, 3}, p4{0, 0, 0};
    SpeakerTabAdapter::EnsureMinimumSplBox(nullptr, p1, p2, p3, p4);
    // The degenerate box is left untouched; only a log message reports it.
    EXPECT_EQ(p1.x, 0.0);
    EXPECT_EQ(p4.x, 0.0);
    EXPECT_TRUE(log.contains("Width or height too small in EnsureMinimumSplBox"));
}

TEST(SpeakerTabGeometry, MedialPlaneRunsAlongTheArrayFacingAcrossTheScene)
{
    REQUIRE_STANDARD_PACKAGE();
    SpeakerFixture f;
    // Floor from x 0 to 30 and y -5 to 5, added through the adapter, so it counts in the scene
    // box.
    auto surface = QuadNode::create("Floor", {0, 5, 0}, {30, 5, 0}, {30, -5, 0}, {0, -5, 0}, Qt::gray, 1.2, 0);
    f.adapter->AddNode(surface, false, true, false, ModelAdapter::Only);
    auto node = makeArray(1);
    node->setTransform(math::MakeTranslation(5, 0, 4));
    f.adapter->AddNode(node, false, true, false, ModelAdapter::Only);
    // The box over every entity in the scene; the plane's extents below are measured against it.
    const math::BBox box = f.adapter->EntitiesBoundingBox(false);

    math::Vec3 p1, p2, p3, p4;
    // Fills the four corners in place from the array's position and yaw.
    f.adapter->GetMedialPlane(node, p1, p2, p3, p4);
    // Facing +x at yaw 0: the plane y = 0 over the whole scene in x, 3 m above its top.
    EXPECT_NEAR(p1.y, 0.0, 1e-9);
    EXPECT_NEAR(p3.y, 0.0, 1e-9);
    EXPECT_NEAR(p1.x, box.max.x, 1e-9);
    EXPECT_NEAR(p4.x, box.min.x, 1e-9);
    // The plane runs from the bottom of the scene box up to 3 above its top.
    EXPECT_NEAR(p1.z, box.min.z, 1e-9);
    EXPECT_NEAR(p2.z, box.max.z + 3, 1e-9);

    // Turned a quarter: the plane runs along y through the array.
    node->setZRotation(kPi / 2);
    f.adapter->GetMedialPlane(node, p1, p2, p3, p4);
    EXPECT_NEAR(p1.x, 5.0, 1e-9);
    EXPECT_NEAR(p4.x, 5.0, 1e-9);
    EXPECT_GT(p1.y, p4.y);
    // Its length is 30 minus the box's y span, the same widening as in the test above whenever
    // that span is under 15.
    EXPECT_NEAR((p1 - p4).length(), 30 - (box.max.y - box.min.y), 1e-9);
}

// Each table edit of one of two arrays, done, undone and redone: one undo step
// with its text, the old state back on undo, the new state on redo, the other
// array untouched; a locked array makes no step.
TEST(SpeakerTabUndo, EveryTableEditIsOneStepAndALockedArrayTakesOnlyItsUnlock)
{
    REQUIRE_STANDARD_PACKAGE();
    SpeakerFixture f;
    auto a = f.add();
    auto other = f.add();
    ASSERT_TRUE(a && other);
    // Two beams, so the second beam's gain and smoothing have something to change; the entity is
    // updated to match.
    a->setBeamCount(2);
    view::UpdateBeamSpeakerEntity(a, f.entityOf(a));
    ASSERT_EQ(a->getBeamCount(), 2u);
    Adapter& ad = *f.adapter;
    using Edit = std::function<void()>;
    struct Row
    {
        const char* text;
        Edit edit;
    };
    // Each row gives the undo text expected on the stack and an edit made through the adapter with
    // the undo flag set.
    const Row rows[] = {
        {"Modify Pyxo10 Array 1 name", [&] { ad.SetStringValue(a, BoundProperty::Entity_Name, "Front fill", true); }},
        {"Modify Pyxo10 Array 1 name", [&] { ad.SetStringValue(a, BoundProperty::Beam_Comments, "hung left", true); }},
        {"Modify Pyxo10 Array 1 visible", [&] { ad.SetBoolValue(a, BoundProperty::Entity_Visibility, false, true); }},
        {"Modify Pyxo10 Array 1 mute", [&] { ad.SetBoolValue(a, BoundProperty::Entity_Mute, true, true); }},
        {"Modify Pyxo10 Array 1 delay", [&] { ad.SetDoubleValue(a, BoundProperty::Cluster_Delay, 12.5, true); }},
        {"Modify Pyxo10 Array 1 gain", [&] { ad.SetBeamDoubleValue(a, BoundProperty::Beam_MainGain1, -6.0, true); }},
        {"Modify Pyxo10 Array 1 gain", [&] { ad.SetBeamDoubleValue(a, BoundProperty::Beam_MainGain2, -3.0, true); }},
        {"Modify Pyxo10 Array 1 smoothing",
         [&] { ad.SetBeamBoolValue(a, BoundProperty::Beam_Smoothing1, !a->getSmoothing(0), true); }},
        {"Modify Pyxo10 Array 1 smoothing",
         [&] { ad.SetBeamBoolValue(a, BoundProperty::Beam_Smoothing2, !a->getSmoothing(1), true); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // Cleared for each row, so the row's edit is the only step counted.
        stack().clear();
        const ArrayState before = stateOf(f, a);
        const ArrayState otherBefore = stateOf(f, other);
        r.edit();
        // One edit makes exactly one step.
        ASSERT_EQ(stack().count(), 1);
        EXPECT_EQ(stack().text(0), r.text);
        const ArrayState after = stateOf(f, a);
        // A row whose edit changes nothing would pass undo and redo trivially; this makes sure it
        // changed.
        EXPECT_FALSE(after == before);
        stack().undo();
        EXPECT_TRUE(stateOf(f, a) == before);
        stack().redo();
        EXPECT_TRUE(stateOf(f, a) == after);
        // The second array must come through the edit, undo and redo untouched.
        EXPECT_TRUE(stateOf(f, other) == otherBefore);
        EXPECT_EQ(stack().count(), 1);
        // Undoing again returns a to its starting state, so each row begins from the same array.
        stack().undo();
    }

    // Locked: every edit refused without a step; the unlock still goes through.
    stack().clear();
    ad.SetBoolValue(a, BoundProperty::Entity_Lock, true, true);
    ASSERT_TRUE(a->isLocked());
    // Cleared after the lock, so the lock's own step is not counted against the edits below.
    stack().clear();
    const ArrayState locked = stateOf(f, a);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        r.edit();
        // Each edit on a locked array is refused: no step and no change to anything stateOf reads.
        EXPECT_EQ(stack().count(), 0);
        EXPECT_TRUE(stateOf(f, a) == locked);
    }
    // The lock itself can still be cleared, and that makes one step.
    ad.SetBoolValue(a, BoundProperty::Entity_Lock, false, true);
    EXPECT_FALSE(a->isLocked());
    EXPECT_EQ(stack().count(), 1);
    stack().clear();
}

TEST(SpeakerTabUndo, BeamValuesShowWhatTheEngineKept)
{
    REQUIRE_STANDARD_PACKAGE();
    SpeakerFixture f;
    auto a = f.add();
    ASSERT_TRUE(a);
    // A gain far beyond the engine's limit comes back as the limit.
    f.adapter->SetBeamDoubleValue(a, BoundProperty::Beam_MainGain1, 500.0, false);
    EXPECT_EQ(f.entityOf(a)->beam(0).gain(), a->getBeamGain(0));
    EXPECT_LT(a->getBeamGain(0), 500.0);
    stack().clear();
}

TEST(SpeakerTabUndo, BeamTablesRefuseUnknownIdsAndNoReplayPushesACommand)
{
    REQUIRE_STANDARD_PACKAGE();
    SpeakerFixture f;
    auto a = f.add();
    ASSERT_TRUE(a);
    stack().clear();
    {
        LogCapture log;
        // This id is not one of the beam values this setter takes, so it is logged and nothing is
        // pushed.
        f.adapter->SetBeamDoubleValue(a, BoundProperty::Beam_TopRearDistance1, 1.0, true);
        EXPECT_TRUE(log.contains("Unknown field id in process generic value"));
        EXPECT_EQ(stack().count(), 0);
    }
    // A long name set, undone and redone adds exactly one step, and the name
    // comes back to the list row in each replay.
    const std::string longName(60, 'n');
    ArrayPanel panel;
    f.list->setPropertiesGrid(&panel);
    // Counts entitiesChanged signals for the check at the end.
    QSignalSpy changed(f.adapter.get(), &ModelAdapter::entitiesChanged);
    f.adapter->SetStringValue(a, BoundProperty::Entity_Name, longName, true);
    // The list row follows the name on the edit and on each undo and redo.
    EXPECT_EQ(f.list->rowData(a->id())->nameItem()->text(), QString::fromStdString(longName));
    stack().undo();
    EXPECT_EQ(f.list->rowData(a->id())->nameItem()->text(), "Pyxo10 Array 1");
    stack().redo();
    EXPECT_EQ(f.list->rowData(a->id())->nameItem()->text(), QString::fromStdString(longName));
    // Undo and redo move through the same step; no new command is pushed.
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(a->name(), longName);
    // Direct beam edits do not announce a change; the generic road does.
    const int before = changed.count();
    // A direct beam edit does not emit entitiesChanged.
    f.adapter->SetBeamBoolValue(a, BoundProperty::Beam_Smoothing1, true, false);
    EXPECT_EQ(changed.count(), before);
    // The generic setter emits it once.
    f.adapter->SetBoolValue(a, BoundProperty::Entity_Mute, true, false);
    EXPECT_EQ(changed.count(), before + 1);
    // Detached before the panel on this stack goes away.
    f.list->setPropertiesGrid(nullptr);
    stack().clear();
}

// The clipboard is shared with the venue tab: surfaces copied there are left
// out here, and an array comes back with its modules and beam on the next
// free spot at its own height.
TEST(SpeakerTabClipboard, ArrayCopiesKeepModulesAndBeamsAndSurfacesAreLeftOut)
{
    REQUIRE_STANDARD_PACKAGE();
    SpeakerFixture f;
    const auto array = f.add();
    ASSERT_TRUE(array);
    array->setSteering(0, 0.2);
    const auto surface = QuadNode::create("Surface 1", {0, 5, 0}, {15, 5, 0}, {15, -5, 0}, {0, -5, 0},
                                          QColor(1, 2, 3), 1.0, 0.0);
    // Two snapshots of a surface put on the shared clipboard, as the venue tab would.
    NodeClipboard::Instance().Set({ModelAdapter::SnapshotNode(*surface), ModelAdapter::SnapshotNode(*surface)}, 0);
    stack().clear();
    const auto nodesBefore = f.adapter->Links().All().nodes;
    // Nothing on the clipboard is accepted, so no macro is pushed and no nodes are added.
    f.adapter->Paste();
    EXPECT_EQ(stack().count(), 0) << "nothing accepted, no macro";
    EXPECT_EQ(f.adapter->Links().All().nodes, nodesBefore);

    f.select({array});
    // Copies the selected array to the clipboard, replacing the surfaces.
    f.adapter->CopySelected(false, 0);
    f.adapter->Paste();
    // The whole paste is one undo step named after the copy.
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Add Copy 1 of Pyxo10 Array 1"));
    std::shared_ptr<BeamSpeakerClusterNode> copy;
    // The copy is the one node that was not there before pasting.
    for (const auto& node : f.adapter->Links().All().nodes)
        if (!nodesBefore.count(node))
            copy = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->childCount(), array->childCount());
    ASSERT_EQ(copy->getBeamCount(), 1u);
    // The steering set on the source before copying comes through.
    EXPECT_NEAR(copy->getSteering(0), 0.2, 1e-6);
    const math::Mat4& m = copy->localTransform();
    // The copy's placement, read from the translation column of its local transform.
    EXPECT_NEAR(m(0, 3), 1.206, 1e-9);
    EXPECT_NEAR(m(1, 3), 1.0, 1e-9);
    EXPECT_NEAR(m(2, 3), 3.0, 1e-9);

    // Undoing the paste removes the copy from the venue and from the adapter's links.
    stack().undo();
    EXPECT_EQ(ProjectDefinition::instance().venue().root()->findById(copy->id()), nullptr);
    EXPECT_EQ(f.adapter->Links().All().nodes, nodesBefore);
    stack().clear();
}
