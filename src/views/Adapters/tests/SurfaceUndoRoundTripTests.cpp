// Every surface edit of the venue tab, done, undone and redone, compared as a
// designer would compare it: the project saved before the edit, after it,
// after its undo and after its redo, the list's rows in their order, and the
// order in which both tabs draw the surfaces and their maps. Deleted surfaces
// come back at their places in the venue, in the list and in every view.
#include "src/math/tests/Angles.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Adapters/tests/SavedProject.h"
#include "src/views/Adapters/tests/Shortcuts.h"
#include "src/views/Adapters/tests/VenueFixture.h"
#include "src/views/Render/FieldEntity.h"
#include "testing/UndoStack.h"

#include <QStringList>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;

namespace {

// The loudspeakers tab beside the venue tab, wired as the main window wires
// them: it draws the venue's surfaces and their maps.
struct SpeakerTab
{
    explicit SpeakerTab(VenueFixture& f)
        : list(new EntitySelectionControl(EntitySelectionControl::Loudspeakers, QStringLiteral("SpeakerTab"), &tab))
        , plan(new view::VenueView3D(&tab))
        , side(new view::VenueView3D(&tab))
        , adapter(std::make_unique<SpeakerTabAdapter>(list, &tab))
    {
        prepareView(*plan, 800, 500, true);
        prepareView(*side, 800, 300, false);
        adapter->SetPlanView(plan);
        adapter->SetSideView(side);
        adapter->splAdapter = f.spl.get();
        QObject::connect(f.spl.get(), &SplAdapter::EntityUpdate, adapter.get(), &SpeakerTabAdapter::SplEntityUpdate);
        QObject::connect(f.adapter.get(), &ModelAdapter::entitiesChanged, adapter.get(),
                         &SpeakerTabAdapter::handleSurfacesChanged);
        adapter->Reset(true);
    }
    ~SpeakerTab() { adapter->splAdapter = nullptr; }

    QWidget tab;
    EntitySelectionControl* list;
    view::VenueView3D* plan;
    view::VenueView3D* side;
    std::unique_ptr<SpeakerTabAdapter> adapter;
};

// The names of the surfaces a view draws, in its drawing order.
QStringList drawnSurfaces(const view::VenueView3D& view, const ModelAdapter& adapter)
{
    QStringList names;
    for (const view::EntityPtr& entity : view.entities())
        if (std::dynamic_pointer_cast<view::QuadEntity>(entity))
            if (const Node::Ptr node = adapter.Links().NodeForEntity(entity))
                names << QString::fromStdString(node->name());
    return names;
}

// The names of the surfaces whose maps a view draws, in its drawing order.
QStringList drawnMaps(const view::VenueView3D& view, const SplAdapter& spl)
{
    QStringList names;
    for (const view::EntityPtr& entity : view.entities())
        for (const auto& pairing : spl.pairings())
            if (pairing->entity == entity && pairing->node)
                names << QString::fromStdString(pairing->node->name());
    return names;
}

struct Project
{
    QString saved;
    QStringList rows;
    // Drawn by the venue tab's plan and side views, the loudspeakers tab's
    // plan view, and the maps in that view.
    QStringList plan, side, speakerPlan, maps;
    bool operator==(const Project& o) const
    {
        return saved == o.saved && rows == o.rows && plan == o.plan && side == o.side &&
               speakerPlan == o.speakerPlan && maps == o.maps;
    }
};

std::ostream& operator<<(std::ostream& out, const Project& p)
{
    return out << "rows " << p.rows.join(", ").toStdString() << " | plan " << p.plan.join(", ").toStdString()
               << " | side " << p.side.join(", ").toStdString() << " | loudspeakers tab "
               << p.speakerPlan.join(", ").toStdString() << " | maps " << p.maps.join(", ").toStdString();
}

Project projectOf(const VenueFixture& f, const SpeakerTab& speakers)
{
    Project p{savedProjectText(), {}, {}, {}, {}, {}};
    for (int r = 0; r < f.list->rowCount(); ++r)
        p.rows << (f.list->item(r, 1) ? f.list->item(r, 1)->text() : QString());
    p.plan = drawnSurfaces(*f.plan, *f.adapter);
    p.side = drawnSurfaces(*f.side, *f.adapter);
    p.speakerPlan = drawnSurfaces(*speakers.plan, *speakers.adapter);
    p.maps = drawnMaps(*speakers.plan, *f.spl);
    return p;
}

void selectSurfaces(VenueFixture& f, const std::vector<Node::Ptr>& nodes)
{
    std::vector<view::EntityPtr> entities;
    for (const Node::Ptr& node : nodes)
        entities.push_back(f.adapter->Links().EntityForId(node->id()));
    f.adapter->SetSelection(true, entities, true, false);
}

struct Case
{
    const char* what;
    std::function<void(VenueFixture&, const std::vector<Node::Ptr>&)> edit;
};

} // namespace

// One window for the whole table; the surfaces are made anew for each case.
TEST(SurfaceUndoRoundTrip, UndoAndRedoGiveBackTheWholeProjectAsItWasBeforeAndAfter)
{
    using Nodes = std::vector<Node::Ptr>;
    const std::vector<Case> cases = {
        {"name", [](VenueFixture& f, const Nodes& n) { f.rowEdit(n[0], "Entity_Name", QStringLiteral("Balcony")); }},
        {"colour",
         [](VenueFixture& f, const Nodes& n) {
             f.rowEdit(n[0], "Entity_Color", QVariant::fromValue(QColor(20, 200, 90)));
         }},
        {"transparency", [](VenueFixture& f, const Nodes& n) { f.rowEdit(n[0], "Entity_Transparency", false); }},
        {"visibility", [](VenueFixture& f, const Nodes& n) { f.rowEdit(n[0], "Entity_Visibility", false); }},
        {"lock", [](VenueFixture& f, const Nodes& n) { f.rowEdit(n[0], "Entity_Lock", true); }},
        {"listener height", [](VenueFixture& f, const Nodes&) { f.panelEdit("Quad_ListenerHeight", 2.5); }},
        {"listener height switch",
         [](VenueFixture& f, const Nodes&) { f.panelEdit("Quad_ListenerHeightEnabled", false); }},
        {"front width", [](VenueFixture& f, const Nodes&) { f.panelEdit("Quad_FrontWidth", 20.0); }},
        {"corner", [](VenueFixture& f, const Nodes&) { f.panelEdit("Quad_P1X", 4.0); }},
        {"rotation", [](VenueFixture& f, const Nodes&) { f.panelEdit("Quad_Rotation", kPi / 2); }},
        {"delete of one surface", [](VenueFixture& f, const Nodes&) { f.toolbar("Toolbar_DeleteEntity"); }},
        {"delete of the third of four",
         [](VenueFixture& f, const Nodes& n) {
             selectSurfaces(f, {n[2]});
             f.toolbar("Toolbar_DeleteEntity");
         }},
        {"delete of two surfaces",
         [](VenueFixture& f, const Nodes& n) {
             selectSurfaces(f, {n[0], n[2]});
             f.toolbar("Toolbar_DeleteEntity");
         }},
        {"delete of the second and fourth",
         [](VenueFixture& f, const Nodes& n) {
             selectSurfaces(f, {n[1], n[3]});
             f.toolbar("Toolbar_DeleteEntity");
         }},
        // Rows taken out in one run leave the list together at its end.
        {"delete of two neighbouring surfaces",
         [](VenueFixture& f, const Nodes& n) {
             selectSurfaces(f, {n[0], n[1]});
             f.toolbar("Toolbar_DeleteEntity");
         }},
        {"cut of the second",
         [](VenueFixture& f, const Nodes& n) {
             selectSurfaces(f, {n[1]});
             pressShortcut(*f.adapter, QKeySequence::Cut);
         }},
    };

    VenueFixture f;
    SpeakerTab speakers(f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.adapter->Reset(true);
        Nodes nodes;
        for (int i = 0; i < 4; ++i) {
            f.adapter->AddNewItem(false);
            nodes.push_back(f.root()->children().back());
        }
        f.select(nodes[0]);
        stack().clear();

        const Project before = projectOf(f, speakers);
        c.edit(f, nodes);
        EXPECT_EQ(stack().count(), 1);
        if (stack().count() != 1)
            continue;
        const Project after = projectOf(f, speakers);
        EXPECT_FALSE(after == before);
        stack().undo();
        EXPECT_EQ(projectOf(f, speakers), before) << "after undo";
        stack().redo();
        EXPECT_EQ(projectOf(f, speakers), after) << "after redo";
        stack().undo();
        EXPECT_EQ(projectOf(f, speakers), before) << "after the second undo";
    }
    f.adapter->Reset(true);
    stack().clear();
}
