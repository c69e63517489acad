// Every surface edit of the venue tab, done, undone and redone, compared as a
// designer would compare it: the project saved before the edit, after it,
// after its undo and after its redo, and the list's rows in their order.
// Deleted surfaces come back at their places in the venue and in the list.
#include "src/math/tests/Angles.h"
#include "src/views/Adapters/tests/SavedProject.h"
#include "src/views/Adapters/tests/VenueFixture.h"
#include "testing/UndoStack.h"

#include <QStringList>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;

namespace {

struct Project
{
    QString saved;
    QStringList rows;
    bool operator==(const Project& o) const { return saved == o.saved && rows == o.rows; }
};

std::ostream& operator<<(std::ostream& out, const Project& p)
{
    return out << "rows " << p.rows.join(", ").toStdString();
}

Project projectOf(const VenueFixture& f)
{
    Project p{savedProjectText(), {}};
    for (int r = 0; r < f.list->rowCount(); ++r)
        p.rows << (f.list->item(r, 1) ? f.list->item(r, 1)->text() : QString());
    return p;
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
        {"delete of two surfaces",
         [](VenueFixture& f, const Nodes& n) {
             f.adapter->SetSelection(true,
                                     {f.adapter->Links().EntityForId(n[0]->id()),
                                      f.adapter->Links().EntityForId(n[2]->id())},
                                     true, false);
             f.toolbar("Toolbar_DeleteEntity");
         }},
        // Rows taken out in one run leave the list together at its end.
        {"delete of two neighbouring surfaces",
         [](VenueFixture& f, const Nodes& n) {
             f.adapter->SetSelection(true,
                                     {f.adapter->Links().EntityForId(n[0]->id()),
                                      f.adapter->Links().EntityForId(n[1]->id())},
                                     true, false);
             f.toolbar("Toolbar_DeleteEntity");
         }},
    };

    VenueFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.adapter->Reset(true);
        Nodes nodes;
        for (int i = 0; i < 3; ++i) {
            f.adapter->AddNewItem(false);
            nodes.push_back(f.root()->children().back());
        }
        f.select(nodes[0]);
        stack().clear();

        const Project before = projectOf(f);
        c.edit(f, nodes);
        EXPECT_EQ(stack().count(), 1);
        if (stack().count() != 1)
            continue;
        const Project after = projectOf(f);
        EXPECT_FALSE(after == before);
        stack().undo();
        EXPECT_EQ(projectOf(f), before) << "after undo";
        stack().redo();
        EXPECT_EQ(projectOf(f), after) << "after redo";
        stack().undo();
        EXPECT_EQ(projectOf(f), before) << "after the second undo";
    }
    f.adapter->Reset(true);
    stack().clear();
}
