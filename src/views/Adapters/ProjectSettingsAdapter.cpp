/*
 * Two-way binding between the project settings and a bound properties grid. The constructor
 * registers as the grid's listener, subscribes to settingsChanged and fills the grid once. Every
 * settings change refills all eight properties and also pushes air absorption, temperature and
 * humidity into the acoustics environment. Value changes in the grid are converted by settingValue
 * and written back through the matching setter.
 */
#include "src/views/Adapters/ProjectSettingsAdapter.h"

#include "acoustics/core/Environment.h"
#include "src/Utility/ApiChecker.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/views/Adapters/SettingValue.h"
#include "src/views/GridControl/BoundPropertiesGrid.h"

namespace quanvel {

namespace {

// These names both fill the grid and dispatch its edits, so each string serves both directions.
const QString kVersion = QStringLiteral("ProjectVersion");
const QString kVenue = QStringLiteral("ProjectVenue");
const QString kDesigner = QStringLiteral("ProjectDesigner");
const QString kNotes = QStringLiteral("ProjectNotes");
const QString kAirAbsorb = QStringLiteral("AirAbsorb");
const QString kTemperature = QStringLiteral("Temperature");
const QString kHumidity = QStringLiteral("Humidity");
const QString kEarHeight = QStringLiteral("EarHeight");

// Looks the settings up through the project singleton on each call.
ProjectSettings& settings()
{
    return ProjectDefinition::instance().settings();
}

} // namespace

ProjectSettingsAdapter::ProjectSettingsAdapter(BoundPropertiesGrid* panel, QObject* parent)
    : AdapterBase(parent)
    , m_panel(panel)
{
    CheckAlloc(panel);
    m_panel->setEventListener(this);
    connect(&settings(), &ProjectSettings::settingsChanged, this, &ProjectSettingsAdapter::initPropertyValues);
    initPropertyValues();
}

ProjectSettingsAdapter::~ProjectSettingsAdapter() = default;

void ProjectSettingsAdapter::initPropertyValues()
{
    const ProjectSettings& model = settings();
    m_panel->updateBoundPropertyValue(kVersion, model.getVersion());
    m_panel->updateBoundPropertyValue(kVenue, model.getVenueName());
    m_panel->updateBoundPropertyValue(kDesigner, model.getDesigner());
    m_panel->updateBoundPropertyValue(kNotes, model.getNotes());
    m_panel->updateBoundPropertyValue(kAirAbsorb, model.getAirAbsorptionEnabled());
    m_panel->updateBoundPropertyValue(kTemperature, model.getTemperature());
    m_panel->updateBoundPropertyValue(kHumidity, model.getHumidity());
    m_panel->updateBoundPropertyValue(kEarHeight, model.getDefaultEarHeight());
    // Runs on every refresh, so the acoustics environment follows the settings whichever way they
    // changed.
    acoustics::getEnvironment().set(model.getAirAbsorptionEnabled(), model.getTemperature(), model.getHumidity());
}

void ProjectSettingsAdapter::onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                                    const QVariant& value)
{
    // Other grid events are ignored, and a name not listed below changes nothing.
    if (eventType != ValueChanged)
        return;
    ProjectSettings& model = settings();
    if (name == kVenue)
        model.setVenueName(settingValue::toText(value));
    else if (name == kVersion)
        model.setVersion(settingValue::toText(value));
    else if (name == kDesigner)
        model.setDesigner(settingValue::toText(value));
    else if (name == kNotes)
        model.setNotes(settingValue::toText(value));
    else if (name == kAirAbsorb)
        model.setAirAbsorptionEnabled(settingValue::toBool(value));
    else if (name == kTemperature)
        model.setTemperature(settingValue::toDouble(value));
    else if (name == kHumidity)
        model.setHumidity(settingValue::toDouble(value));
    else if (name == kEarHeight)
        model.setDefaultEarHeight(settingValue::toDouble(value));
}

} // namespace quanvel
