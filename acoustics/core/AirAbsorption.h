#pragma once

#include "acoustics/core/ValueArray.h"

#include <vector>

namespace quanvel::acoustics
{

// Pure-tone atmospheric absorption (ISO 9613-1) at the reference pressure of
// 101.325 kPa, as a level change in dB per metre (never positive), one value per
// frequency in Hz. Answers false and leaves out untouched without frequencies.
bool airAbsorption(double celsius, double humidityPercent, const std::vector<double>& frequencies,
                   ValueArray& out);

} // namespace quanvel::acoustics
