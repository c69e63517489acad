/*
 * Builds a TabToolBarWidget inside a shown window and records what leaves it through an
 * EventRecorder set as its event listener, standing in for the main window. The tests reach each
 * button through the bar's bound property of that name and its widget. They check the one-row
 * layout, then real clicks and focus changes in sequence with the checked states and value changes
 * they forward. They also check quiet updates through updateBoundPropertyValue, and restyling on a
 * theme change. Each test builds a new fixture, so no state passes between them.
 */
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Shell/TabToolBarWidget.h"
#include "testing/GridTestSupport.h"
#include "testing/QtPrint.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

using namespace quanvel;

namespace {

// The object names the strip gives its buttons, also used as the keys of their bound properties.
const QString kMenu = QStringLiteral("buttonMainMenu");
const QString kVenue = QStringLiteral("buttonVenueTab");
const QString kSpeaker = QStringLiteral("buttonSpeakerTab");
const QString kReport = QStringLiteral("buttonBomTab");

// The strip in a shown window, listened to as the main window does.
class TabToolBar : public ::testing::Test
{
protected:
    // Real mouse clicks and focus changes need an exposed, active window. EXPECT is used because
    // gtest's fatal assertions cannot be used in a constructor.
    TabToolBar() : bar(&window)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(bar.widget());
        bar.setEventListener(&recorder);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QAbstractButton* button(const QString& name) const
    {
        // Null when the strip has no property of that name, or its widget is not a button.
        BindableProperty* property = bar.property(name);
        return property ? qobject_cast<QAbstractButton*>(property->widget()) : nullptr;
    }
    // Checked states of VENUE, SPEAKERS / ANALYSIS and REPORT.
    std::array<bool, 3> checked() const
    {
        return {button(kVenue)->isChecked(), button(kSpeaker)->isChecked(), button(kReport)->isChecked()};
    }

    // Stands in for the main window: what leaves the strip.
    test::EventRecorder recorder; // outlives the strip, whose buttons may report while going
    // Members are destroyed in reverse order: the bar first, then the window, and the recorder
    // last.
    QWidget window;
    TabToolBarWidget bar;
};

TEST_F(TabToolBar, BuildsTheMenuButtonAndThreePageButtonsWithVenueChecked)
{
    EXPECT_EQ(bar.widget()->objectName(), kMenu);
    EXPECT_EQ(bar.widget()->parentWidget(), &window);
    EXPECT_EQ(checked(), (std::array<bool, 3>{true, false, false}));

    QAbstractButton* menu = button(kMenu);
    ASSERT_NE(menu, nullptr);
    bar.onThemeChanged(UiTypes::Day); // the main window's first theme shows the picture
    EXPECT_EQ(menu->objectName(), kMenu);
    EXPECT_EQ(menu->toolTip(), "Menu");
    EXPECT_EQ(menu->shortcut(), QKeySequence(QStringLiteral("Alt+F")));
    EXPECT_FALSE(menu->icon().isNull());
    EXPECT_FALSE(menu->isCheckable());

    const struct
    {
        QString name, text, tooltip;
    } pages[] = {{kVenue, "VENUE", "Open Venue tab"},
                 {kSpeaker, "SPEAKERS / ANALYSIS", "Open Speakers/Analysis tab"},
                 {kReport, "REPORT", "Open Report tab"}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name.toStdString());
        QAbstractButton* b = button(page.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->objectName(), page.name);
        EXPECT_EQ(b->text(), page.text);
        EXPECT_EQ(b->toolTip(), page.tooltip);
        // Every page button has a fixed width of 229.
        EXPECT_EQ(b->width(), 229);
        EXPECT_TRUE(b->icon().isNull());
        EXPECT_TRUE(b->shortcut().isEmpty());
        EXPECT_EQ(b->font().letterSpacingType(), QFont::AbsoluteSpacing);
        // The spacing is compared within one sixty-fourth, the unit the font keeps it in.
        EXPECT_NEAR(b->font().letterSpacing(), 0.7, 1.0 / 64); // kept in 64ths
    }

    // One row: blanks, menu, blanks, VENUE, line, SPEAKERS / ANALYSIS, line, REPORT.
    auto* grid = qobject_cast<QGridLayout*>(bar.widget()->layout());
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rowCount(), 1);
    ASSERT_EQ(grid->columnCount(), 8);
    auto at = [grid](int column) { return grid->itemAtPosition(0, column)->widget(); };
    // Column 0 holds a label of six spaces, and column 2 one of fourteen, between the menu and
    // VENUE.
    EXPECT_EQ(qobject_cast<QLabel*>(at(0))->text(), QString(6, QLatin1Char(' ')));
    EXPECT_EQ(at(1), button(kMenu));
    EXPECT_EQ(qobject_cast<QLabel*>(at(2))->text(), QString(14, QLatin1Char(' ')));
    EXPECT_EQ(at(3), button(kVenue));
    EXPECT_EQ(at(5), button(kSpeaker));
    EXPECT_EQ(at(7), button(kReport));
    for (int column : {4, 6}) {
        auto* line = qobject_cast<QFrame*>(at(column));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->frameShape(), QFrame::VLine);
    }
    // Building raised nothing.
    EXPECT_TRUE(recorder.events.empty());
}

// Real clicks and focus changes, one after another on one strip: what the
// buttons show and what reaches the main window after each.
TEST_F(TabToolBar, ClicksCheckOnePageAndOnlyValueChangesLeaveTheStrip)
{
    using Step = std::function<void()>;
    auto click = [this](const QString& name) {
        // Returns a step that clicks later, when its row runs.
        return Step([this, name] { QTest::mouseClick(button(name), Qt::LeftButton); });
    };
    using Forwarded = std::vector<std::pair<QString, bool>>;
    // The rows run in order on the same strip, each starting from the state the one before it
    // left.
    const struct
    {
        const char* what;
        Step step;
        std::array<bool, 3> checked;
        Forwarded forwarded; // the value changes, in order
    } rows[] = {
        // A click reports twice; both reach the window.
        {"REPORT", click(kReport), {false, false, true}, {{kReport, true}, {kReport, true}}},
        // The click unchecks the button, which reports that first; the
        // exclusive check puts it back before the repeat.
        {"REPORT again stays checked", click(kReport), {false, false, true}, {{kReport, false}, {kReport, true}}},
        {"SPEAKERS / ANALYSIS", click(kSpeaker), {false, true, false}, {{kSpeaker, true}, {kSpeaker, true}}},
        {"menu leaves the pages", click(kMenu), {false, true, false}, {{kMenu, false}, {kMenu, false}}},
        {"VENUE", click(kVenue), {true, false, false}, {{kVenue, true}, {kVenue, true}}},
        {"focus moves between buttons",
         [this] {
             button(kReport)->setFocus(Qt::OtherFocusReason);
             button(kSpeaker)->setFocus(Qt::OtherFocusReason);
             // qWaitFor processes events for up to 2000 ms until the focus has moved.
             EXPECT_TRUE(QTest::qWaitFor([this] { return button(kSpeaker)->hasFocus(); }, 2000));
         },
         {true, false, false},
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Cleared before each step so that only that step's events are compared.
        recorder.events.clear();
        row.step();
        EXPECT_EQ(checked(), row.checked);
        Forwarded forwarded;
        for (const test::RecordedEvent& e : recorder.events) {
            // Every event that reaches the listener must be a value change.
            EXPECT_EQ(e.code, ValueChanged);
            forwarded.emplace_back(e.name, e.value.toBool());
        }
        EXPECT_EQ(forwarded, row.forwarded);
    }
}

TEST_F(TabToolBar, UpdatesShowAPageQuietly)
{
    // True checks only the named page, true on the menu leaves the pages as they were, and false
    // on the checked page leaves none checked. None of it reaches the listener.
    const struct
    {
        QString name;
        QVariant value;
        std::array<bool, 3> checked;
    } rows[] = {
        {kSpeaker, true, {false, true, false}},
        {kReport, true, {false, false, true}},
        {kMenu, true, {false, false, true}},
        {kVenue, true, {true, false, false}},
        // False leaves no page checked.
        {kReport, false, {false, false, false}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name.toStdString() + (row.value.toBool() ? " true" : " false"));
        bar.updateBoundPropertyValue(row.name, row.value);
        EXPECT_EQ(checked(), row.checked);
    }
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(TabToolBar, ThemeRestylesAndKeepsThePageChecked)
{
    bar.updateBoundPropertyValue(kSpeaker, true);
    // Night and then Day: the page stays checked, the sheet carries that theme's colour, and both
    // separator lines keep #777777 under either theme.
    for (UiTypes::UiTheme theme : {UiTypes::Night, UiTypes::Day}) {
        bar.onThemeChanged(theme);
        EXPECT_EQ(checked(), (std::array<bool, 3>{false, true, false}));
        const QString sheet = bar.widget()->styleSheet();
        EXPECT_TRUE(sheet.startsWith("QFrame")) << sheet.toStdString();
        EXPECT_TRUE(sheet.contains(theme == UiTypes::Day ? "#FFFFFF" : "#000000")) << sheet.toStdString();
        EXPECT_TRUE(sheet.contains("\"Montserrat Bold\"")) << sheet.toStdString();
        for (int column : {4, 6}) {
            auto* grid = qobject_cast<QGridLayout*>(bar.widget()->layout());
            const QString line = grid->itemAtPosition(0, column)->widget()->styleSheet();
            EXPECT_TRUE(line.startsWith("QFrame") && line.contains("#777777")) << line.toStdString();
        }
    }
    // The bar keeps the last theme it was given.
    EXPECT_EQ(bar.theme(), UiTypes::Day);
    EXPECT_TRUE(recorder.events.empty());
}

} // namespace
