// Every edit through its public road is one undo step whose undo and redo
// replay the same setter: node, entity and list row follow each step.
#include "acoustics/beams/LoudspeakerCluster.h"
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/views/Adapters/GenericFunctorCommand.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Adapters/tests/ScriptedEngineSide.h"
#include "src/views/Adapters/tests/TestAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Render/FieldEntity.h"
#include "src/views/Tabs/BaseComponents/EntityNameTableWidgetItem.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionData.h"
#include "src/views/Tabs/tests/TestPanel.h"
#include "testing/FreshProject.h"
#include "testing/LogCapture.h"
#include "testing/QtPrint.h"
#include "testing/UndoStack.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace quanvel;
using namespace quanvel::test;

namespace {

// The item's state as the model and the view hold it.
struct ItemState
{
    // The node's own properties as getProperties fills them; every field below is read from the
    // entity linked to the node, so a step that reaches only the node or only the entity shows up
    // as a mismatch.
    PropertyMap properties;
    std::string entityName;
    bool transparent, visible, locked;
    QColor color;
    double listenerHeight;

    // Compares every field. EXPECT_EQ uses it to check that undo and redo restore a snapshot, and
    // each edit is checked to change at least one field.
    bool operator==(const ItemState& o) const
    {
        return properties == o.properties && entityName == o.entityName && transparent == o.transparent &&
               visible == o.visible && locked == o.locked && color == o.color && listenerHeight == o.listenerHeight;
    }
};

// Lets gtest print a failing ItemState: each property as name=value, then the entity's name, its
// three flags as 0 or 1, its colour name and its listener height.
std::ostream& operator<<(std::ostream& out, const ItemState& s)
{
    for (const auto& entry : s.properties)
        out << entry.first << "=" << entry.second << " ";
    return out << "| entity " << s.entityName << " t" << s.transparent << " v" << s.visible << " l" << s.locked << " "
               << s.color.name().toStdString() << " h" << s.listenerHeight;
}

// The values the item's list row shows.
struct RowState
{
    QString name;
    bool transparent, visible, locked;
    QColor color;
    // Compares all five row values, so a row left stale by undo or redo fails the check.
    bool operator==(const RowState& o) const
    {
        return name == o.name && transparent == o.transparent && visible == o.visible && locked == o.locked &&
               color == o.color;
    }
};

std::ostream& operator<<(std::ostream& out, const RowState& s)
{
    return out << s.name.toStdString() << " t" << s.transparent << " v" << s.visible << " l" << s.locked << " "
               << s.color.name().toStdString();
}

// Each test drives one surface through the real list widget, the test panel and the test adapter,
// and reads the undo stack through stack().
class AdapterUndo : public ::testing::Test
{
protected:
    // The list is given the test panel as its properties grid, so panel edits reach the same grid.
    // The tab is shown and the test waits until it is exposed, because typeName finds its editor
    // through QApplication::focusWidget and clickToggle sends real mouse clicks.
    void SetUp() override
    {
        freshProject();
        list.setPropertiesGrid(&panel);
        tab.resize(640, 320);
        list.resize(600, 300);
        tab.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    }
    // Ends the test with freshProject() as well, as SetUp starts with it, so this test's project
    // is not what the next test starts from.
    void TearDown() override { freshProject(); }

    // Reads the node's properties, then the entity the adapter's links map to the node through
    // quadOf, so the snapshot covers both the model and the view sides.
    ItemState state(const Node::Ptr& node) const
    {
        ItemState s{};
        node->getProperties(s.properties);
        auto entity = quadOf(adapter.Links().EntityForNode(node));
        s.entityName = entity->name();
        s.transparent = entity->isTransparent();
        s.visible = entity->isVisible();
        s.locked = entity->isLocked();
        s.color = entity->color();
        s.listenerHeight = entity->listenerHeight();
        return s;
    }

    // Reads the list row found by the node's id; callers only pass nodes added through the
    // adapter, which have a row.
    RowState row(const Node::Ptr& node) const
    {
        EntitySelectionData* data = list.rowData(node->id());
        return RowState{data->nameItem()->text(), data->isTransparent(), data->isVisible(), data->isLocked(),
                        data->color()};
    }

    // Members are built in declaration order. The tab comes first because list and adapter take
    // its address, and list comes before adapter, which takes &list.
    QWidget tab;
    EntitySelectionControl list{0, QStringLiteral("VenueTab"), &tab};
    TestPanel panel;
    TestAdapter adapter{&list, &tab};
};

// Clicks a row toggle as the user does.
void clickToggle(BindableProperty* toggle)
{
    // Clicks the centre of the toggle's widget, so the edit goes through the widget's own signal
    // path rather than a setter.
    QTest::mouseClick(toggle->widget(), Qt::LeftButton);
}

// Types a name into the row's name cell and commits it with Enter.
void typeName(EntitySelectionControl& list, EntityNameTableWidgetItem* item, const QString& text)
{
    // editItem opens the delegate's editor. qWaitFor then polls for up to 2000 ms until the focus
    // widget is a QLineEdit. Its result is ignored because ASSERT_NE reports the failure, and that
    // only leaves this helper, not the calling test.
    list.editItem(item);
    QLineEdit* editor = nullptr;
    (void)QTest::qWaitFor([&] { return (editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) != nullptr; },
                    2000);
    ASSERT_NE(editor, nullptr);
    // Selecting all first makes the typed text replace the old name instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    // The delegate commits and closes its editor from the event loop.
    const QPointer<QLineEdit> open(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 2000));
}

// One edit case: what labels the trace, edit performs the change through the list row or the
// panel, and stepText is the undo text expected from a surface named Stage.
struct UndoCase
{
    const char* what;
    std::function<void(EntitySelectionControl&, TestPanel&, EntitySelectionData&)> edit;
    const char* stepText;
};

} // namespace

TEST_F(AdapterUndo, EachEditIsOneStepThatUndoesAndRedoes)
{
    // Five cases edit through the list row and one through the panel. Each step text is "Modify
    // Stage" followed by the edited property's word.
    const std::vector<UndoCase> cases = {
        {"list row name",
         [](EntitySelectionControl& l, TestPanel&, EntitySelectionData& r) { typeName(l, r.nameItem(), "Balcony"); },
         "Modify Stage name"},
        {"list row colour",
         [](EntitySelectionControl&, TestPanel&, EntitySelectionData& r) {
             // The colour picker is set through its bound value with the flag true, as the panel
             // field is below, instead of through a dialog.
             r.colorPicker()->setBoundValue(QVariant::fromValue(QColor(200, 100, 50)), true);
         },
         "Modify Stage color"},
        {"list row transparency",
         [](EntitySelectionControl&, TestPanel&, EntitySelectionData& r) { clickToggle(r.transparency()); },
         "Modify Stage transparent"},
        {"list row visibility",
         [](EntitySelectionControl&, TestPanel&, EntitySelectionData& r) { clickToggle(r.visibility()); },
         "Modify Stage visible"},
        {"list row lock",
         [](EntitySelectionControl&, TestPanel&, EntitySelectionData& r) { clickToggle(r.lock()); },
         "Modify Stage lock"},
        {"panel double",
         [](EntitySelectionControl&, TestPanel& p, EntitySelectionData&) {
             // The panel field acts on the active entity, which is why each case selects the new
             // surface first.
             p.property(QStringLiteral("Quad_ListenerHeight"))->setBoundValue(2.5, true);
         },
         "Modify Stage listener"},
    };

    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from freshProject() and a surface of its own, so the single step
        // asserted below can only be this case's edit.
        freshProject();
        auto node = adapter.AddSurface("Stage");
        list.setSelectedEntities({node->id()}); // the panel edits the active entity
        EntitySelectionData* data = list.rowData(node->id());
        ASSERT_NE(data, nullptr);
        const ItemState before = state(node);
        const RowState rowBefore = row(node);

        // Captures warnings from the edit through to the redo; any one of them fails the case at
        // the last check.
        LogCapture log(LogLevel::Warning);
        c.edit(list, panel, *data);
        // Exactly one step per edit. Being an ASSERT inside the loop, a failure here also skips
        // the remaining cases.
        ASSERT_EQ(stack().count(), 1);
        EXPECT_EQ(stack().text(0).toStdString(), c.stepText);
        const ItemState after = state(node);
        const RowState rowAfter = row(node);
        // The edit must change something, or the undo checks below would pass trivially.
        EXPECT_FALSE(after == before) << after;

        stack().undo();
        EXPECT_EQ(state(node), before);
        EXPECT_EQ(row(node), rowBefore);
        stack().redo();
        EXPECT_EQ(state(node), after);
        EXPECT_EQ(row(node), rowAfter);
        // Redo replays the step in place: the count stays 1 and the index is back at the top.
        EXPECT_EQ(stack().count(), 1);
        EXPECT_EQ(stack().index(), 1);
        // gtest streams the message only when the check fails, so front() is read only when the
        // list is not empty.
        EXPECT_TRUE(log.texts().empty()) << log.texts().front();
    }
}

// A locked item refuses every edit but its unlock: no step, no change, no log.
TEST_F(AdapterUndo, LockedItemRefusesSilently)
{
    // One grid edit: the bound property's name and the value sent for it.
    struct Refused
    {
        const char* property;
        QVariant value;
    };
    // Every edited property of the first test except the lock itself.
    const std::vector<Refused> cases = {
        {"Entity_Name", QStringLiteral("Balcony")},  {"Entity_Color", QVariant::fromValue(QColor(1, 2, 3))},
        {"Entity_Transparency", true},               {"Entity_Visibility", false},
        {"Quad_ListenerHeight", 3.0},
    };
    auto node = adapter.AddSurface("Stage");
    // The last argument false is a direct call, which records no step and leaves the list row
    // alone. The row's lock is therefore set separately on the next line, so its toggles match the
    // locked state.
    adapter.SetBoolValue(node, BoundProperty::Entity_Lock, true, false);
    adapter.UpdateEntityListBool(node, BoundProperty::Entity_Lock, true);
    list.setSelectedEntities({node->id()});
    const ItemState before = state(node);
    ASSERT_TRUE(before.locked);

    LogCapture log(LogLevel::Warning);
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.property);
        // Sent as the grid would send it: the id is "<node id>;<property>", e.g. "7;Entity_Name"
        // for node 7.
        list.onBoundPropertyChanged(ValueChanged, QString::number(node->id()) + ";" + c.property, c.value);
        EXPECT_EQ(stack().count(), 0);
        EXPECT_EQ(state(node), before);
    }
    // Refusals are silent: no warning for any of the five.
    EXPECT_TRUE(log.texts().empty());

    // Unlocking through the row toggle is the one edit allowed. It records one step, and the row's
    // other toggles are enabled again.
    clickToggle(list.rowData(node->id())->lock());
    EXPECT_EQ(stack().count(), 1);
    EXPECT_FALSE(quadOf(node)->isLocked());
    EXPECT_TRUE(list.rowData(node->id())->visibility()->widget()->isEnabled());
}

// The road never compares: the same value is a step of its own. A direct
// call applies at once, records nothing and leaves the list row alone.
TEST_F(AdapterUndo, SameValueStepsAndDirectCalls)
{
    // The surface starts with colour (10, 20, 30), and setting that same colour through the road
    // still records a step.
    auto node = adapter.AddSurface("Stage", QColor(10, 20, 30));
    adapter.SetColorValue(node, BoundProperty::Entity_Color, QColor(10, 20, 30), true);
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Modify Stage color"));

    // Counts entitiesChanged from here on, so the direct call below is seen to emit it once.
    QSignalSpy changed(&adapter, &ModelAdapter::entitiesChanged);
    // With false, the colour reaches the node and its entity at once. No step is added and the
    // list row keeps (10, 20, 30).
    adapter.SetColorValue(node, BoundProperty::Entity_Color, QColor(90, 90, 90), false);
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(quadOf(node)->color(), QColor(90, 90, 90));
    EXPECT_EQ(quadOf(adapter.Links().EntityForNode(node))->color(), QColor(90, 90, 90));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(row(node).color, QColor(10, 20, 30));
}

// The road's failures change nothing and say why.
TEST_F(AdapterUndo, RoadFailuresAreLoggedAndChangeNothing)
{
    auto node = adapter.AddSurface("Stage");
    // Created directly rather than through the adapter, so no entity is linked to it.
    auto stranger = QuadNode::create("Elsewhere", {}, {}, {}, {}, QColor(1, 1, 1), 1.0, 0);
    struct Failure
    {
        const char* what;
        std::function<void()> edit;
        const char* message;
    };
    // Each failure leaves no step and no change, and logs exactly one message of its own.
    const std::vector<Failure> cases = {
        {"unknown id", [&] { adapter.SetBoolValue(node, BoundProperty::Entity_Mute, true, true); },
         "Unknown field id in process generic value"},
        {"missing table",
         [&] {
             adapter.withoutTables = true;
             adapter.SetDoubleValue(node, BoundProperty::Quad_ListenerHeight, 1.0, true);
         },
         "Missing table in process generic value"},
        {"node of no entity", [&] { adapter.SetBoolValue(stranger, BoundProperty::Entity_Transparency, true, true); },
         "Mismatched entity in model adapter set value"},
        {"null node", [&] { adapter.SetBoolValue(nullptr, BoundProperty::Entity_Transparency, true, true); },
         "Mismatched entity in model adapter set value"},
    };
    const ItemState before = state(node);
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.what);
        // Captures at its default level, fresh for each case, so exactly one message is expected
        // per case.
        LogCapture log;
        c.edit();
        EXPECT_EQ(stack().count(), 0);
        EXPECT_EQ(state(node), before);
        const auto texts = log.texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], c.message);
    }
}

// A name longer than the typing limit, pushed from the model, is shown whole;
// a rename of it done, undone and redone leaves exactly one step.
TEST_F(AdapterUndo, LongNameFromModelSurvivesUndoAndRedo)
{
    // 60 characters, above the 50 that typing allows (see the end of this test).
    const std::string longName(60, 'x');
    auto node = adapter.AddSurface(longName);
    // A name set from the model is shown whole in the row, not cut to the typing limit.
    EXPECT_EQ(row(node).name, QString::fromStdString(longName));

    typeName(list, list.rowData(node->id())->nameItem(), "Short");
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(node->name(), "Short");

    // Undo restores the 60-character name in both the node and the row. The step stays on the
    // stack with the index at 0.
    stack().undo();
    EXPECT_EQ(node->name(), longName);
    EXPECT_EQ(row(node).name, QString::fromStdString(longName));
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().index(), 0);

    stack().redo();
    EXPECT_EQ(node->name(), "Short");
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().index(), 1);

    // A typed name is still held to the limit.
    typeName(list, list.rowData(node->id())->nameItem(), QString(60, QLatin1Char('y')));
    // 60 typed characters are cut to 50, and the edit is a second step pushed on top of the redone
    // first.
    EXPECT_EQ(node->name(), std::string(50, 'y'));
    EXPECT_EQ(stack().count(), 2);
}

// No command is recorded from inside another command's redo or undo.
TEST_F(AdapterUndo, PushFromInsideReplayIsRefused)
{
    // Counts how often an inner command's redo actually ran.
    int innerRuns = 0;
    // Tries to record a command while the outer command is being replayed; Execute must return
    // false.
    auto pushInner = [&innerRuns] {
        GenericFunctorCommand inner(QStringLiteral("Inner"), [&innerRuns] { ++innerRuns; }, [] {});
        EXPECT_FALSE(UndoManager::Instance().Execute(inner));
    };
    // pushInner runs as both redo and undo, so Execute, undo and redo each try to record "Inner"
    // once.
    GenericFunctorCommand outer(QStringLiteral("Outer"), pushInner, pushInner);

    LogCapture log;
    EXPECT_TRUE(UndoManager::Instance().Execute(outer));
    stack().undo();
    stack().redo();
    // The refused command is never run, not merely left unrecorded.
    EXPECT_EQ(innerRuns, 0);
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().index(), 1);
    const auto texts = log.texts();
    // Three refusals: one each from Execute, undo and redo.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Refused to record \"Inner\" during an undo or redo");

    // A macro begun inside a replay is refused with its end.
    auto macroInside = [&innerRuns] {
        // The inner macro is begun, used and ended entirely inside the replay, and is refused as a
        // whole.
        UndoManager::Instance().BeginMacro(QStringLiteral("Inner macro"));
        GenericFunctorCommand inner(QStringLiteral("Inner"), [&innerRuns] { ++innerRuns; }, [] {});
        UndoManager::Instance().Execute(inner);
        UndoManager::Instance().EndMacro();
    };
    GenericFunctorCommand withMacro(QStringLiteral("With macro"), macroInside, [] {});
    // Only "With macro" is added, making two steps, and the inner command still never runs.
    EXPECT_TRUE(UndoManager::Instance().Execute(withMacro));
    EXPECT_EQ(innerRuns, 0);
    EXPECT_EQ(stack().count(), 2);

    // Outside a replay the same commands are recorded.
    UndoManager::Instance().BeginMacro(QStringLiteral("Later"));
    // Here a command executed inside a macro runs once and adds a third entry whose text is
    // "Later".
    GenericFunctorCommand later(QStringLiteral("Later"), [&innerRuns] { ++innerRuns; }, [] {});
    EXPECT_TRUE(UndoManager::Instance().Execute(later));
    UndoManager::Instance().EndMacro();
    EXPECT_EQ(innerRuns, 1);
    EXPECT_EQ(stack().count(), 3);
    EXPECT_EQ(stack().text(2), QStringLiteral("Later"));
}

// A visibility step takes the surface's SPL map with it, done, undone and
// redone; a locked surface keeps both. A node without a map is told.
TEST_F(AdapterUndo, AVisibilityStepShowsAndHidesTheSurfaceMap)
{
    SplAdapter spl(nullptr); // no SPL panel: its absence is logged here, before the capture
    adapter.splAdapter = &spl;
    // Detaches the local SplAdapter from the fixture's adapter when the test leaves, including an
    // early return from a failed ASSERT. Declared after spl, it is destroyed first.
    struct Detach
    {
        TestAdapter& a;
        ~Detach() { a.splAdapter = nullptr; }
    } detach{adapter};
    // A scripted engine side on the SPL adapter's messenger: it collects the messages sent and
    // answers chunks.
    EngineSide engine(spl.engineMessenger());
    auto node = adapter.AddSurface("Stage");
    // An array allows maps; the surface's map is computed and painted.
    spl.NodeChanged(2, BeamSpeakerClusterNode::create(acoustics::createLoudspeakerCluster()));
    // The 2 is passed unchanged in both calls.
    spl.NodeChanged(2, node);
    // Finds the pairing whose node is the surface; its chunk and entity are followed below.
    SplAdapter::PairingPtr map;
    for (const auto& p : spl.pairings())
        if (p->node == node)
            map = p;
    ASSERT_TRUE(map);
    // Polls for up to 10 s, collecting messages, until the engine has seen ChunksAdded for the
    // map's chunk.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        engine.take();
        return engine.received(field::FieldMessage::ChunksAdded, map->chunk);
    }, 10000));
    // Answers every point of the chunk with 90.0, then waits until the map's entity becomes
    // visible.
    engine.answer(map->chunk, [](const acoustics::FieldPoint&) { return 90.0; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return map->entity->isVisible(); }, 10000));

    // The SPL panel's absence was logged before this point; from here on, any warning counts.
    LogCapture log(LogLevel::Warning);
    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool shown; // surface and map alike
        int index;
    };
    // Taken once and reused; the row's toggle object lives through the steps below.
    BindableProperty* toggle = list.rowData(node->id())->visibility();
    // The step count stays 1 throughout while the index moves between 1 and 0; shown applies to
    // the node, the linked entity and the map entity alike.
    const std::vector<Step> steps = {
        {"hidden from the list row", [&] { clickToggle(toggle); }, false, 1},
        {"undone", [] { stack().undo(); }, true, 0},
        {"redone", [] { stack().redo(); }, false, 1},
        {"undone again", [] { stack().undo(); }, true, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(quadOf(node)->isVisible(), s.shown);
        EXPECT_EQ(adapter.Links().EntityForNode(node)->isVisible(), s.shown);
        EXPECT_EQ(map->entity->isVisible(), s.shown);
        EXPECT_EQ(stack().count(), 1);
        EXPECT_EQ(stack().index(), s.index);
    }

    // Locked: the hide is refused, the map stays.
    adapter.SetBoolValue(node, BoundProperty::Entity_Lock, true, false);
    // A road edit on a locked surface: refused, with the map still shown and no step added.
    adapter.SetVisibleValue(node, BoundProperty::Entity_Visibility, false, true);
    EXPECT_TRUE(quadOf(node)->isVisible());
    EXPECT_TRUE(map->entity->isVisible());
    EXPECT_EQ(stack().count(), 1);
    EXPECT_TRUE(log.texts().empty()) << log.texts().front();

    // A surface the SPL adapter was never told of has no map to refresh.
    auto stranger = adapter.AddSurface("Gallery");
    // This surface was never passed to spl.NodeChanged, so it has no pairing. The hide still
    // applies to the node, and a single warning is logged.
    adapter.SetVisibleValue(stranger, BoundProperty::Entity_Visibility, false, true);
    EXPECT_FALSE(quadOf(stranger)->isVisible());
    // Once: the edit's redo applies the value and refreshes the map.
    const auto texts = log.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts.front(), "Null entity visibility in HandleEntityVisibility");
}
