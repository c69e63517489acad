// Copy, cut and paste of surfaces through the shared node clipboard: copies
// come back under new names on free spots, as one undo step, selected; a cut
// leaves locked surfaces where they are; undo and redo replay a paste or a
// cut without recording anything of their own.
#include "src/data/Scene/QuadNode.h"
#include "src/views/Adapters/NodeClipboard.h"
#include "src/views/Adapters/tests/VenueFixture.h"
#include "testing/LogCapture.h"
#include "testing/UndoStack.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;

namespace {

std::shared_ptr<QuadNode> newQuad(VenueFixture& f)
{
    f.adapter->AddNewItem(false);
    return std::dynamic_pointer_cast<QuadNode>(f.root()->children().back());
}

std::vector<std::string> childTexts(int index)
{
    std::vector<std::string> texts;
    const QUndoCommand* step = stack().command(index);
    for (int i = 0; i < step->childCount(); ++i)
        texts.push_back(step->child(i)->text().toStdString());
    return texts;
}

// A surface of the tab: in the venue, drawn in both views, listed, mapped.
bool isPresent(VenueFixture& f, const Node::Ptr& node)
{
    const view::EntityPtr entity = f.adapter->Links().EntityForId(node->id());
    return f.root()->findById(node->id()) && entity && f.plan->containsEntity(entity) &&
           f.side->containsEntity(entity) && f.list->rowData(node->id()) && f.mapOf(node);
}

bool isAbsent(VenueFixture& f, const Node::Ptr& node)
{
    return !f.root()->findById(node->id()) && !f.adapter->Links().EntityForId(node->id()) &&
           !f.list->rowData(node->id()) && !f.mapOf(node);
}

std::vector<Id> selectedIdsOf(VenueFixture& f, const std::vector<Node::Ptr>& nodes)
{
    std::vector<Id> ids;
    for (const Node::Ptr& n : nodes)
        ids.push_back(f.adapter->Links().EntityForId(n->id())->uniqueId());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// No two surfaces of the venue stand on the same spot in plan.
bool allOnFreeSpots(VenueFixture& f)
{
    const auto& all = f.root()->children();
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const math::Vec3 a = positionOf(all[i]), b = positionOf(all[j]);
            if (std::abs(a.x - b.x) < 1e-6 && std::abs(a.y - b.y) < 1e-6)
                return false;
        }
    return true;
}

} // namespace

TEST(VenueClipboard, PasteOfThreeIsOneStepOfRenamedCopiesOnFreeSpots)
{
    VenueFixture f;
    std::vector<std::shared_ptr<QuadNode>> originals = {newQuad(f), newQuad(f), newQuad(f)};
    f.adapter->MoveNode(f.adapter->Links().EntityForId(originals[1]->id()), {0, 0, 2.5}, false, true,
                        ModelAdapter::Only);
    f.adapter->SelectAll();
    ASSERT_EQ(f.adapter->SelectedCount(), 3);
    f.adapter->CopySelected(false, 0);
    ASSERT_EQ(stack().count(), 0) << "a copy is no step";

    LogCapture log(LogLevel::Warning);
    f.adapter->Paste();
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Paste"));
    EXPECT_EQ(childTexts(0), (std::vector<std::string>{"Add Copy 1 of Surface 1", "Add Copy 1 of Surface 2",
                                                        "Add Copy 1 of Surface 3"}));
    ASSERT_EQ(f.root()->children().size(), 6u);
    std::vector<Node::Ptr> copies(f.root()->children().begin() + 3, f.root()->children().end());
    // Moved together by one offset in plan, each at its own height, the
    // shapes as copied.
    const math::Vec3 offset = positionOf(copies[0]) - positionOf(originals[0]);
    EXPECT_EQ(offset.z, 0.0);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto copy = std::dynamic_pointer_cast<QuadNode>(copies[i]);
        EXPECT_EQ(copy->name(), "Copy 1 of " + originals[i]->name());
        EXPECT_TRUE(isPresent(f, copy));
        EXPECT_LT((positionOf(copy) - (positionOf(originals[i]) + offset)).length(), 1e-9);
        for (auto corner : {&QuadNode::p1, &QuadNode::p2, &QuadNode::p3, &QuadNode::p4})
            EXPECT_LT((((*copy).*corner)() - ((*originals[i]).*corner)()).length(), 1e-9);
    }
    EXPECT_TRUE(allOnFreeSpots(f));
    EXPECT_EQ(f.adapter->Selection().Selected(), selectedIdsOf(f, copies));

    stack().undo();
    for (const Node::Ptr& copy : copies)
        EXPECT_TRUE(isAbsent(f, copy));
    for (const auto& original : originals)
        EXPECT_TRUE(isPresent(f, original));
    stack().redo();
    for (const Node::Ptr& copy : copies)
        EXPECT_TRUE(isPresent(f, copy));
    EXPECT_TRUE(allOnFreeSpots(f)) << "redo adds them where the paste put them";
    EXPECT_EQ(stack().count(), 1) << "nothing recorded from inside the replay";

    // The clipboard stays: the same three again, numbered on.
    f.adapter->Paste();
    ASSERT_EQ(stack().count(), 2);
    EXPECT_EQ(childTexts(1), (std::vector<std::string>{"Add Copy 2 of Surface 1", "Add Copy 2 of Surface 2",
                                                        "Add Copy 2 of Surface 3"}));
    EXPECT_TRUE(allOnFreeSpots(f));
    const auto texts = log.texts();
    EXPECT_TRUE(texts.empty()) << texts.front();
}

TEST(VenueClipboard, SingleCopyIsOneAddStepOfAnUnlockedSelectedSurface)
{
    VenueFixture f;
    const auto first = newQuad(f);
    f.select(first);
    f.rowEdit(first, "Entity_Lock", true);
    ASSERT_TRUE(first->isLocked());
    stack().clear();
    // A locked surface is not selectable, but one selected before its lock
    // is still copied.
    f.adapter->CopySelected(false, 0);
    f.adapter->Paste();
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Add Copy 1 of Surface 1"));
    EXPECT_EQ(stack().command(0)->childCount(), 0);
    const auto copy = std::dynamic_pointer_cast<QuadNode>(f.root()->children().back());
    EXPECT_FALSE(copy->isLocked());
    EXPECT_FALSE(f.adapter->Links().EntityForId(copy->id())->isLocked());
    EXPECT_EQ(f.adapter->Selection().Selected(), selectedIdsOf(f, {copy}));

    // A copy of the copy carries the whole name on.
    f.adapter->CopySelected(false, 0);
    f.adapter->Paste();
    EXPECT_EQ(f.root()->children().back()->name(), "Copy 1 of Copy 1 of Surface 1");

    // Copying with nothing selected empties the clipboard.
    f.adapter->SetSelection(true, {}, true, false);
    f.adapter->CopySelected(false, 0);
    EXPECT_TRUE(NodeClipboard::Instance().Get().empty());
    const std::size_t count = f.root()->children().size();
    f.adapter->Paste();
    EXPECT_EQ(f.root()->children().size(), count);
    EXPECT_EQ(stack().count(), 2);
}

// What the venue tab cannot make or does not take is left out; the rest of
// the clipboard is still pasted as one step.
TEST(VenueClipboard, SnapshotsTheTabCannotMakeAreSkipped)
{
    VenueFixture f;
    const auto surface = newQuad(f);
    const NodeSnapshot good = ModelAdapter::SnapshotNode(*surface);
    NodeSnapshot unreadable = good;
    unreadable.properties.erase("P3");
    const NodeSnapshot unknown{"NoSuchNode", {{"Name", "x"}}, {}};

    NodeClipboard::Instance().Set({unknown, unreadable}, 0);
    f.adapter->Paste();
    EXPECT_EQ(stack().count(), 0) << "no node, no macro";
    EXPECT_EQ(f.root()->children().size(), 1u);

    NodeClipboard::Instance().Set({unknown, good}, 0);
    f.adapter->Paste();
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Paste"));
    EXPECT_EQ(childTexts(0), (std::vector<std::string>{"Add Copy 1 of Surface 1"}));
}

TEST(VenueClipboard, CutLeavesLockedSurfacesAndUndoBringsTheRestBack)
{
    VenueFixture f;
    const auto locked = newQuad(f);
    const auto unlocked = newQuad(f);
    f.adapter->MoveNode(f.adapter->Links().EntityForId(unlocked->id()), {0, 0, 3}, false, true, ModelAdapter::Only);
    f.adapter->SetSelection(true,
                            {f.adapter->Links().EntityForId(locked->id()), f.adapter->Links().EntityForId(unlocked->id())},
                            true, false);
    f.rowEdit(locked, "Entity_Lock", true);
    stack().clear();
    ASSERT_EQ(f.adapter->SelectedCount(), 2);
    PropertyMap before;
    unlocked->getProperties(before);

    LogCapture log(LogLevel::Warning);
    f.adapter->CopySelected(true, 1);
    f.adapter->DeleteSelected(true);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Delete"));
    EXPECT_EQ(childTexts(0), (std::vector<std::string>{"Delete Surface 2"}));
    EXPECT_TRUE(isAbsent(f, unlocked));
    EXPECT_TRUE(isPresent(f, locked));
    const auto clip = NodeClipboard::Instance().Get();
    ASSERT_EQ(clip.size(), 1u);
    EXPECT_EQ(clip[0].properties.at("Name"), "Surface 2");
    EXPECT_EQ(NodeClipboard::Instance().IsCut(), 1);

    stack().undo();
    EXPECT_TRUE(isPresent(f, unlocked));
    PropertyMap restored;
    unlocked->getProperties(restored);
    EXPECT_EQ(restored, before);
    EXPECT_EQ(f.adapter->Selection().Selected(), selectedIdsOf(f, {unlocked}));
    stack().redo();
    EXPECT_TRUE(isAbsent(f, unlocked));
    EXPECT_EQ(stack().count(), 1);

    // Pasted back under its own name while no surface has it, then as a
    // copy; both batches keep the height of the surface that was cut.
    f.adapter->Paste();
    f.adapter->Paste();
    ASSERT_EQ(stack().count(), 3);
    EXPECT_EQ(stack().text(1), QStringLiteral("Add Surface 2"));
    EXPECT_EQ(stack().text(2), QStringLiteral("Add Copy 1 of Surface 2"));
    const auto& all = f.root()->children();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(positionOf(all[1]).z, 3.0);
    EXPECT_EQ(positionOf(all[2]).z, 3.0);
    EXPECT_TRUE(allOnFreeSpots(f));
    const auto texts = log.texts();
    EXPECT_TRUE(texts.empty()) << texts.front();
}

// A delete of a selection that ends with a locked surface takes the others
// and tells the other tab once, as its undo does: the run is numbered over
// the surfaces that go.
TEST(VenueClipboard, ADeleteThatLeavesTheLastSelectedSurfaceLockedIsAnnounced)
{
    VenueFixture f;
    const auto first = newQuad(f);
    const auto second = newQuad(f);
    const auto locked = newQuad(f);
    f.adapter->SetSelection(true,
                            {f.adapter->Links().EntityForId(first->id()), f.adapter->Links().EntityForId(second->id()),
                             f.adapter->Links().EntityForId(locked->id())},
                            true, false);
    f.rowEdit(locked, "Entity_Lock", true);
    stack().clear();
    ASSERT_EQ(f.adapter->SelectedCount(), 3);
    int announced = 0;
    QObject::connect(f.adapter.get(), &ModelAdapter::entitiesChanged, [&announced] { ++announced; });

    f.toolbar("Toolbar_DeleteEntity");
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(childTexts(0), (std::vector<std::string>{"Delete Surface 1", "Delete Surface 2"}));
    EXPECT_TRUE(isAbsent(f, first));
    EXPECT_TRUE(isAbsent(f, second));
    EXPECT_TRUE(isPresent(f, locked));
    EXPECT_EQ(announced, 1);

    stack().undo();
    EXPECT_TRUE(isPresent(f, first));
    EXPECT_TRUE(isPresent(f, second));
    EXPECT_EQ(announced, 2);
    stack().redo();
    EXPECT_EQ(announced, 3);
    stack().undo();
}
