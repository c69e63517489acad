/*
 * Converts the unit enums to and from their stored texts through two lookup tables, which the
 * shared EnumFromText and EnumToText helpers read.
 */
#include "src/data/Settings/UnitTypes.h"

#include "src/data/EnumTexts.h"

namespace quanvel {

namespace {
const EnumText<MeasurementType> kMeasurements[] = {{Metric, "Metric"}, {Imperial, "Imperial"}};
// Temperatures are stored as the single letters "C" and "F", not as the enum names.
const EnumText<TemperatureType> kTemperatures[] = {{Celsius, "C"}, {Fahrenheit, "F"}};
} // namespace

bool MeasurementTypeFromString(const QString& text, MeasurementType* out)
{
    return EnumFromText(kMeasurements, text, out);
}

QString MeasurementTypeToString(MeasurementType value)
{
    return EnumToText(kMeasurements, value);
}

bool TemperatureTypeFromString(const QString& text, TemperatureType* out)
{
    return EnumFromText(kTemperatures, text, out);
}

QString TemperatureTypeToString(TemperatureType value)
{
    return EnumToText(kTemperatures, value);
}

} // namespace quanvel
