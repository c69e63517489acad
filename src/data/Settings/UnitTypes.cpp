#include "src/data/Settings/UnitTypes.h"

namespace quanvel {

bool MeasurementTypeFromString(const QString& text, MeasurementType* out)
{
    if (!out)
        return false;
    if (text.compare(QLatin1String("Metric"), Qt::CaseInsensitive) == 0) {
        *out = Metric;
        return true;
    }
    if (text.compare(QLatin1String("Imperial"), Qt::CaseInsensitive) == 0) {
        *out = Imperial;
        return true;
    }
    return false;
}

QString MeasurementTypeToString(MeasurementType value)
{
    switch (value) {
    case Metric: return QStringLiteral("Metric");
    case Imperial: return QStringLiteral("Imperial");
    }
    return QString();
}

bool TemperatureTypeFromString(const QString& text, TemperatureType* out)
{
    if (!out)
        return false;
    if (text.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0) {
        *out = Celsius;
        return true;
    }
    if (text.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0) {
        *out = Fahrenheit;
        return true;
    }
    return false;
}

QString TemperatureTypeToString(TemperatureType value)
{
    switch (value) {
    case Celsius: return QStringLiteral("C");
    case Fahrenheit: return QStringLiteral("F");
    }
    return QString();
}

} // namespace quanvel
