#pragma once

#include <QString>

namespace quanvel {

// What a line-edit field holds: it decides the validator, the unit label and
// the conversion between model (SI) and display units.
enum class UnitType : int {
    Text = 0,
    Unitless = 1,
    Decibels = 2,
    Percent = 3,
    Distance = 4,
    Angle = 5,
    Temperature = 6,
    Weight = 7,
    Milliseconds = 8,
};

// The label shown beside a field: the metric (or Celsius) text for setting 0,
// the imperial (or Fahrenheit) text for setting 1.
QString unitLabel(UnitType type, int setting);
// Model (SI) value to the display unit of the other system; identity for the
// types that have one unit only.
double unitModelToDisplay(UnitType type, double value);
// The inverse of unitModelToDisplay.
double unitDisplayToModel(UnitType type, double value);

} // namespace quanvel
