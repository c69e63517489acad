/*
 * Tests ToolBarControl, the bar of controls above a tab's plan view, side view or in its
 * right-hand column. A Recorder listener keeps every event a bar raises, and its changes() filters
 * them down to value changes, since buttons also report focus. The VenueToolBar fixture puts the
 * three bars of tab 0 into frames of one shown window, plan and side stacked in one column and the
 * right bar beside them, so visibility, clicks and keyboard shortcuts can be checked across the
 * bars together. The tests cover which controls each kind lays out and where, how the toolbar
 * position moves the editing buttons between the plan bar and the right bar, how the link state
 * changes tooltips and visibility, and which bar a shortcut presses.
 */
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/IBindablePropertyEventListener.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/GridControl/SliderPropertyImpl.h"
#include "src/views/Tabs/BaseComponents/ToolBarControl.h"
#include "testing/QtPrint.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QKeySequence>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace quanvel;

namespace {

// Property names used for bar.property lookups; the tables below point at these constants rather
// than holding their own copies.
const QString kAdd = QStringLiteral("Toolbar_AddEntity");
const QString kUndo = QStringLiteral("Toolbar_Undo");
const QString kRedo = QStringLiteral("Toolbar_Redo");
const QString kDelete = QStringLiteral("Toolbar_DeleteEntity");
const QString kThrowLines = QStringLiteral("Toolbar_ThrowLines");
const QString kSliderPlan = QStringLiteral("Toolbar_SliderPlan");
const QString kSliderSide = QStringLiteral("Toolbar_SliderSide");
const QString kLink = QStringLiteral("Toolbar_LinkViews");
const QString kFit = QStringLiteral("Toolbar_ZoomToFit");

// One recorded call of onBoundPropertyChanged.
struct Event
{
    BoundPropertyEvent type;
    QString name;
    QVariant value;
};

// What a bar tells its tab.
class Recorder : public IBindablePropertyEventListener
{
public:
    // Every event type is kept, in arrival order.
    void onBoundPropertyChanged(BoundPropertyEvent type, const QString& name, const QVariant& value) override
    {
        events.push_back({type, name, value});
    }
    // The value changes only; buttons also report focus.
    std::vector<Event> changes() const
    {
        // The filter keeps the arrival order, so changes()[0] is the first value change.
        std::vector<Event> result;
        for (const Event& e : events)
            if (e.type == ValueChanged)
                result.push_back(e);
        return result;
    }
    std::vector<Event> events;
};

// Null when the bar has no property of that name, so callers assert before using the widget.
QWidget* widgetOf(const ToolBarControl& bar, const QString& name)
{
    BindableProperty* property = bar.property(name);
    return property != nullptr ? property->widget() : nullptr;
}

QAbstractButton* buttonOf(const ToolBarControl& bar, const QString& name)
{
    // qobject_cast yields null for a missing widget or one that is not a button, such as a slider.
    return qobject_cast<QAbstractButton*>(widgetOf(bar, name));
}

// The three bars of a venue tab, each in its own frame of one window, as the
// tab installs them.
class VenueToolBar : public ::testing::Test
{
protected:
    VenueToolBar()
    {
        auto* columns = new QHBoxLayout(&window);
        auto* views = new QVBoxLayout();
        columns->addLayout(views);
        // The references let the loop assign each new frame back into the fixture's frame pointer
        // and wire each bar to its own recorder.
        struct Slot
        {
            ToolBarControl& bar;
            QWidget*& frame;
            Recorder& recorder;
        };
        // Plan and side go into the left column in that order; only the right bar goes into the
        // outer row beside it.
        for (const Slot& slot : {Slot{plan, planFrame, planEvents}, Slot{side, sideFrame, sideEvents},
                                 Slot{right, rightFrame, rightEvents}}) {
            slot.frame = new QWidget(&window);
            auto* grid = new QGridLayout(slot.frame);
            // Zero margins leave no space between each frame and its bar.
            grid->setContentsMargins(0, 0, 0, 0);
            grid->addWidget(slot.bar.widget());
            // A separate recorder per bar lets tests tell which bar raised an event.
            slot.bar.setEventListener(&slot.recorder);
            if (&slot.bar == &right)
                columns->addWidget(slot.frame);
            else
                views->addWidget(slot.frame);
        }
        window.resize(1200, 400);
        window.show();
        // isVisible stays false for every child until the window is shown, so the visibility
        // checks depend on this exposure.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    // All three bars belong to tab 0, the venue tab.
    ToolBarControl plan{0, ToolBarKind::PlanView};
    ToolBarControl side{0, ToolBarKind::SideView};
    ToolBarControl right{0, ToolBarKind::Right};
    QWidget* planFrame = nullptr;
    QWidget* sideFrame = nullptr;
    QWidget* rightFrame = nullptr;
    // The recorders are declared after the bars, but their addresses are only taken in the
    // constructor body, when every member already exists.
    Recorder planEvents;
    Recorder sideEvents;
    Recorder rightEvents;
};

} // namespace

// Every bar holds all nine controls; its kind and tab decide which of them it
// lays out, and where. The GUI-test interface finds the bars by their names.
TEST(VenueToolBarKinds, NamesControlsAndPlaces)
{
    struct Place
    {
        const QString* name;
        // A row of -1 marks a control the bar creates but does not place in its grid.
        int row; // -1: not laid out
        int column;
    };
    const struct
    {
        int tab;
        ToolBarKind kind;
        const char* objectName;
        std::vector<Place> places;
    } cases[] = {
        {0, ToolBarKind::PlanView, "VenuePlanViewToolBar",
         {{&kAdd, 0, 1}, {&kUndo, 0, 3}, {&kRedo, 0, 4}, {&kDelete, 0, 6}, {&kThrowLines, -1, 0},
          {&kSliderPlan, 0, 8}, {&kSliderSide, -1, 0}, {&kLink, 0, 10}, {&kFit, 0, 12}}},
        {1, ToolBarKind::PlanView, "SpeakerPlanViewToolBar",
         {{&kAdd, 0, 1}, {&kUndo, 0, 3}, {&kRedo, 0, 4}, {&kDelete, 0, 6}, {&kThrowLines, 0, 9},
          {&kSliderPlan, 0, 11}, {&kSliderSide, -1, 0}, {&kLink, 0, 13}, {&kFit, 0, 15}}},
        {0, ToolBarKind::SideView, "VenueSideViewToolBar",
         {{&kAdd, -1, 0}, {&kUndo, -1, 0}, {&kRedo, -1, 0}, {&kDelete, -1, 0}, {&kThrowLines, -1, 0},
          {&kSliderPlan, -1, 0}, {&kSliderSide, 0, 1}, {&kLink, 0, 3}, {&kFit, -1, 0}}},
        {1, ToolBarKind::SideView, "SpeakerSideViewToolBar",
         {{&kAdd, -1, 0}, {&kUndo, -1, 0}, {&kRedo, -1, 0}, {&kDelete, -1, 0}, {&kThrowLines, -1, 0},
          {&kSliderPlan, -1, 0}, {&kSliderSide, 0, 1}, {&kLink, 0, 3}, {&kFit, -1, 0}}},
        {0, ToolBarKind::Right, "VenueRightToolBar",
         {{&kAdd, 3, 0}, {&kUndo, 4, 0}, {&kRedo, 4, 1}, {&kDelete, 5, 0}, {&kThrowLines, -1, 0},
          {&kSliderPlan, -1, 0}, {&kSliderSide, -1, 0}, {&kLink, -1, 0}, {&kFit, -1, 0}}},
        {1, ToolBarKind::Right, "SpeakerRightToolBar",
         {{&kAdd, 3, 0}, {&kUndo, 4, 0}, {&kRedo, 4, 1}, {&kDelete, 5, 0}, {&kThrowLines, -1, 0},
          {&kSliderPlan, -1, 0}, {&kSliderSide, -1, 0}, {&kLink, -1, 0}, {&kFit, -1, 0}}},
    };
    // For each kind and tab, the object name, then each control's grid cell, then tooltips, and
    // finally the buttons' icons and shortcuts are checked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.objectName);
        ToolBarControl bar(c.tab, c.kind);
        EXPECT_EQ(bar.widget()->objectName(), QString::fromLatin1(c.objectName));
        auto* layout = qobject_cast<QGridLayout*>(bar.widget()->layout());
        ASSERT_NE(layout, nullptr);
        for (const Place& place : c.places) {
            SCOPED_TRACE(place.name->toStdString());
            QWidget* control = widgetOf(bar, *place.name);
            ASSERT_NE(control, nullptr);
            const int index = layout->indexOf(control);
            // An unplaced control has no layout index and no parent widget, so it can never
            // appear.
            if (place.row < 0) {
                EXPECT_EQ(index, -1);
                EXPECT_EQ(control->parentWidget(), nullptr);
                continue;
            }
            ASSERT_GE(index, 0);
            // Preset to values that fail the checks if getItemPosition leaves them unset.
            int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
            layout->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            EXPECT_EQ(row, place.row);
            EXPECT_EQ(column, place.column);
        }

        // The throw-lines switch is on in every bar, laid out or not.
        EXPECT_EQ(bar.property(kThrowLines)->value(), QVariant(true));
        // Tab 0 gets the surface wording; the other tab gets the loudspeaker wording.
        EXPECT_EQ(widgetOf(bar, kAdd)->toolTip(),
                  c.tab == 0 ? QStringLiteral("Add a new surface") : QStringLiteral("Add a new loudspeaker"));
        EXPECT_EQ(widgetOf(bar, kDelete)->toolTip(), c.tab == 0 ? QStringLiteral("Delete selected surface")
                                                                : QStringLiteral("Delete selected loudpeaker"));
        EXPECT_EQ(widgetOf(bar, kLink)->toolTip(), QStringLiteral("Unlink zoom"));
        EXPECT_EQ(widgetOf(bar, kSliderSide)->toolTip(), QStringLiteral("Zoom in/out on the selected venue"));

        // Icons from the compiled-in pictures, shown once a theme is applied;
        // only the link button stays pressed in.
        bar.onThemeChanged(UiTypes::Night);
        const struct
        {
            const QString* name;
            // An empty QKeySequence means the button has no shortcut.
            QKeySequence shortcut;
            bool checkable;
        } buttons[] = {
            {&kAdd, QKeySequence(), false},
            {&kUndo, QKeySequence(QKeySequence::Undo), false},
            {&kRedo, QKeySequence(QKeySequence::Redo), false},
            {&kDelete, QKeySequence(QKeySequence::Delete), false},
            {&kLink, QKeySequence(), true},
            {&kFit, QKeySequence(), false},
        };
        for (const auto& b : buttons) {
            SCOPED_TRACE(b.name->toStdString());
            QAbstractButton* button = buttonOf(bar, *b.name);
            ASSERT_NE(button, nullptr);
            EXPECT_FALSE(button->icon().isNull());
            EXPECT_EQ(button->shortcut(), b.shortcut);
            // Of these six buttons, only the link button is checkable.
            EXPECT_EQ(button->isCheckable(), b.checkable);
        }
    }
}

// Top puts the editing buttons above the plan view, Right into the column;
// the zoom controls stay. A column told before it holds its bar opens no window.
TEST_F(VenueToolBar, PositionDecidesWhereTheEditingButtonsAre)
{
    // Right comes again after Top to show that Top is undone, not only that the initial state is
    // right.
    for (UiTypes::ToolbarPosition position : {UiTypes::Right, UiTypes::Top, UiTypes::Right}) {
        SCOPED_TRACE(int(position));
        for (ToolBarControl* bar : {&plan, &side, &right})
            bar->onToolbarPositionChanged(position);
        const bool top = position == UiTypes::Top;
        for (const QString& name : {kAdd, kUndo, kRedo, kDelete}) {
            SCOPED_TRACE(name.toStdString());
            // The editing buttons show in the plan bar only at Top and in the right bar only at
            // Right; the plan zoom controls stay visible either way.
            EXPECT_EQ(widgetOf(plan, name)->isVisible(), top);
            EXPECT_EQ(widgetOf(right, name)->isVisible(), !top);
        }
        for (const QString& name : {kSliderPlan, kLink, kFit})
            EXPECT_TRUE(widgetOf(plan, name)->isVisible()) << name.toStdString();
        // At Top the whole right bar is hidden, not just its buttons.
        EXPECT_EQ(right.widget()->isVisible(), !top);
        EXPECT_TRUE(widgetOf(side, kSliderSide)->isVisible());
    }

    // A bar that is in no window: the position changes alone must not show its widget as a
    // top-level window.
    ToolBarControl column(0, ToolBarKind::Right);
    column.onToolbarPositionChanged(UiTypes::Top);
    column.onToolbarPositionChanged(UiTypes::Right);
    EXPECT_FALSE(column.widget()->isVisible());
    QWidget holder;
    (new QGridLayout(&holder))->addWidget(column.widget());
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    // Once its widget sits in a shown parent, the Right position lets the bar appear with its
    // editing buttons.
    EXPECT_TRUE(column.widget()->isVisible());
    EXPECT_TRUE(widgetOf(column, kAdd)->isVisible());
    column.onToolbarPositionChanged(UiTypes::Top);
    // Top hides the bar again, even inside a shown parent.
    EXPECT_FALSE(column.widget()->isVisible());
}

// Clicks reach the tab with the control's value; the link state shows in the
// tooltip and, above the side view, hides the side zoom while linked.
TEST_F(VenueToolBar, ClicksReachTheTabAndTheLinkStateShows)
{
    // Each button click must give exactly one value change under its own name; focus events are
    // filtered out by changes().
    for (const QString& name : {kAdd, kUndo, kRedo, kDelete, kFit}) {
        SCOPED_TRACE(name.toStdString());
        planEvents.events.clear();
        QTest::mouseClick(widgetOf(plan, name), Qt::LeftButton);
        const auto changes = planEvents.changes();
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].name, name);
    }

    // The plan zoom is a slider property whose add button steps the level.
    auto* zoom = dynamic_cast<SliderPropertyImpl*>(plan.property(kSliderPlan)->control());
    ASSERT_NE(zoom, nullptr);
    // The level is read before the click, so a level of 5 must be reported as 6.
    const int level = plan.property(kSliderPlan)->value().toInt();
    planEvents.events.clear();
    QTest::mouseClick(zoom->addButton(), Qt::LeftButton);
    ASSERT_EQ(planEvents.changes().size(), 1u);
    EXPECT_EQ(planEvents.changes()[0].name, kSliderPlan);
    EXPECT_EQ(planEvents.changes()[0].value.toInt(), level + 1);

    // The tab pushes the link state into every bar; pushes raise no event.
    sideEvents.events.clear();
    // Link states are pushed into all three bars; each push returns true, the right bar included,
    // which holds the link control without laying it out.
    for (bool linked : {true, false, true}) {
        SCOPED_TRACE(linked);
        for (ToolBarControl* bar : {&plan, &side, &right})
            EXPECT_TRUE(bar->updateBoundPropertyValue(kLink, linked));
        const QString tooltip = linked ? QStringLiteral("Unlink zoom") : QStringLiteral("Link zoom");
        EXPECT_EQ(widgetOf(plan, kLink)->toolTip(), tooltip);
        EXPECT_EQ(widgetOf(side, kLink)->toolTip(), tooltip);
        EXPECT_EQ(buttonOf(side, kLink)->isChecked(), linked);
        // On the side bar, linking hides both its zoom slider and its link button; the plan bar
        // keeps both shown.
        EXPECT_EQ(widgetOf(side, kSliderSide)->isVisible(), !linked);
        EXPECT_EQ(widgetOf(side, kLink)->isVisible(), !linked);
        EXPECT_TRUE(widgetOf(plan, kLink)->isVisible());
        EXPECT_TRUE(widgetOf(plan, kSliderPlan)->isVisible());
    }
    // Pushed values must not be reported back as events.
    EXPECT_TRUE(sideEvents.events.empty());

    // Unlinking from the plan bar is reported with the new state.
    planEvents.events.clear();
    // The last push left the bars linked, so this click unlinks and reports false.
    QTest::mouseClick(widgetOf(plan, kLink), Qt::LeftButton);
    ASSERT_EQ(planEvents.changes().size(), 1u);
    EXPECT_EQ(planEvents.changes()[0].name, kLink);
    EXPECT_EQ(planEvents.changes()[0].value, QVariant(false));
    EXPECT_EQ(widgetOf(plan, kLink)->toolTip(), QStringLiteral("Link zoom"));

    // Linking again from the side bar hides its own slider and button.
    ASSERT_TRUE(side.updateBoundPropertyValue(kLink, false));
    // The side link button is only visible while unlinked, so false is pushed first to make it
    // clickable.
    ASSERT_TRUE(widgetOf(side, kLink)->isVisible());
    // Clicking it links, reports true and hides the side bar's own slider and link button.
    QTest::mouseClick(widgetOf(side, kLink), Qt::LeftButton);
    ASSERT_EQ(sideEvents.changes().size(), 1u);
    EXPECT_EQ(sideEvents.changes()[0].value, QVariant(true));
    EXPECT_FALSE(widgetOf(side, kSliderSide)->isVisible());
    EXPECT_FALSE(widgetOf(side, kLink)->isVisible());
}

// The standard keys of this platform, and the undo and redo keys of every
// desktop, press the editing buttons of the bar that shows them; the hidden
// bar's buttons neither fire nor make the keys ambiguous.
TEST_F(VenueToolBar, StandardKeysPressTheShownButtons)
{
    // Shortcuts are only delivered to an active window.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const struct
    {
        UiTypes::ToolbarPosition position;
        QKeySequence key;
        const QString* name;
    } cases[] = {
        {UiTypes::Top, QKeySequence::Undo, &kUndo},
        {UiTypes::Top, QKeySequence::Redo, &kRedo},
        {UiTypes::Top, QKeySequence::Delete, &kDelete},
        {UiTypes::Top, QKeySequence(QStringLiteral("Ctrl+Z")), &kUndo},
        {UiTypes::Top, QKeySequence(QStringLiteral("Ctrl+Y")), &kRedo},
        {UiTypes::Top, QKeySequence(QStringLiteral("Ctrl+Shift+Z")), &kRedo},
        {UiTypes::Right, QKeySequence::Undo, &kUndo},
        {UiTypes::Right, QKeySequence::Redo, &kRedo},
        {UiTypes::Right, QKeySequence::Delete, &kDelete},
        {UiTypes::Right, QKeySequence(QStringLiteral("Ctrl+Y")), &kRedo},
        {UiTypes::Right, QKeySequence(QStringLiteral("Ctrl+Shift+Z")), &kRedo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name->toStdString() + (c.position == UiTypes::Top ? " top " : " right ") +
                     c.key.toString().toStdString());
        // All bars are repositioned on each case so that only one bar shows the editing buttons,
        // the plan bar at Top or the right bar at Right.
        for (ToolBarControl* bar : {&plan, &side, &right})
            bar->onToolbarPositionChanged(c.position);
        for (Recorder* r : {&planEvents, &sideEvents, &rightEvents})
            r->events.clear();
        // The key goes to the window; which bar answers depends only on which buttons are shown.
        QTest::keySequence(&window, c.key);
        Recorder& shown = c.position == UiTypes::Top ? planEvents : rightEvents;
        Recorder& hidden = c.position == UiTypes::Top ? rightEvents : planEvents;
        // Waits up to 2000 ms for the shortcut to be delivered through the event loop.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.changes().empty(); }, 2000));
        // Exactly one change: a key that pressed two shown buttons, or the same button twice,
        // would fail here.
        EXPECT_EQ(shown.changes().size(), 1u);
        EXPECT_EQ(shown.changes()[0].name, *c.name);
        // The bar whose buttons are hidden must not fire, and the side bar has no editing buttons
        // to fire.
        EXPECT_TRUE(hidden.changes().empty());
        EXPECT_TRUE(sideEvents.changes().empty());
    }
}
