#pragma once

#include <cstdint>

namespace quanvel::acoustics {

// One transducer's share of a beam: where it sits, the delays that steer and
// shape the beam, and its amplitude weight.
struct SteeringTap
{
    double z = 0.0;            // metres; relative to the variant's reference after a recompute
    double steeringDelay = 0.0; // seconds
    double spreadDelay = 0.0;   // seconds (the spiral's curvature delay)
    double totalDelay = 0.0;    // seconds; steering + spread, the smallest being 0
    double gain = 1.0;          // amplitude
    std::int64_t transducerIndex = -1; // index in its module's acoustic model
    std::int64_t moduleIndex = -1;     // the module's index in the array
};

} // namespace quanvel::acoustics
