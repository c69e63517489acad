#pragma once

#include <string>
#include <vector>

namespace quanvel::acoustics
{

// Display text of a frequency: "31.5 Hz", "1 kHz", "1.25 kHz", "8.02 kHz".
// From 1000 Hz on the number is shown in kHz; non-positive input gives "".
std::string formatFrequency(double frequency, bool withUnit);

// One label per frequency; with the range flag and exactly two frequencies a
// single label of the form "1 kHz - 4 kHz".
std::vector<std::string> formatFrequencyLabels(const std::vector<double>& frequencies, bool withUnit,
                                               bool range);

} // namespace quanvel::acoustics
