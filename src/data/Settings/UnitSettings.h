#pragma once

#include "src/data/Settings/UnitTypes.h"

#include <QObject>

#include <memory>

namespace quanvel {

// Display units for lengths and temperatures. Each effective change emits its
// own signal, then settingsChanged, upon which the settings are saved.
class UnitSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quanvel::MeasurementType measurementUnits READ getMeasurementUnits
                   WRITE setMeasurementUnits NOTIFY measurementUnitsChanged)
    Q_PROPERTY(quanvel::TemperatureType temperatureUnits READ getTemperatureUnits
                   WRITE setTemperatureUnits NOTIFY temperatureUnitsChanged)

public:
    UnitSettings();
    ~UnitSettings() override;

signals:
    void measurementUnitsChanged();
    void temperatureUnitsChanged();
    void settingsChanged();

public slots:
    MeasurementType getMeasurementUnits() const;
    void setMeasurementUnits(MeasurementType units);
    TemperatureType getTemperatureUnits() const;
    void setTemperatureUnits(TemperatureType units);

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

} // namespace quanvel
