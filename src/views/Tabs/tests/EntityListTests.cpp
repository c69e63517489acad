#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Tabs/BaseComponents/EntityNameTableWidgetItem.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionData.h"
#include "src/views/Tabs/BaseComponents/IEntityChangeListener.h"
#include "src/views/Tabs/BaseComponents/IEntitySelectionListener.h"
#include "src/views/Tabs/tests/ListRecorder.h"
#include "src/views/Tabs/tests/TestPanel.h"
#include "testing/LogCapture.h"
#include "testing/QtPrint.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

using namespace quanvel;
using namespace quanvel::test;

namespace {

class EntityList : public ::testing::Test
{
protected:
    explicit EntityList(int mode = 0) : list(mode, QStringLiteral("VenueTab"), &window)
    {
        list.setPropertiesGrid(&panel);
        list.setEntityChangeListener(&recorder);
        list.setEntitySelectionListener(&recorder);
        window.resize(640, 400);
        list.resize(600, 380);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    EntitySelectionData& row(Id id) { return *list.rowData(id); }
    // Clicks the row's name cell, with Ctrl when asked.
    void clickRow(Id id, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const int r = list.rowOfEntity(id);
        const QRect cell = list.visualRect(list.model()->index(r, 1));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, cell.center());
    }
    // Lets the list's deferred steps run.
    void settle()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !list.isSelectionHandlingSuppressed(); }, 2000));
    }

    QWidget window;
    TestPanel panel;
    // What the list tells its adapter.
    ListRecorder recorder;
    EntitySelectionControl list;
};

class EntityListSpeakers : public EntityList
{
protected:
    EntityListSpeakers() : EntityList(1) {}
};

} // namespace

// Row keys and object names are what the GUI-test interface looks for.
TEST_F(EntityList, RowKeysAndObjectNamesAreExact)
{
    QSignalSpy selected(&list, &EntitySelectionControl::entitiesSelected);
    list.addEntity(42, QStringLiteral("Stage"), false, true, false, QColor(1, 2, 3), false);

    EXPECT_EQ(list.objectName(), QStringLiteral("VenueTabEntitySelectionControl"));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 1);
    EXPECT_EQ(list.columnCount(), 6);
    EXPECT_FALSE(list.horizontalHeader()->isVisible());

    EntitySelectionData& r = row(42);
    const struct
    {
        BindableProperty* control;
        QWidget* container;
        const char* name;
    } controls[] = {
        {r.colorPicker(), r.colorContainer(), "Entity_Color"},
        {r.transparency(), r.transparencyContainer(), "Entity_Transparency"},
        {r.visibility(), r.visibilityContainer(), "Entity_Visibility"},
        {r.lock(), r.lockContainer(), "Entity_Lock"},
        {r.mute(), r.muteContainer(), "Entity_Mute"},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->name(), QStringLiteral("42;") + c.name);
        EXPECT_EQ(c.control->widget()->objectName(), QString::fromLatin1(c.name));
        EXPECT_EQ(c.container->objectName(), QStringLiteral("42;") + c.name + QStringLiteral("ContainerWidget"));
    }
    EXPECT_NE(list.findChild<QWidget*>(QStringLiteral("42;Entity_LockContainerWidget")), nullptr);
    EXPECT_EQ(list.cellWidget(0, 0), r.colorContainer());
    EXPECT_EQ(list.item(0, 1), r.nameItem());
    EXPECT_EQ(list.cellWidget(0, 2), r.transparencyContainer());
    EXPECT_EQ(list.cellWidget(0, 4), r.lockContainer());

    // A row toggle reports under its row key.
    QTest::mouseClick(r.visibility()->widget(), Qt::LeftButton);
    ASSERT_EQ(recorder.values.size(), 1u);
    EXPECT_EQ(recorder.values[0].id, 42u);
    EXPECT_EQ(recorder.values[0].name, QStringLiteral("Entity_Visibility"));
    EXPECT_EQ(recorder.values[0].kind, Bool);
    EXPECT_EQ(recorder.values[0].value, QVariant(false));
}

// The loudspeaker list shows mute, visibility and lock; the other two exist
// but are never shown.
TEST_F(EntityListSpeakers, ShowsMuteVisibilityAndLock)
{
    list.addEntity(7, QStringLiteral("Array"), false, true, false, QColor(), true);
    EntitySelectionData& r = row(7);
    EXPECT_EQ(list.cellWidget(0, 2), r.muteContainer());
    EXPECT_EQ(list.cellWidget(0, 3), r.visibilityContainer());
    EXPECT_EQ(list.cellWidget(0, 4), r.lockContainer());
    EXPECT_EQ(list.cellWidget(0, 0), nullptr);
    EXPECT_EQ(r.colorContainer()->parent(), nullptr);
    EXPECT_EQ(r.transparencyContainer()->parent(), nullptr);
    EXPECT_TRUE(r.mute()->value().toBool());
    EXPECT_EQ(list.item(0, 1)->text(), QStringLiteral("Array"));
}

// Typing into a name cell: 60 characters keep 50, blank and empty are ignored.
TEST_F(EntityList, TypedNamesFollowTheTypingRules)
{
    list.addEntity(5, QStringLiteral("Stage"), false, true, false, QColor(1, 2, 3), false);
    const struct
    {
        QString typed;
        QString stored;
        bool reported;
    } cases[] = {
        {QString(60, QLatin1Char('a')), QString(50, QLatin1Char('a')), true},
        {QStringLiteral("   "), QString(50, QLatin1Char('a')), false},
        {QString(), QString(50, QLatin1Char('a')), false},
        {QStringLiteral("Balcony"), QStringLiteral("Balcony"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        recorder.values.clear();
        EntityNameTableWidgetItem* item = row(5).nameItem();
        list.editItem(item);
        QLineEdit* editor = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) != nullptr; }, 2000));
        const QPointer<QLineEdit> open(editor);
        editor->selectAll();
        if (c.typed.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 2000));
        EXPECT_EQ(item->text(), c.stored);
        ASSERT_EQ(recorder.values.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(recorder.values[0].name, QStringLiteral("Entity_Name"));
            EXPECT_EQ(recorder.values[0].kind, Text);
            EXPECT_EQ(recorder.values[0].value.toString(), c.stored);
        }
    }

    // A name the model pushes is shown whole and is not reported back.
    recorder.values.clear();
    EXPECT_TRUE(list.updatePropertyValue(5, QStringLiteral("Entity_Name"), QString(60, QLatin1Char('b'))));
    EXPECT_EQ(row(5).nameItem()->text(), QString(60, QLatin1Char('b')));
    EXPECT_TRUE(recorder.values.empty());
}

// A locked row disables its other controls and its name; its own lock toggle
// unlocks it, enabling the row and the panel at once.
TEST_F(EntityList, LockEnablesTheRowsControls)
{
    list.addEntity(9, QStringLiteral("Stage"), false, true, true, QColor(1, 2, 3), false);
    EntitySelectionData& r = row(9);
    for (BindableProperty* p : {r.colorPicker(), r.transparency(), r.visibility(), r.mute()})
        EXPECT_FALSE(p->widget()->isEnabled()) << p->name().toStdString();
    EXPECT_TRUE(r.lock()->widget()->isEnabled());
    EXPECT_FALSE(r.nameItem()->flags() & Qt::ItemIsEditable);

    clickRow(9);
    EXPECT_EQ(list.activeId(), 9u);
    ASSERT_FALSE(panel.enabledCalls.empty());
    EXPECT_FALSE(panel.enabledCalls.back().enabled);

    QTest::mouseClick(r.lock()->widget(), Qt::LeftButton);
    for (BindableProperty* p : {r.colorPicker(), r.transparency(), r.visibility(), r.mute()})
        EXPECT_TRUE(p->widget()->isEnabled()) << p->name().toStdString();
    EXPECT_TRUE(r.nameItem()->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(panel.enabledCalls.back().enabled);
    ASSERT_EQ(recorder.values.size(), 1u);
    EXPECT_EQ(recorder.values[0].name, QStringLiteral("Entity_Lock"));
    EXPECT_EQ(recorder.values[0].value, QVariant(false));

    // The model's lock state again changes nothing and leaves the panel alone.
    const std::size_t calls = panel.enabledCalls.size();
    EXPECT_TRUE(list.updatePropertyValue(9, QStringLiteral("Entity_Lock"), false));
    EXPECT_EQ(panel.enabledCalls.size(), calls);
    EXPECT_TRUE(list.updatePropertyValue(9, QStringLiteral("Entity_Lock"), true));
    EXPECT_FALSE(r.visibility()->widget()->isEnabled());
    EXPECT_FALSE(panel.enabledCalls.back().enabled);
}

// The user's selection reaches the adapter; the model's does not come back.
TEST_F(EntityList, SelectionFromUserAndFromModel)
{
    for (Id id : {11, 12, 13})
        list.addEntity(id, QStringLiteral("S%1").arg(id), false, true, false, QColor(1, 2, 3), false);
    QSignalSpy selected(&list, &EntitySelectionControl::entitiesSelected);

    clickRow(11);
    clickRow(13, Qt::ControlModifier);
    ASSERT_FALSE(recorder.selections.empty());
    EXPECT_EQ(recorder.selections.back(), (std::vector<Id>{11, 13}));
    EXPECT_EQ(selected.last().at(0).toInt(), 2);
    EXPECT_EQ(list.activeId(), kNoId);
    EXPECT_FALSE(panel.enabledCalls.back().enabled);
    EXPECT_TRUE(panel.enabledCalls.back().reset);
    EXPECT_EQ(list.selectionModel()->selectedRows().size(), 2);

    // A panel value with no single active entity goes to the one active before.
    clickRow(12);
    EXPECT_EQ(list.activeId(), 12u);
    clickRow(11, Qt::ControlModifier);
    recorder.values.clear();
    PropertyValueKind kind = Double;
    list.onPropertyValueChanged(QStringLiteral("Quad_ListenerHeight"), kind, 2.0);
    ASSERT_EQ(recorder.values.size(), 1u);
    EXPECT_EQ(recorder.values[0].id, 12u);

    // The model's selection, with an identifier that has no row.
    recorder.selections.clear();
    LogCapture log;
    list.setSelectedEntities({13, 99});
    EXPECT_TRUE(log.contains("Index not found in entity model"));
    EXPECT_EQ(selected.last().at(0).toInt(), 2);
    EXPECT_TRUE(list.item(list.rowOfEntity(13), 1)->isSelected());
    EXPECT_FALSE(list.item(list.rowOfEntity(11), 1)->isSelected());
    settle();
    EXPECT_TRUE(recorder.selections.empty());

    // Clearing a selection tells everyone before it returns.
    list.clearSelectedEntities();
    ASSERT_EQ(recorder.selections.size(), 1u);
    EXPECT_TRUE(recorder.selections[0].empty());
    EXPECT_EQ(selected.last().at(0).toInt(), 0);

    // Within the suppression window the adapter is not told, but the panel
    // and the tab no longer show the entity.
    list.setSelectedEntities({11});
    EXPECT_TRUE(panel.enabledCalls.back().enabled);
    list.clearSelectedEntities();
    EXPECT_EQ(recorder.selections.size(), 1u);
    EXPECT_EQ(list.activeId(), kNoId);
    EXPECT_FALSE(panel.enabledCalls.back().enabled);
    EXPECT_TRUE(panel.enabledCalls.back().reset);
    EXPECT_EQ(selected.last().at(0).toInt(), 0);
    settle();
}

// The model's selection in any order selects exactly its rows, each run of
// adjacent rows as one range: the table updates every range's indexes for
// each row inserted, and a paste inserts many.
TEST_F(EntityList, AModelSelectionIsOneRangePerRunOfRows)
{
    for (Id id = 20; id < 30; ++id)
        list.addEntity(id, QStringLiteral("S%1").arg(id), false, true, false, QColor(1, 2, 3), false);
    const struct
    {
        QList<Id> ids;
        int ranges;
    } cases[] = {
        {{21, 22, 23, 27, 25, 29, 20}, 4},
        {{29, 28, 27, 26, 25, 24, 23, 22, 21, 20}, 1},
        {{24}, 1},
        {{20, 22, 24, 26, 28}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ids.size());
        list.setSelectedEntities(c.ids);
        std::vector<Id> shown;
        for (const QModelIndex& index : list.selectionModel()->selectedRows(1))
            shown.push_back(list.rows()[std::size_t(index.row())]->id());
        std::sort(shown.begin(), shown.end());
        std::vector<Id> expected(c.ids.begin(), c.ids.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(list.selectionModel()->selection().size(), c.ranges);
        EXPECT_EQ(list.currentRow(), list.rowOfEntity(c.ids.back()));
        settle();
    }
}

// Removing a row destroys its widgets once and ignores unknown identifiers.
TEST_F(EntityList, RemovedRowsLeaveNothingBehind)
{
    list.addEntity(21, QStringLiteral("A"), false, true, false, QColor(1, 2, 3), false);
    list.addEntity(22, QStringLiteral("B"), false, true, false, QColor(1, 2, 3), false);
    QPointer<QWidget> container = row(21).lockContainer();
    QPointer<QWidget> control = row(21).lock()->widget();
    QPointer<QWidget> hidden = row(21).muteContainer();

    list.removeEntity(99);
    EXPECT_EQ(list.rowCount(), 2);
    list.removeEntity(21);
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.rowOfEntity(22), 0);
    EXPECT_EQ(list.rowOfEntity(21), -1);
    EXPECT_TRUE(container.isNull());
    EXPECT_TRUE(control.isNull());
    EXPECT_TRUE(hidden.isNull());
    EXPECT_EQ(list.item(0, 1)->text(), QStringLiteral("B"));

    LogCapture log;
    EXPECT_FALSE(list.updatePropertyValue(21, QStringLiteral("Entity_Visibility"), false));
    EXPECT_TRUE(log.contains("Entity not found for update"));
    EXPECT_FALSE(list.updatePropertyValue(QStringLiteral("Beam_Modules"), 2));
    EXPECT_TRUE(log.contains("Adapter requesting an update to a property (Beam_Modules) that does not exist"));
}

// Emptying the list at once (a project closed) destroys every row's widgets
// and items once, selected or not, and the list takes new rows as before.
TEST_F(EntityList, RemovingAllRowsLeavesNothingBehind)
{
    for (Id id = 51; id <= 53; ++id)
        list.addEntity(id, QStringLiteral("R%1").arg(id), false, true, id == 52, QColor(1, 2, 3), false);
    list.setSelectedEntities({52});
    std::vector<QPointer<QWidget>> widgets;
    for (Id id = 51; id <= 53; ++id)
        for (QWidget* w : {row(id).colorContainer(), row(id).lock()->widget(), row(id).muteContainer()})
            widgets.emplace_back(w);

    list.removeAllEntities();
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_TRUE(list.rows().empty());
    EXPECT_EQ(list.rowOfEntity(52), -1);
    for (const auto& w : widgets)
        EXPECT_TRUE(w.isNull());
    list.removeAllEntities();
    EXPECT_EQ(list.rowCount(), 0);

    list.addEntity(54, QStringLiteral("After"), false, true, false, QColor(1, 2, 3), false);
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.rowOfEntity(54), 0);
    EXPECT_EQ(list.item(0, 1)->text(), QStringLiteral("After"));
    EXPECT_EQ(list.cellWidget(0, 4), row(54).lockContainer());
    EXPECT_EQ(list.item(1, 1), nullptr);
}

// Rows added and removed in a batch, nested as loading a project nests them:
// the list is shown again when the outer batch ends, with every cell widget
// laid out on its cell, and a selection made inside the batch stays.
TEST_F(EntityList, BatchShowsRowsLaidOutWhenItEnds)
{
    list.addEntity(30, QStringLiteral("Kept"), false, true, false, QColor(1, 2, 3), false);
    {
        const EntitySelectionControl::Batch outer(&list);
        list.removeEntity(30);
        {
            const EntitySelectionControl::Batch inner(&list);
            for (Id id = 31; id <= 36; ++id)
                list.addEntity(id, QStringLiteral("S%1").arg(id), false, true, false, QColor(1, 2, 3), false);
        }
        EXPECT_FALSE(list.isVisible()); // the inner batch's end shows nothing yet
        list.setSelectedEntities({34});
    }
    ASSERT_TRUE(list.isVisible());
    EXPECT_EQ(list.rowCount(), 6);
    EXPECT_EQ(list.rowOfEntity(30), -1);
    for (Id id = 31; id <= 36; ++id) {
        const int r = list.rowOfEntity(id);
        ASSERT_GE(r, 0);
        for (const auto& [column, container] :
             {std::pair<int, QWidget*>{0, row(id).colorContainer()}, {2, row(id).transparencyContainer()},
              {3, row(id).visibilityContainer()}, {4, row(id).lockContainer()}}) {
            EXPECT_TRUE(container->isVisible()) << "row " << r << " column " << column;
            EXPECT_EQ(container->geometry(), list.visualRect(list.model()->index(r, column)))
                << "row " << r << " column " << column;
        }
    }
    EXPECT_EQ(list.activeId(), Id(34));
    EXPECT_TRUE(list.selectionModel()->isRowSelected(list.rowOfEntity(34), QModelIndex()));

    // A list that is not shown stays hidden after a batch.
    list.hide();
    {
        const EntitySelectionControl::Batch batch(&list);
        list.addEntity(40, QStringLiteral("Late"), false, true, false, QColor(1, 2, 3), false);
    }
    EXPECT_FALSE(list.isVisible());
    const EntitySelectionControl::Batch none(nullptr);
}

// Rows out of view take their controls and their look when they are
// scrolled into view: after a selection of every row, a selection of one and
// a change of theme, every row the list shows has its controls in its cells
// and the look of its state.
TEST_F(EntityList, RowsScrolledIntoViewShowTheirControlsAndSelection)
{
    constexpr Id kFirst = 100;
    constexpr int kRows = 40;
    for (Id id = kFirst; id < kFirst + kRows; ++id)
        list.addEntity(id, QStringLiteral("S%1").arg(id), false, true, false, QColor(1, 2, 3), false);
    QScrollBar& bar = *list.verticalScrollBar();
    ASSERT_GT(bar.maximum(), 0) << "the fixture must hold more rows than the list shows";

    const auto sheet = [](const QString& colour) { return QStringLiteral("QWidget{ background-color: %1; }").arg(colour); };
    // Every row whose name cell is in view, with the colour its state asks for.
    const auto shownRowsLookRight = [&](const std::function<QString(Id)>& colourOf) {
        int shown = 0;
        for (Id id = kFirst; id < kFirst + kRows; ++id) {
            const QRect cell = list.visualRect(list.model()->index(list.rowOfEntity(id), 1));
            if (!list.viewport()->rect().intersects(cell))
                continue;
            ++shown;
            const int r = list.rowOfEntity(id);
            for (const auto& [column, container] :
                 {std::pair<int, QWidget*>{0, row(id).colorContainer()}, {4, row(id).lockContainer()}}) {
                if (container == nullptr || list.cellWidget(r, column) != container || !container->isVisible() ||
                    container->geometry() != list.visualRect(list.model()->index(r, column)) ||
                    container->styleSheet() != sheet(colourOf(id)))
                    return false;
            }
        }
        return shown > 0;
    };
    // Pages down with clicks low on the scroll bar, as a user would.
    const auto scrollToEnd = [&] {
        for (int click = 0; click < kRows && bar.value() < bar.maximum(); ++click)
            QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar.width() / 2, bar.height() - 3));
        EXPECT_EQ(bar.value(), bar.maximum());
    };
    const auto scrollToTop = [&] {
        for (int click = 0; click < kRows && bar.value() > bar.minimum(); ++click)
            QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar.width() / 2, 3));
        EXPECT_EQ(bar.value(), bar.minimum());
    };

    QList<Id> all;
    for (Id id = kFirst; id < kFirst + kRows; ++id)
        all.append(id);
    list.setSelectedEntities(all);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownRowsLookRight([&](Id) { return list.selectedRowColor(); }); }, 2000));
    scrollToEnd();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownRowsLookRight([&](Id) { return list.selectedRowColor(); }); }, 2000));

    // Only the first row, chosen while the list shows the last ones.
    list.setSelectedEntities({kFirst});
    settle();
    scrollToEnd();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownRowsLookRight([&](Id) { return list.rowColor(); }); }, 2000));
    scrollToTop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownRowsLookRight([&](Id id) { return id == kFirst ? list.selectedRowColor() : list.rowColor(); }); }, 2000));

    list.onThemeChanged(UiTypes::Day);
    scrollToEnd();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownRowsLookRight([](Id) { return QStringLiteral("#F8F8F8"); }); }, 2000));
}

// A row out of view has no controls yet; the values the model gives it
// meanwhile (and a lock) are what its controls show when it is scrolled in.
TEST_F(EntityList, ARowScrolledIntoViewShowsTheValuesGivenWhileOutOfView)
{
    constexpr Id kFirst = 200;
    constexpr int kRows = 40;
    constexpr Id kLast = kFirst + kRows - 1;
    for (Id id = kFirst; id <= kLast; ++id)
        list.addEntity(id, QStringLiteral("S%1").arg(id), false, true, false, QColor(1, 2, 3), false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return row(kFirst).hasControls(); }, 2000));
    ASSERT_FALSE(row(kLast).hasControls()) << "the fixture must hold more rows than the list shows";
    EXPECT_EQ(row(kLast).colorContainer(), nullptr);

    const QColor colour(10, 20, 30);
    for (const auto& [name, value] : std::vector<std::pair<const char*, QVariant>>{
             {"Entity_Transparency", true},
             {"Entity_Visibility", false},
             {"Entity_Color", QVariant::fromValue(colour)},
             {"Entity_Lock", true}})
        EXPECT_TRUE(list.updatePropertyValue(kLast, QString::fromLatin1(name), value)) << name;
    EXPECT_FALSE(row(kLast).hasControls());
    EXPECT_TRUE(row(kLast).isTransparent());
    EXPECT_FALSE(row(kLast).isVisible());
    EXPECT_TRUE(row(kLast).isLocked());
    EXPECT_EQ(row(kLast).color(), colour);
    EXPECT_FALSE(row(kLast).nameItem()->flags() & Qt::ItemIsEditable);

    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(kLast).hasControls(); }, 2000));
    EntitySelectionData& r = row(kLast);
    EXPECT_EQ(list.cellWidget(list.rowOfEntity(kLast), 4), r.lockContainer());
    EXPECT_TRUE(r.transparency()->value().toBool());
    EXPECT_FALSE(r.visibility()->value().toBool());
    EXPECT_TRUE(r.lock()->value().toBool());
    EXPECT_EQ(r.colorPicker()->value().value<QColor>(), colour);
    for (BindableProperty* p : {r.colorPicker(), r.transparency(), r.visibility(), r.mute()})
        EXPECT_FALSE(p->widget()->isEnabled()) << qPrintable(p->name());
    EXPECT_TRUE(r.lock()->widget()->isEnabled());
    // A row's controls take no focus: a list that holds the focus moves its
    // selection when it is hidden for a batch.
    for (BindableProperty* p : {row(kFirst).colorPicker(), row(kFirst).lock(), row(kFirst).visibility()})
        EXPECT_EQ(p->widget()->focusPolicy(), Qt::NoFocus) << qPrintable(p->name());

    // Unlocked by a click, the row's controls take the user's edits.
    QTest::mouseClick(r.lock()->widget(), Qt::LeftButton);
    EXPECT_FALSE(r.isLocked());
    QTest::mouseClick(r.visibility()->widget(), Qt::LeftButton);
    EXPECT_TRUE(r.isVisible());
}

// An empty name prefix is refused; the theme sets the row colours.
TEST_F(EntityList, PrefixAndTheme)
{
    {
        LogCapture log;
        EXPECT_THROW(EntitySelectionControl(0, QString()), std::logic_error);
        EXPECT_TRUE(log.contains("Expected string variable was empty"));
    }
    list.addEntity(31, QStringLiteral("A"), false, true, false, QColor(1, 2, 3), false);
    list.onThemeChanged(UiTypes::Day);
    EXPECT_EQ(list.rowColor(), QStringLiteral("#F8F8F8"));
    EXPECT_EQ(list.selectedRowColor(), QStringLiteral("#575757"));
    EXPECT_TRUE(row(31).isDayTheme());
    EXPECT_EQ(row(31).lockContainer()->styleSheet(), QStringLiteral("QWidget{ background-color: #F8F8F8; }"));
    list.onThemeChanged(UiTypes::Night);
    EXPECT_EQ(list.rowColor(), QStringLiteral("#141414"));
    EXPECT_EQ(list.selectedRowColor(), QStringLiteral("#cccccc"));
    EXPECT_EQ(list.activeId(), kNoId);
}

// A field of the panel that still has the focus when the user picks another
// row reports its value to the entity that was active, not the new one.
TEST_F(EntityList, PanelFocusIsClearedBeforeTheActiveEntityChanges)
{
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(&list);
    layout->addWidget(panel.widget());
    for (Id id : {41, 42})
        list.addEntity(id, QStringLiteral("S%1").arg(id), false, true, false, QColor(1, 2, 3), false);
    clickRow(41);
    ASSERT_EQ(list.activeId(), 41u);

    QWidget* field = panel.property(QStringLiteral("Quad_ListenerHeight"))->widget();
    auto* edit = field->findChild<QLineEdit*>();
    if (!edit)
        edit = qobject_cast<QLineEdit*>(field);
    ASSERT_NE(edit, nullptr);
    window.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 2000));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("7"));
    recorder.values.clear();

    clickRow(42);
    EXPECT_EQ(list.activeId(), 42u);
    const auto height = std::find_if(recorder.values.begin(), recorder.values.end(),
                                     [](const ListRecorder::Value& v) { return v.name == "Quad_ListenerHeight"; });
    ASSERT_NE(height, recorder.values.end());
    EXPECT_EQ(height->id, 41u);
    EXPECT_EQ(height->value.toDouble(), 7.0);
    ASSERT_FALSE(recorder.focus.empty());
    EXPECT_EQ(recorder.focus.back().id, 41u);
    EXPECT_EQ(recorder.focus.back().value, QVariant(false));
}

// A name typed into a cell and left by a click elsewhere, on a button that
// takes no focus as the tool-bar buttons do, is reported before the click
// acts, once; a click of the same kind that adds a row and selects it (Add)
// then finds no edit left open.
TEST_F(EntityList, ANameLeftByAClickElsewhereIsReportedBeforeTheClickActs)
{
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(&list);
    auto* add = new QPushButton(QStringLiteral("Add"), &window);
    add->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(add);
    list.addEntity(5, QStringLiteral("Surface 1"), false, true, false, QColor(1, 2, 3), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return add->isVisible(); }, 2000));
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    std::size_t reportedAtClick = 0;
    QObject::connect(add, &QPushButton::clicked, [&] {
        reportedAtClick = recorder.values.size();
        list.addEntity(6, QStringLiteral("Surface 2"), false, true, false, QColor(1, 2, 3), false);
        list.setSelectedEntities({6});
    });

    list.editItem(row(5).nameItem());
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) != nullptr; }, 2000));
    const QPointer<QLineEdit> open(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Balcony"));
    recorder.values.clear();

    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 2000));
    ASSERT_EQ(recorder.values.size(), 1u);
    EXPECT_EQ(reportedAtClick, 1u);
    EXPECT_EQ(recorder.values[0].id, 5u);
    EXPECT_EQ(recorder.values[0].name, QStringLiteral("Entity_Name"));
    EXPECT_EQ(recorder.values[0].value.toString(), QStringLiteral("Balcony"));
    EXPECT_EQ(row(5).nameItem()->text(), QStringLiteral("Balcony"));
    EXPECT_EQ(list.rowCount(), 2);
}
