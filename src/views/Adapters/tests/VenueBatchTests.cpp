// Edits of many surfaces at once (paste, delete) and their undo and redo,
// with the surface list shown: the list ends with one row per surface of the
// venue, in the venue's order, each row's cells its own, and the selection
// the edit leaves; while such an edit holds the program, the wait cursor
// shows, and only then.
#include "src/data/Scene/QuadNode.h"
#include "src/views/Adapters/WaitCursor.h"
#include "src/views/Adapters/tests/VenueFixture.h"
#include "src/views/GridControl/BoundPropertyEvent.h"
#include "testing/UndoStack.h"

#include <QApplication>
#include <QCursor>
#include <QItemSelectionModel>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;

namespace {

// The fixture's list shown in a window of its own for the test, and given
// back to its tab afterwards.
struct ShownList
{
    explicit ShownList(VenueFixture& f) : f(f)
    {
        f.list->setParent(&window);
        window.resize(500, 300);
        f.list->resize(500, 300);
        window.show();
        f.list->show();
    }
    ~ShownList()
    {
        f.list->hide();
        f.list->setParent(&f.tab);
    }
    VenueFixture& f;
    QWidget window;
};

std::vector<std::string> venueNames(VenueFixture& f)
{
    std::vector<std::string> names;
    for (const Node::Ptr& node : f.root()->children())
        names.push_back(node->name());
    return names;
}

// The rows' names in table order, after checking that every table row shows
// the cells of the row object in the same place.
std::vector<std::string> listNames(VenueFixture& f)
{
    std::vector<std::string> names;
    const auto& rows = f.list->rows();
    EXPECT_EQ(f.list->rowCount(), int(rows.size()));
    for (int i = 0; i < f.list->rowCount() && i < int(rows.size()); ++i) {
        const EntitySelectionData& row = *rows[std::size_t(i)];
        EXPECT_EQ(f.list->item(i, 1), row.nameItem()) << "row " << i;
        EXPECT_EQ(f.list->cellWidget(i, 0), row.colorContainer()) << "row " << i;
        EXPECT_EQ(f.list->cellWidget(i, 4), row.lockContainer()) << "row " << i;
        EXPECT_EQ(f.list->rowOfEntity(row.id()), i);
        names.push_back(row.nameItem()->text().toStdString());
    }
    return names;
}

// The names of the selected surfaces, as the tab and as the list hold them.
std::vector<std::string> selectedNames(VenueFixture& f)
{
    std::vector<std::string> names;
    for (Id id : f.adapter->Selection().Selected())
        names.push_back(f.adapter->Links().NodeForId(id)->name());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> listSelectedNames(VenueFixture& f)
{
    std::vector<std::string> names;
    for (const QModelIndex& index : f.list->selectionModel()->selectedRows(1))
        names.push_back(f.list->item(index.row(), 1)->text().toStdString());
    std::sort(names.begin(), names.end());
    return names;
}

void selectNamed(VenueFixture& f, const std::vector<std::string>& names)
{
    std::vector<view::EntityPtr> entities;
    for (const Node::Ptr& node : f.root()->children())
        if (std::find(names.begin(), names.end(), node->name()) != names.end())
            entities.push_back(f.adapter->Links().EntityForId(node->id()));
    f.adapter->SetSelection(true, entities, true, false);
}

using Names = std::vector<std::string>;

} // namespace

TEST(VenueBatch, TheListFollowsEveryStepOfAnEditOfManySurfaces)
{
    VenueFixture f;
    ShownList shown(f);
    for (int i = 0; i < 5; ++i)
        f.adapter->AddNewItem(false);
    stack().clear();

    const Names five = {"Surface 1", "Surface 2", "Surface 3", "Surface 4", "Surface 5"};
    const Names pasted = {"Surface 1", "Surface 2", "Surface 3", "Surface 4", "Surface 5", "Copy 1 of Surface 2",
                          "Copy 1 of Surface 4"};
    const Names left = {"Surface 1", "Surface 5", "Copy 1 of Surface 2", "Copy 1 of Surface 4"};
    // Each step, the venue it leaves (in order, or as a set where an undo
    // puts surfaces back) and the surfaces it leaves selected.
    const struct
    {
        const char* step;
        std::function<void()> run;
        Names venue;
        bool ordered;
        Names selected;
    } steps[] = {
        {"paste of two",
         [&] {
             selectNamed(f, {"Surface 2", "Surface 4"});
             f.adapter->CopySelected(false, 0);
             f.adapter->Paste();
         },
         pasted, true, {"Copy 1 of Surface 2", "Copy 1 of Surface 4"}},
        {"its undo", [&] { f.toolbar("Toolbar_Undo"); }, five, true, {}},
        {"its redo", [&] { f.toolbar("Toolbar_Redo"); }, pasted, true, {}},
        {"delete of three",
         [&] {
             selectNamed(f, {"Surface 2", "Surface 3", "Surface 4"});
             f.toolbar("Toolbar_DeleteEntity");
         },
         left, true, {}},
        // The first surface of the deleted run comes back selected.
        {"its undo", [&] { f.toolbar("Toolbar_Undo"); }, pasted, false, {"Surface 2"}},
        {"its redo", [&] { f.toolbar("Toolbar_Redo"); }, left, true, {}},
        {"and its undo again", [&] { f.toolbar("Toolbar_Undo"); }, pasted, false, {"Surface 2"}},
        {"the paste undone under it", [&] { f.toolbar("Toolbar_Undo"); }, five, false, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.run();
        // As between two keys: the list's own selection reports are let go.
        QCoreApplication::processEvents();
        // Where the venue puts a surface, the list puts its row.
        const Names venue = venueNames(f);
        EXPECT_EQ(listNames(f), venue);
        Names sorted = venue, expected = step.venue;
        if (!step.ordered) {
            std::sort(sorted.begin(), sorted.end());
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(sorted, expected);
        EXPECT_EQ(selectedNames(f), step.selected);
        EXPECT_EQ(listSelectedNames(f), step.selected);
        EXPECT_TRUE(f.list->isVisible()) << "the list is shown again at the end of the edit";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// The cursor seen from inside the edit, when the venue is told of the change.
TEST(VenueBatch, TheWaitCursorShowsDuringAnEditOfManySurfacesOnly)
{
    for (const std::size_t count : {std::size_t(1), WaitCursor::kManyItems}) {
        SCOPED_TRACE(count);
        VenueFixture f;
        for (std::size_t i = 0; i < count; ++i)
            f.adapter->AddNewItem(false);
        f.adapter->SelectAll();
        f.adapter->CopySelected(false, 0);
        stack().clear();

        std::vector<int> seen;
        QObject::connect(f.adapter.get(), &ModelAdapter::entitiesChanged, [&seen] {
            const QCursor* cursor = QApplication::overrideCursor();
            seen.push_back(cursor ? int(cursor->shape()) : -1);
        });
        const int expected = count >= WaitCursor::kManyItems ? int(Qt::WaitCursor) : -1;
        const struct
        {
            const char* edit;
            std::function<void()> run;
        } edits[] = {
            {"paste", [&] { f.adapter->Paste(); }},
            {"undo", [&] { f.toolbar("Toolbar_Undo"); }},
            {"redo", [&] { f.toolbar("Toolbar_Redo"); }},
            {"delete",
             [&] {
                 f.adapter->SelectAll();
                 f.toolbar("Toolbar_DeleteEntity");
             }},
            {"undo of the delete", [&] { f.toolbar("Toolbar_Undo"); }},
        };
        for (const auto& edit : edits) {
            SCOPED_TRACE(edit.edit);
            seen.clear();
            edit.run();
            EXPECT_EQ(seen, std::vector<int>{expected}) << "the venue is told once, during the edit";
            EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "and the cursor is restored after it";
        }
        EXPECT_EQ(f.root()->children().size(), 2 * count);
    }
}
