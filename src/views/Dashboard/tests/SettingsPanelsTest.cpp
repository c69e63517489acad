// The two settings panels on their own: Restore Defaults, committing an open
// edit before the air-absorption switch, field limits, the hidden tool-bar
// switch and the titles' colours.
#include "src/data/Settings/AppSettings.h"
#include "src/views/Dashboard/ApplicationSettingsControl.h"
#include "src/views/Dashboard/ProjectPreferencesControl.h"
#include "src/views/Dashboard/tests/ClickWidget.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/IBindablePropertyImpl.h"
#include "src/views/GridControl/ToggleSwitchPropertyImpl.h"
#include "testing/GridTestSupport.h"
#include "testing/QtPrint.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace quanvel;
using quanvel::test::click;
using quanvel::test::EventRecorder;
using quanvel::test::FocusWindow;

namespace {

// Reads the text the control currently displays, not its bound value, so the checks below can see
// unit conversion (a Celsius model value shown in Fahrenheit) that value() would hide.
QString shown(const BoundPropertiesGrid& panel, const QString& name)
{
    return panel.property(name)->control()->squish_get_display_value().toString();
}

// A switch is clicked in its middle: both halves toggle it.
struct UnitsGuard
{
    // The unit settings live in the AppSettings singleton and outlast each test, so the
    // constructor switches them and the destructor puts them back; the measurement units default
    // to Metric.
    explicit UnitsGuard(TemperatureType temperature, MeasurementType measurement = Metric)
    {
        units().setTemperatureUnits(temperature);
        units().setMeasurementUnits(measurement);
    }
    // Always resets to Celsius and Metric rather than to whatever was set before, so every test
    // here takes those as the starting units.
    ~UnitsGuard()
    {
        units().setTemperatureUnits(Celsius);
        units().setMeasurementUnits(Metric);
    }
    // The one route to the shared unit settings, used by both the constructor and the destructor.
    static UnitSettings& units() { return *AppSettings::instance().GetUnitSettings(); }
};

} // namespace

// Runs under Fahrenheit, so the events can be shown to carry Celsius model values while the field
// displays converted ones.
TEST(ProjectPreferencesPanel, RestoreDefaultsReportsFourEditsInModelUnitsAndLeavesTheTexts)
{
    UnitsGuard fahrenheit(Fahrenheit);
    EventRecorder events;
    ProjectPreferencesControl panel;
    panel.updateBoundPropertyValue("ProjectVenue", QStringLiteral("Hall"));
    panel.updateBoundPropertyValue("ProjectNotes", QStringLiteral("Balcony"));
    panel.updateBoundPropertyValue("AirAbsorb", true);
    panel.updateBoundPropertyValue("Temperature", 30.0);
    // Already at its default: reported all the same.
    panel.updateBoundPropertyValue("Humidity", 50.0);
    panel.updateBoundPropertyValue("EarHeight", 2.5);
    // Attached only after the setup updates, so the recorder sees just the events the reset button
    // causes.
    panel.setEventListener(&events);
    // The panel must be shown in an active window before a mouse click can reach its button.
    FocusWindow window(panel.widget());
    ASSERT_TRUE(window.show());

    QAbstractButton* reset = panel.restoreDefaultsButton();
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->objectName(), "ResetButton");
    EXPECT_EQ(reset->text(), "Restore Defaults");
    click(reset);

    // Only the two switch and numeric fields plus ear height and humidity are reported; the venue
    // and notes texts produce no events and keep their values.
    ASSERT_EQ(events.events.size(), 4u);
    // The events must arrive in exactly this order, since the loop compares them index by index.
    const std::pair<const char*, QVariant> expected[] = {
        {"AirAbsorb", false}, {"Temperature", 22.0}, {"Humidity", 50.0}, {"EarHeight", 1.0}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(events.events[i].code, ValueChanged);
        EXPECT_EQ(events.events[i].name, expected[i].first);
        // Compared as doubles so that the switch's false and the numeric defaults go through one
        // check: false becomes 0.0 on both sides.
        EXPECT_DOUBLE_EQ(events.events[i].value.toDouble(), expected[i].second.toDouble());
    }
    // The 22 °C default shown in Fahrenheit: 22 × 9 / 5 + 32 = 71.6.
    EXPECT_EQ(shown(panel, "Temperature"), "71.6");
    EXPECT_EQ(shown(panel, "ProjectVenue"), "Hall");
    EXPECT_EQ(panel.property("ProjectNotes")->value().toString(), "Balcony");
}

// A field the user is typing in still holds its edit when the switch is
// clicked with the mouse: the listener sees the edit and the focus loss first.
TEST(ProjectPreferencesPanel, ClickOnAirAbsorptionCommitsTheOpenEditFirst)
{
    struct Row
    {
        const char* field;
        const char* typed;
        QVariant committed;
    };
    // One row for each editor kind: numeric fields in model units, a one-line text field and the
    // multi-line notes field.
    const Row rows[] = {
        {"Humidity", "70", 70.0},
        {"ProjectVenue", "Arena", QStringLiteral("Arena")},
        {"ProjectNotes", "Stage left", QStringLiteral("Stage left")},
        {"EarHeight", "1.7", 1.7},
    };
    ProjectPreferencesControl panel;
    EventRecorder events;
    panel.setEventListener(&events);
    FocusWindow window(panel.widget());
    ASSERT_TRUE(window.show());
    QWidget* airSwitch = panel.property("AirAbsorb")->widget();

    // The switch is expected to start off and to flip on every click, so this tracks the value the
    // third event must carry.
    bool on = false;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        panel.property(row.field)->setFocus(true);
        ASSERT_TRUE(test::waitFor([&] { return panel.property(row.field)->control()->controlHasFocus(); }));
        QWidget* typingTarget = QApplication::focusWidget();
        ASSERT_NE(typingTarget, nullptr);
        // Selecting everything first makes the typed text replace the line edit's contents; the
        // notes field is not a QLineEdit, so its text is typed in at the cursor as it stands.
        if (auto* line = qobject_cast<QLineEdit*>(typingTarget))
            line->selectAll();
        QTest::keyClicks(typingTarget, row.typed);
        // Cleared so that only the events caused by the click are counted.
        events.events.clear();

        click(airSwitch);
        on = !on;

        // Three events in a fixed order: the typed value committed, then the field's focus loss,
        // then the switch's new value.
        ASSERT_EQ(events.events.size(), 3u);
        EXPECT_EQ(events.events[0].code, ValueChanged);
        EXPECT_EQ(events.events[0].name, row.field);
        // Numbers are compared with a tolerance and texts exactly, chosen by the stored type of
        // the expected value.
        if (row.committed.userType() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(events.events[0].value.toDouble(), row.committed.toDouble());
        else
            EXPECT_EQ(events.events[0].value, row.committed);
        EXPECT_EQ(events.events[1].code, FocusLost);
        EXPECT_EQ(events.events[1].name, row.field);
        EXPECT_EQ(events.events[2].code, ValueChanged);
        EXPECT_EQ(events.events[2].name, "AirAbsorb");
        EXPECT_EQ(events.events[2].value, QVariant(on));
    }

    // Toggled from the keyboard, the switch has the focus: nothing is committed
    // on its behalf, only its own events arrive.
    panel.property("AirAbsorb")->setFocus(true);
    ASSERT_TRUE(test::waitFor([&] { return airSwitch->hasFocus(); }));
    events.events.clear();
    // Space toggles the focused switch once more, so the single event carries the opposite of the
    // last mouse-toggled state.
    QTest::keyClick(airSwitch, Qt::Key_Space);
    ASSERT_EQ(events.events.size(), 1u);
    EXPECT_EQ(events.events[0].name, "AirAbsorb");
    EXPECT_EQ(events.events[0].value, QVariant(!on));
}

TEST(ProjectPreferencesPanel, TextFieldsStopAtTheirMaximumLength)
{
    ProjectPreferencesControl panel;
    FocusWindow window(panel.widget());
    ASSERT_TRUE(window.show());
    const std::pair<const char*, int> limits[] = {
        {"ProjectVenue", 50}, {"ProjectDesigner", 50}, {"ProjectVersion", 50}, {"ProjectNotes", 280}};
    for (const auto& [name, limit] : limits) {
        SCOPED_TRACE(name);
        panel.property(name)->setFocus(true);
        ASSERT_TRUE(test::waitFor([&] { return panel.property(name)->control()->controlHasFocus(); }));
        // Types 20 characters past the limit, for example 70 into a 50-character field and 300
        // into the notes.
        QTest::keyClicks(QApplication::focusWidget(), QString(limit + 20, QLatin1Char('x')));
        // The notes field trims what goes beyond on the next turn of the event loop.
        EXPECT_TRUE(test::waitFor([&] { return shown(panel, name).size() == limit; }));
        // Waiting a further 20 ms and checking again proves the text stays at the limit rather
        // than passing through it on the way.
        QTest::qWait(20);
        EXPECT_EQ(shown(panel, name).size(), limit);
    }
}

TEST(ApplicationSettingsPanel, ShowsThreeSwitchesAndBindsTheHiddenToolbarSwitch)
{
    ApplicationSettingsControl panel;
    FocusWindow window(panel.widget());
    ASSERT_TRUE(window.show());
    // Counts only visible switches, so the hidden tool-bar switch makes the total three rather
    // than four.
    int visibleSwitches = 0;
    for (auto* control : panel.widget()->findChildren<ToggleSwitchPropertyImpl*>())
        visibleSwitches += control->isVisible() ? 1 : 0;
    EXPECT_EQ(visibleSwitches, 3);

    BindableProperty* toolbar = panel.property("ToolbarLocation");
    ASSERT_NE(toolbar, nullptr);
    EXPECT_FALSE(toolbar->widget()->isVisible());
    // Hidden does not mean unbound: the update is accepted and the new value can be read back.
    EXPECT_TRUE(panel.updateBoundPropertyValue("ToolbarLocation", true));
    EXPECT_TRUE(toolbar->value().toBool());
    for (const char* name : {"MeasurementUnits", "TemperatureUnits", "ColorTheme"})
        EXPECT_TRUE(panel.property(name)->widget()->isVisible()) << name;
}

TEST(SettingsPanels, TitlesTakeTheThemeColours)
{
    ProjectPreferencesControl project;
    ApplicationSettingsControl application;
    struct Row
    {
        UiTypes::UiTheme theme;
        const char* projectColour;
        const char* applicationColour;
    };
    // Night gives both titles the same colour; under Day the two panels differ, #000000 against
    // #242424.
    for (const Row& row : {Row{UiTypes::Night, "#F8F8F8", "#F8F8F8"}, Row{UiTypes::Day, "#000000", "#242424"}}) {
        SCOPED_TRACE(row.theme);
        project.onThemeChanged(row.theme);
        application.onThemeChanged(row.theme);
        // startsWith, because the style sheet carries more declarations after the colour.
        EXPECT_TRUE(project.titleLabel()->styleSheet().startsWith(QStringLiteral("color: %1;").arg(row.projectColour)))
            << project.titleLabel()->styleSheet().toStdString();
        EXPECT_TRUE(
            application.titleLabel()->styleSheet().startsWith(QStringLiteral("color: %1;").arg(row.applicationColour)));
        EXPECT_EQ(project.theme(), row.theme);
        EXPECT_EQ(application.theme(), row.theme);
    }
}
