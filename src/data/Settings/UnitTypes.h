#pragma once

#include <QMetaType>
#include <QString>

namespace quanvel {

enum MeasurementType : int { Metric = 0, Imperial = 1 };
enum TemperatureType : int { Celsius = 0, Fahrenheit = 1 };

// "Metric" or "Imperial", ignoring case; false (out unchanged) otherwise.
bool MeasurementTypeFromString(const QString& text, MeasurementType* out);
// The text of the value, or the empty text for a value not listed.
QString MeasurementTypeToString(MeasurementType value);

// "C" or "F", ignoring case; false (out unchanged) otherwise.
bool TemperatureTypeFromString(const QString& text, TemperatureType* out);
QString TemperatureTypeToString(TemperatureType value);

} // namespace quanvel

Q_DECLARE_METATYPE(quanvel::MeasurementType)
Q_DECLARE_METATYPE(quanvel::TemperatureType)
