// One road for every selection change: the set, the entities' flags, exactly
// one selection adorner per selected entity and view, and the list rows.
#include "src/views/Adapters/tests/ViewsFixture.h"
#include "testing/LogCapture.h"

#include <QItemSelectionModel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;

namespace {

// The adorners of each kind an entity carries in a view.
std::map<int, int> adornerKinds(view::VenueView3D* v, const view::EntityPtr& entity)
{
    std::map<int, int> kinds;
    for (const view::EntityPtr& e : v->entities()) {
        auto adorner = std::dynamic_pointer_cast<KindAdorner>(e);
        if (adorner && adorner->adorned == entity)
            ++kinds[adorner->kind];
    }
    return kinds;
}

std::vector<int> selectedRows(EntitySelectionControl& list)
{
    std::vector<int> rows;
    for (const QModelIndex& index : list.selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

TEST(AdapterSelection, EveryRoadKeepsSetFlagsAdornersAndRowsInStep)
{
    ViewsFixture f;
    AdornedAdapter& a = *f.adapter;
    auto nodeA = a.AddShownSurface("A", 0, 0);
    auto nodeB = a.AddShownSurface("B", 20, 0);
    auto nodeC = a.AddShownSurface("C", 40, 0);
    const view::EntityPtr A = a.EntityOf(nodeA);
    const view::EntityPtr B = a.EntityOf(nodeB);
    const view::EntityPtr C = a.EntityOf(nodeC);
    const std::vector<view::EntityPtr> all = {A, B, C};
    const auto ids = [](std::vector<view::EntityPtr> es) {
        std::vector<Id> r;
        for (auto& e : es)
            r.push_back(e->uniqueId());
        std::sort(r.begin(), r.end());
        return r;
    };

    struct Case
    {
        std::string name;
        std::vector<view::EntityPtr> before; // selected first, by replacing
        bool replace;
        std::vector<view::EntityPtr> listed;
        std::vector<view::EntityPtr> after;
        bool hooksRun;
    };
    const std::vector<Case> cases = {
        {"plain", {}, true, {A}, {A}, true},
        {"same again", {A}, true, {A}, {A}, false},
        {"extend adds", {A}, false, {B}, {A, B}, true},
        {"extend toggles off", {A, B}, false, {A}, {B}, true},
        {"twice is nothing", {A, B}, true, {A, A}, {}, true},
        {"empty clears", {A, C}, true, {}, {}, true},
        {"nulls skipped", {}, true, {nullptr, C, nullptr}, {C}, true},
        {"repeated extends", {A}, false, {B, C}, {A, B, C}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a.SetSelection(true, {}, true, false);
        a.SetSelection(true, c.before, true, false);
        // Extending once more with nothing must not add a second adorner.
        a.SetSelection(false, {}, true, false);
        a.allowCalls.clear();
        a.changedCalls.clear();
        a.refilled.clear();
        a.adornersMade = 0;

        a.SetSelection(c.replace, c.listed, true, true);
        // Each selected entity's adorners are made once per change, not
        // made and then made again.
        EXPECT_EQ(a.adornersMade, c.hooksRun ? 2 * static_cast<int>(c.after.size()) : 0);
        EXPECT_EQ(a.Selection().Selected(), ids(c.after));
        EXPECT_EQ(a.SelectedCount(), static_cast<int>(c.after.size()));
        EXPECT_EQ(a.changedCalls.size(), c.hooksRun ? 1u : 0u);
        if (c.hooksRun) {
            EXPECT_TRUE(a.lastFromView);
            auto proposed = a.changedCalls[0].second;
            std::sort(proposed.begin(), proposed.end());
            EXPECT_EQ(proposed, ids(c.after));
            EXPECT_EQ(a.changedCalls[0].first, ids(c.before));
        }
        std::vector<int> rows;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const bool selected = std::find(c.after.begin(), c.after.end(), all[i]) != c.after.end();
            EXPECT_EQ(all[i]->isSelected(), selected) << "entity " << i;
            const std::map<int, int> expected = selected ? std::map<int, int>{{1, 1}} : std::map<int, int>{};
            EXPECT_EQ(adornerKinds(f.plan, all[i]), expected) << "plan, entity " << i;
            EXPECT_EQ(adornerKinds(f.side, all[i]), expected) << "side, entity " << i;
            if (selected)
                rows.push_back(static_cast<int>(i));
        }
        if (c.hooksRun) {
            EXPECT_EQ(selectedRows(*f.list), rows);
        }
        // The panel is filled only for a single selected item.
        if (c.after.size() == 1 && c.hooksRun) {
            EXPECT_EQ(a.refilled, std::vector<view::EntityPtr>{c.after.front()});
        } else {
            EXPECT_TRUE(a.refilled.empty());
        }
    }
}

TEST(AdapterSelection, ListSelectAllVetoAndListenerPlanesStay)
{
    ViewsFixture f;
    AdornedAdapter& a = *f.adapter;
    auto nodeA = a.AddShownSurface("A", 0, 0);
    auto nodeB = a.AddShownSurface("B", 20, 0);
    auto nodeLocked = a.AddShownSurface("Locked", 40, 0);
    const view::EntityPtr A = a.EntityOf(nodeA);
    const view::EntityPtr B = a.EntityOf(nodeB);
    a.EntityOf(nodeLocked)->setLocked(true);

    // Select-all takes what may be selected, in draw order.
    a.SelectAll();
    EXPECT_EQ(a.SelectedCount(), 2);
    EXPECT_FALSE(a.EntityOf(nodeLocked)->isSelected());
    EXPECT_EQ(selectedRows(*f.list), (std::vector<int>{0, 1}));

    // A click on a row of the list (real mouse events) selects that item only;
    // Ctrl+click adds another.
    // The views stay hidden: the offscreen platform has no OpenGL.
    f.plan->hide();
    f.side->hide();
    f.tab.resize(400, 300);
    f.list->resize(400, 300);
    f.tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.tab));
    const auto rowCentre = [&](int row) { return f.list->visualRect(f.list->model()->index(row, 1)).center(); };
    QTest::qWait(0); // the list's own selection suppression ends with the event loop
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.list->isSelectionHandlingSuppressed(); }));
    QTest::mouseClick(f.list->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.Selection().Selected() == std::vector<Id>{B->uniqueId()}; }));
    EXPECT_FALSE(a.lastFromView);
    EXPECT_FALSE(A->isSelected());
    EXPECT_EQ(a.refilled.back(), B);
    QTest::mouseClick(f.list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.SelectedCount() == 2; }));
    EXPECT_TRUE(A->isSelected());
    EXPECT_EQ(adornerKinds(f.plan, A), (std::map<int, int>{{1, 1}}));
    EXPECT_EQ(adornerKinds(f.side, B), (std::map<int, int>{{1, 1}}));

    // Identifiers without an entity make an empty replace: nothing stays selected.
    a.onEntitiesSelected({987654321});
    EXPECT_EQ(a.SelectedCount(), 0);

    // A vetoed change changes nothing and runs no hook.
    a.vetoSelection = true;
    a.changedCalls.clear();
    a.SetSelection(true, {A}, true, false);
    EXPECT_EQ(a.SelectedCount(), 0);
    EXPECT_FALSE(A->isSelected());
    EXPECT_TRUE(a.changedCalls.empty());
    a.vetoSelection = false;

    // Deselecting removes the selection adorners only: a listener plane stays.
    a.AddAdorner(f.side, A, 2);
    a.SetSelection(true, {A}, true, false);
    EXPECT_EQ(adornerKinds(f.side, A), (std::map<int, int>{{1, 1}, {2, 1}}));
    a.SetSelection(true, {}, true, false);
    EXPECT_EQ(adornerKinds(f.side, A), (std::map<int, int>{{2, 1}}));
    EXPECT_EQ(adornerKinds(f.plan, A), (std::map<int, int>{}));
    EXPECT_EQ(a.Links().AdornersForId(A->uniqueId()).size(), 1u);
    EXPECT_FALSE(a.ToggleEntitySelected(nullptr));
}

TEST(AdapterSelection, MissingViewsAndAdornersAreLoggedAndTheSelectionStillChanges)
{
    freshProject();
    QWidget tab;
    AdornedAdapter a(nullptr, &tab);
    auto node = a.AddSurface("Alone");
    const view::EntityPtr entity = a.EntityOf(node);
    {
        LogCapture log;
        a.SetSelection(true, {entity}, true, false);
        EXPECT_TRUE(entity->isSelected());
        EXPECT_EQ(a.SelectedCount(), 1);
        const auto texts = log.texts();
        // Once for each of the two missing views.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Null view or entity in AddAdorner"), 2);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Null view or entity in RemoveAdorners"), 2);
    }
    view::VenueView3D v(&tab);
    a.SetPlanView(&v);
    a.refuseAdorners = true;
    LogCapture log;
    a.AddAdorner(&v, entity, 1);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Could not allocate adorner"});
    EXPECT_TRUE(a.Links().AdornersForId(entity->uniqueId()).empty());
    freshProject();
}
