// Two pairs of settings panels with their adapters, as the main window makes
// them for the dashboard and the settings page: edits go straight into the
// application settings, the project and the acoustic environment, and the
// other panel follows without an event.
#include "acoustics/core/Environment.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Settings/AppSettings.h"
#include "src/views/Adapters/AppSettingsAdapter.h"
#include "src/views/Adapters/ProjectSettingsAdapter.h"
#include "src/views/Dashboard/ApplicationSettingsControl.h"
#include "src/views/Dashboard/ProjectPreferencesControl.h"
#include "src/views/Dashboard/tests/ClickWidget.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/IBindablePropertyImpl.h"
#include "testing/GridTestSupport.h"
#include "testing/LogCapture.h"
#include "testing/QtPrint.h"

#include <QAbstractButton>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace quanvel;
using quanvel::test::click;

namespace {

// These return process-wide singletons, so each test starts from the defaults that TwoPairs sets.
UnitSettings& units()
{
    return *AppSettings::instance().GetUnitSettings();
}

UiSettings& ui()
{
    return *AppSettings::instance().GetUiSettings();
}

ProjectSettings& project()
{
    return ProjectDefinition::instance().settings();
}

// Both pairs of panels and adapters in one shown window, as on the dashboard
// and the settings page, with the settings back at their defaults.
struct TwoPairs
{
    // The environment gets the same values that Restore Defaults writes (air absorption off, 22
    // degrees Celsius, 50 % humidity), so those values count as unchanged.
    TwoPairs()
    {
        units().setTemperatureUnits(Celsius);
        units().setMeasurementUnits(Metric);
        ui().setTheme(UiTypes::Night);
        ui().setToolbarPosition(UiTypes::Top);
        ProjectDefinition::instance().clear(false);
        acoustics::getEnvironment().set(false, 22.0, 50.0);

        auto* layout = new QHBoxLayout(container);
        for (int i = 0; i < 2; ++i) {
            projectPanels[i] = std::make_unique<ProjectPreferencesControl>();
            appPanels[i] = std::make_unique<ApplicationSettingsControl>();
            projectAdapters[i] = std::make_unique<ProjectSettingsAdapter>(projectPanels[i].get(), nullptr);
            appAdapters[i] = std::make_unique<AppSettingsAdapter>(appPanels[i].get(), nullptr);
            layout->addWidget(projectPanels[i]->widget());
            layout->addWidget(appPanels[i]->widget());
        }
    }
    // Only the units are reset, because these tests switch them to Fahrenheit and Imperial and the
    // next test reads them.
    ~TwoPairs()
    {
        units().setTemperatureUnits(Celsius);
        units().setMeasurementUnits(Metric);
    }

    QString shown(int panel, const QString& name) const
    {
        // The text as the field displays it, in the current units; for example, 35 degrees Celsius
        // shows as "95.0" in Fahrenheit.
        return projectPanels[panel]->property(name)->control()->squish_get_display_value().toString();
    }

    // Types into a field of the first project panel and leaves it with Tab.
    void type(const QString& name, const QString& text)
    {
        BindableProperty* field = projectPanels[0]->property(name);
        field->setFocus(true);
        ASSERT_TRUE(test::waitFor([&] { return field->control()->controlHasFocus(); }));
        // A line edit's text is selected so that the typing replaces it; other controls receive
        // the keys as they are.
        if (auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            line->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), text);
        // Taking the focus away is what commits the typed text to the adapter.
        field->setFocus(false);
    }

    // Destroyed in reverse: the panels first, while their adapters still
    // listen (a focused field reports its focus loss), the window last.
    QWidget* container = new QWidget;
    test::FocusWindow window{container};
    std::unique_ptr<ProjectSettingsAdapter> projectAdapters[2];
    std::unique_ptr<AppSettingsAdapter> appAdapters[2];
    std::unique_ptr<ProjectPreferencesControl> projectPanels[2];
    std::unique_ptr<ApplicationSettingsControl> appPanels[2];
};

} // namespace

TEST(SettingsAdapters, SwitchWritesTheSettingAndTheOtherPanelFollowsWithoutAnEvent)
{
    struct Row
    {
        const char* name;
        std::function<int()> stored;
        const char* changeSignal;
        QObject* sender;
    };
    // In the reset state every one of these switches reads false and stores 0, so a single click
    // must store 1.
    const Row rows[] = {
        {"ColorTheme", [] { return int(ui().getTheme()); }, SIGNAL(themeChanged()), &ui()},
        {"TemperatureUnits", [] { return int(units().getTemperatureUnits()); }, SIGNAL(temperatureUnitsChanged()),
         &units()},
        {"MeasurementUnits", [] { return int(units().getMeasurementUnits()); }, SIGNAL(measurementUnitsChanged()),
         &units()},
        {"ToolbarLocation", [] { return int(ui().getToolbarPosition()); }, SIGNAL(toolbarPositionChanged()), &ui()},
    };
    TwoPairs pairs;
    ASSERT_TRUE(pairs.window.show());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QSignalSpy changed(row.sender, row.changeSignal);
        test::EventRecorder secondPanelEvents;
        BindableProperty* first = pairs.appPanels[0]->property(row.name);
        BindableProperty* second = pairs.appPanels[1]->property(row.name);
        // The switch must start off; otherwise the click would turn it off and the checks below
        // would fail.
        ASSERT_FALSE(second->value().toBool());
        // The second panel's events would reach its adapter: watch them instead.
        second->setEventListener(&secondPanelEvents);

        // The tool-bar switch is never shown, so it cannot be clicked.
        if (first->widget()->isVisible())
            click(first->widget());
        else
            first->setBoundValue(true, true);

        EXPECT_EQ(row.stored(), 1);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_TRUE(second->value().toBool());
        // The second panel changed without its listener seeing any event, so the update was not
        // echoed back to its adapter.
        EXPECT_TRUE(secondPanelEvents.events.empty());

        // The value it already has: nothing stored, nothing emitted.
        pairs.appAdapters[0]->onBoundPropertyChanged(ValueChanged, row.name, true);
        EXPECT_EQ(changed.count(), 1);
        // Puts the panel back as its property's listener, which is how it normally passes edits on
        // to its adapter.
        second->setEventListener(pairs.appPanels[1].get());
    }
}

TEST(SettingsAdapters, OnlyARealChangeWritesSettingsXml)
{
    TwoPairs pairs;
    // With the file deleted, its existence afterwards shows whether any write happened.
    QFile::remove(AppSettings::filePath());
    ASSERT_FALSE(QFile::exists(AppSettings::filePath()));

    const char* names[] = {"ColorTheme", "TemperatureUnits", "MeasurementUnits", "ToolbarLocation"};
    // Each switch already stores false, so these are not changes.
    for (const char* name : names)
        pairs.appAdapters[0]->onBoundPropertyChanged(ValueChanged, name, false);
    // Focus events never write, whatever they carry.
    for (const char* name : names)
        pairs.appAdapters[1]->onBoundPropertyChanged(FocusLost, name, true);
    EXPECT_FALSE(QFile::exists(AppSettings::filePath()));
    EXPECT_EQ(ui().getTheme(), UiTypes::Night);

    // The string "true" converts to a true switch value, which selects the day theme and writes
    // the file.
    pairs.appAdapters[1]->onBoundPropertyChanged(ValueChanged, "ColorTheme", QStringLiteral("true"));
    EXPECT_EQ(ui().getTheme(), UiTypes::Day);
    EXPECT_TRUE(QFile::exists(AppSettings::filePath()));
}

TEST(SettingsAdapters, ProjectEditsReachTheProjectTheOtherPanelAndTheEnvironment)
{
    TwoPairs pairs;
    ASSERT_TRUE(pairs.window.show());

    // The first panel is typed into, and the second must follow; the edit also marks the project
    // as modified.
    pairs.type("ProjectVenue", "Opera House");
    EXPECT_EQ(project().getVenueName(), "Opera House");
    EXPECT_EQ(pairs.shown(1, "ProjectVenue"), "Opera House");
    EXPECT_TRUE(ProjectDefinition::instance().isModified());

    // Each value reaches both the project settings and the acoustic environment.
    pairs.type("Temperature", "30");
    pairs.type("Humidity", "70");
    EXPECT_DOUBLE_EQ(project().getTemperature(), 30.0);
    EXPECT_DOUBLE_EQ(acoustics::getEnvironment().getTemperature(), 30.0);
    EXPECT_DOUBLE_EQ(acoustics::getEnvironment().getHumidity(), 70.0);
    EXPECT_EQ(pairs.shown(1, "Humidity"), "70");

    // The second panel is clicked this time, so the first panel must follow.
    click(pairs.projectPanels[1]->property("AirAbsorb")->widget());
    EXPECT_TRUE(project().getAirAbsorptionEnabled());
    EXPECT_TRUE(acoustics::getEnvironment().getAirAbsorptionEnabled());
    EXPECT_TRUE(pairs.projectPanels[0]->property("AirAbsorb")->value().toBool());

    // Notes pasted with Windows line ends are stored, and shown in both panels, with plain ones.
    pairs.projectPanels[0]->property("ProjectNotes")->setBoundValue(QStringLiteral("Row A\r\nRow B"), true);
    EXPECT_EQ(project().getNotes(), "Row A\nRow B");
    for (int panel : {0, 1})
        EXPECT_EQ(pairs.projectPanels[panel]->property("ProjectNotes")->value().toString(), "Row A\nRow B");

    // A project loaded or cleared elsewhere shows at once in both panels and in the air.
    ProjectDefinition::instance().clear(false);
    for (int panel : {0, 1}) {
        EXPECT_EQ(pairs.shown(panel, "ProjectVenue"), "");
        EXPECT_FALSE(pairs.projectPanels[panel]->property("AirAbsorb")->value().toBool());
    }
    // Clearing sets the environment back to 22 degrees with air absorption off.
    EXPECT_DOUBLE_EQ(acoustics::getEnvironment().getTemperature(), 22.0);
    EXPECT_FALSE(acoustics::getEnvironment().getAirAbsorptionEnabled());
}

TEST(SettingsAdapters, TypedHumidityReachesTheProjectBeforeTheAirAbsorptionClick)
{
    TwoPairs pairs;
    ASSERT_TRUE(pairs.window.show());
    QStringList order;
    QObject listening;
    // The listener object ends the connections when the test ends, before the project singleton
    // outlives them.
    QObject::connect(&project(), &ProjectSettings::humidityChanged, &listening, [&] { order << "humidity"; });
    QObject::connect(&project(), &ProjectSettings::airAbsorptionEnabledChanged, &listening,
                     [&] { order << "absorption"; });

    BindableProperty* humidity = pairs.projectPanels[0]->property("Humidity");
    humidity->setFocus(true);
    ASSERT_TRUE(test::waitFor([&] { return humidity->control()->controlHasFocus(); }));
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr);
    line->selectAll();
    // The text is typed but the field is not left, so the edit is still uncommitted when the
    // switch is clicked.
    QTest::keyClicks(line, "85");
    click(pairs.projectPanels[0]->property("AirAbsorb")->widget());

    // The humidity signal comes first: the click committed the pending field before it changed the
    // switch.
    EXPECT_EQ(order, QStringList({"humidity", "absorption"}));
    EXPECT_DOUBLE_EQ(project().getHumidity(), 85.0);
    EXPECT_DOUBLE_EQ(acoustics::getEnvironment().getHumidity(), 85.0);
    EXPECT_TRUE(acoustics::getEnvironment().getAirAbsorptionEnabled());
}

TEST(SettingsAdapters, RestoreDefaultsInFahrenheitStoresCelsius)
{
    TwoPairs pairs;
    ASSERT_TRUE(pairs.window.show());
    project().setTemperature(35.0);
    project().setHumidity(20.0);
    project().setDefaultEarHeight(1.8);
    project().setAirAbsorptionEnabled(true);
    click(pairs.appPanels[0]->property("TemperatureUnits")->widget());
    ASSERT_EQ(units().getTemperatureUnits(), Fahrenheit);
    // 35 °C × 9/5 + 32 = 95, shown with one decimal.
    EXPECT_EQ(pairs.shown(1, "Temperature"), "95.0");

    // The second panel is clicked while it shows Fahrenheit, yet the values stored are in Celsius.
    click(pairs.projectPanels[1]->restoreDefaultsButton());

    EXPECT_DOUBLE_EQ(project().getTemperature(), 22.0);
    EXPECT_DOUBLE_EQ(project().getHumidity(), 50.0);
    EXPECT_DOUBLE_EQ(project().getDefaultEarHeight(), 1.0);
    EXPECT_FALSE(project().getAirAbsorptionEnabled());
    for (int panel : {0, 1})
        EXPECT_EQ(pairs.shown(panel, "Temperature"), "71.6");
    EXPECT_DOUBLE_EQ(acoustics::getEnvironment().getTemperature(), 22.0);
}

TEST(SettingsAdapters, ImperialUnitsShowFeetWhileTheEarHeightStaysInMetres)
{
    TwoPairs pairs;
    ASSERT_TRUE(pairs.window.show());
    project().setDefaultEarHeight(2.0);
    click(pairs.appPanels[1]->property("MeasurementUnits")->widget());
    ASSERT_EQ(units().getMeasurementUnits(), Imperial);
    for (int panel : {0, 1})
        EXPECT_EQ(pairs.shown(panel, "EarHeight"), "6.56");
    EXPECT_DOUBLE_EQ(project().getDefaultEarHeight(), 2.0);
}

// Values equal to the stored ones, focus events and names of no setting
// change nothing: no signal, no modified mark.
TEST(SettingsAdapters, UnchangedValuesAndOtherEventsLeaveTheProjectUnmodified)
{
    struct Row
    {
        BoundPropertyEvent event;
        const char* name;
        QVariant value;
    };
    // The first two values differ from 22 and 50 by more than one double step at those sizes, so
    // they count as equal only under a tolerance compare. Spl_Mode is a name that no setting
    // handles here.
    const Row rows[] = {
        {ValueChanged, "Temperature", 22.0 + 1e-14},
        {ValueChanged, "Humidity", 50.0 * (1 + 1e-15)},
        {ValueChanged, "EarHeight", 1.0},
        {ValueChanged, "ProjectVenue", QString()},
        {ValueChanged, "AirAbsorb", false},
        {ValueChanged, "ProjectNotes", QString()},
        {ValueChanged, "Spl_Mode", 3},
        {FocusLost, "Temperature", 30.0},
        {FocusGained, "ProjectVenue", QStringLiteral("x")},
        {ItemHighlighted, "Humidity", 10},
    };
    TwoPairs pairs;
    // Any setting change would emit this signal, so a count of zero means no write happened.
    QSignalSpy changed(&project(), &ProjectSettings::settingsChanged);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pairs.projectAdapters[0]->onBoundPropertyChanged(row.event, row.name, row.value);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_FALSE(ProjectDefinition::instance().isModified());
    }
    EXPECT_DOUBLE_EQ(project().getTemperature(), 22.0);
}

// A value of a type the setting cannot take is stored as false, an empty text or 0.0.
TEST(SettingsAdapters, UnconvertibleValuesBecomeEmptyValues)
{
    TwoPairs pairs;
    project().setVenueName("Hall");
    project().setHumidity(60.0);
    // A QSize has no text form, so the venue becomes empty; "wet" is not a number, so the humidity
    // becomes 0.0.
    pairs.projectAdapters[0]->onBoundPropertyChanged(ValueChanged, "ProjectVenue", QVariant::fromValue(QSize(1, 2)));
    pairs.projectAdapters[0]->onBoundPropertyChanged(ValueChanged, "Humidity", QStringLiteral("wet"));
    // A numeric string still converts, which gives 31.5.
    pairs.projectAdapters[0]->onBoundPropertyChanged(ValueChanged, "Temperature", QStringLiteral("31.5"));
    EXPECT_EQ(project().getVenueName(), "");
    EXPECT_DOUBLE_EQ(project().getHumidity(), 0.0);
    EXPECT_DOUBLE_EQ(project().getTemperature(), 31.5);
}

TEST(SettingsAdapters, NullPanelIsRefusedAndLogged)
{
    test::LogCapture log;
    // The exception is thrown from the constructor, so no adapter comes into being.
    EXPECT_THROW(AppSettingsAdapter(nullptr, nullptr), std::logic_error);
    EXPECT_THROW(ProjectSettingsAdapter(nullptr, nullptr), std::logic_error);
    const auto texts = log.texts();
    ASSERT_EQ(texts.size(), 2u);
    for (const std::string& text : texts)
        EXPECT_EQ(text, "Exception Expected resource not created or set properly occurred @ "
                        "'src/Utility/ApiChecker::CheckAlloc() Line 45'");
}
