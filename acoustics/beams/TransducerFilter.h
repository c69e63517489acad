#pragma once

#include <string>
#include <vector>

namespace quanvel::acoustics {

// One transducer channel's filter as a sampled frequency response: the form in
// which the array hands its beams to the EASE export.
struct TransducerFilter
{
    int kind = 3;
    std::string kindName = "FIR";
    // Carried for the export format; nothing in the engine sets them.
    double value1 = 0.0;
    double value2 = 0.0;
    double value3 = 0.0;
    std::vector<double> frequencies;
    std::vector<double> realParts;
    std::vector<double> imagParts;
};

} // namespace quanvel::acoustics
