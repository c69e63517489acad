/*
 * Two-way link between the unit and UI settings singletons and four boolean rows of a
 * BoundPropertiesGrid. The settings' change signals feed the four handlers, which push each value
 * into its panel row as a bool. Edits made in the panel come back through onBoundPropertyChanged,
 * which writes 0 or 1 into the matching setting. The constructor registers as the panel's
 * listener, connects the signals, and pushes all four current values once.
 */
#include "src/views/Adapters/AppSettingsAdapter.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Settings/AppSettings.h"
#include "src/views/Adapters/SettingValue.h"
#include "src/views/GridControl/BoundPropertiesGrid.h"

namespace quanvel {

namespace {

// Row names shared by the panel and by the dispatch in onBoundPropertyChanged; a row with any
// other name is ignored.
const QString kTemperatureUnits = QStringLiteral("TemperatureUnits");
const QString kMeasurementUnits = QStringLiteral("MeasurementUnits");
const QString kColorTheme = QStringLiteral("ColorTheme");
const QString kToolbarLocation = QStringLiteral("ToolbarLocation");

// Every access goes through the AppSettings instance and dereferences its returned pointer.
UnitSettings& units()
{
    return *AppSettings::instance().GetUnitSettings();
}

UiSettings& ui()
{
    return *AppSettings::instance().GetUiSettings();
}

} // namespace

AppSettingsAdapter::AppSettingsAdapter(BoundPropertiesGrid* panel, QObject* parent)
    : AdapterBase(parent)
    , m_panel(panel)
{
    CheckAlloc(panel);
    // The panel reports edits to this object through onBoundPropertyChanged.
    m_panel->setEventListener(this);
    connect(&units(), &UnitSettings::temperatureUnitsChanged, this, &AppSettingsAdapter::handleTempUnitsChanged);
    connect(&units(), &UnitSettings::measurementUnitsChanged, this,
            &AppSettingsAdapter::handleMeasurementUnitsChanged);
    connect(&ui(), &UiSettings::themeChanged, this, &AppSettingsAdapter::handleAppThemeChanged);
    connect(&ui(), &UiSettings::toolbarPositionChanged, this, &AppSettingsAdapter::handleToolbarLocationChanged);
    // The first values are pushed by hand, because the connections above only fire on later
    // changes.
    handleTempUnitsChanged();
    handleMeasurementUnitsChanged();
    handleAppThemeChanged();
    handleToolbarLocationChanged();
}

AppSettingsAdapter::~AppSettingsAdapter() = default;

void AppSettingsAdapter::handleTempUnitsChanged()
{
    // Each setting is shown as a bool, so every non-zero value appears as true; the other three
    // handlers do the same.
    m_panel->updateBoundPropertyValue(kTemperatureUnits, units().getTemperatureUnits() != 0);
}

void AppSettingsAdapter::handleMeasurementUnitsChanged()
{
    m_panel->updateBoundPropertyValue(kMeasurementUnits, units().getMeasurementUnits() != 0);
}

void AppSettingsAdapter::handleAppThemeChanged()
{
    m_panel->updateBoundPropertyValue(kColorTheme, ui().getTheme() != 0);
}

void AppSettingsAdapter::handleToolbarLocationChanged()
{
    m_panel->updateBoundPropertyValue(kToolbarLocation, ui().getToolbarPosition() != 0);
}

void AppSettingsAdapter::onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                                const QVariant& value)
{
    // Any other event type from the panel is ignored.
    if (eventType != ValueChanged)
        return;
    // The bool is turned back into 0 or 1 and cast to the setting's enum. If the setter emits its
    // change signal, the matching handler then writes the value back to the panel.
    const int setting = settingValue::toBool(value) ? 1 : 0;
    if (name == kTemperatureUnits)
        units().setTemperatureUnits(static_cast<TemperatureType>(setting));
    else if (name == kMeasurementUnits)
        units().setMeasurementUnits(static_cast<MeasurementType>(setting));
    else if (name == kColorTheme)
        ui().setTheme(static_cast<UiTypes::UiTheme>(setting));
    else if (name == kToolbarLocation)
        ui().setToolbarPosition(static_cast<UiTypes::ToolbarPosition>(setting));
}

} // namespace quanvel
