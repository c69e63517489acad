/*
 * Maps each UnitType to the label shown beside its field and converts values between the model
 * unit and the other system's unit. unitLabel looks the type up in a table indexed by the enum
 * value, and the two conversion functions are exact inverses of each other. The conversions take
 * no setting, so the caller decides whether to convert at all.
 */
#include "src/views/GridControl/UnitType.h"

namespace quanvel {

namespace {

constexpr double kMetresPerFoot = 0.3048;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kPoundsPerKilogram = 2.20462262185;

struct UnitLabels
{
    const char16_t* metric;
    const char16_t* imperial;
};

// Indexed by UnitType.
constexpr UnitLabels kLabels[] = {
    {u"", u""},             // Text
    {u"", u""},             // Unitless
    {u"dB", u"dB"},         // Decibels
    {u"%", u"%"},           // Percent
    {u"m", u"ft"},          // Distance
    {u"\u00B0", u"\u00B0"}, // Angle
    {u"C", u"F"},           // Temperature
    {u"kg", u"lbs"},        // Weight
    {u"ms", u"ms"},         // Milliseconds
};

// Range check on the raw enum value, so a value cast into UnitType from outside 0 to 8 gives an
// empty label instead of reading past the table.
bool isListed(UnitType type)
{
    const int index = static_cast<int>(type);
    return index >= 0 && index < static_cast<int>(sizeof kLabels / sizeof kLabels[0]);
}

} // namespace

QString unitLabel(UnitType type, int setting)
{
    if (!isListed(type))
        return QString();
    const UnitLabels& labels = kLabels[static_cast<int>(type)];
    // Only setting 1 picks the imperial text; 0 and any other value pick the metric text.
    return QString::fromUtf16(setting == 1 ? labels.imperial : labels.metric);
}

double unitModelToDisplay(UnitType type, double value)
{
    switch (type) {
    case UnitType::Distance: return value / kMetresPerFoot;
    case UnitType::Angle: return value * kDegreesPerRadian;
    // Celsius to Fahrenheit: 20 becomes 20 * 1.8 + 32 = 68.
    case UnitType::Temperature: return value * 1.8 + 32.0;
    case UnitType::Weight: return value * kPoundsPerKilogram;
    default: return value;
    }
}

double unitDisplayToModel(UnitType type, double value)
{
    switch (type) {
    case UnitType::Distance: return value * kMetresPerFoot;
    case UnitType::Angle: return value * kRadiansPerDegree;
    case UnitType::Temperature: return (value - 32.0) / 1.8;
    case UnitType::Weight: return value / kPoundsPerKilogram;
    default: return value;
    }
}

} // namespace quanvel
