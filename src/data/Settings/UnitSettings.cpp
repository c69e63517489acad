/*
 * Keeps the display units, defaulting to Metric and Celsius. Each setter ignores a value equal to
 * the held one; otherwise it stores it, emits its own signal and then settingsChanged, so both
 * signals carry the new value.
 */
#include "src/data/Settings/UnitSettings.h"

#include "src/Utility/ApiChecker.h"

namespace quanvel {

struct UnitSettings::Data
{
    MeasurementType measurementUnits = Metric;
    TemperatureType temperatureUnits = Celsius;
};

UnitSettings::UnitSettings() : m_data(std::make_unique<Data>())
{
    CheckAlloc(m_data);
}

UnitSettings::~UnitSettings() = default;

MeasurementType UnitSettings::getMeasurementUnits() const
{
    return m_data->measurementUnits;
}

void UnitSettings::setMeasurementUnits(MeasurementType units)
{
    // Setting Imperial twice in a row emits both signals only the first time.
    if (units == m_data->measurementUnits)
        return;
    m_data->measurementUnits = units;
    emit measurementUnitsChanged();
    emit settingsChanged();
}

TemperatureType UnitSettings::getTemperatureUnits() const
{
    return m_data->temperatureUnits;
}

void UnitSettings::setTemperatureUnits(TemperatureType units)
{
    if (units == m_data->temperatureUnits)
        return;
    m_data->temperatureUnits = units;
    emit temperatureUnitsChanged();
    emit settingsChanged();
}

} // namespace quanvel
