#pragma once

namespace quanvel::acoustics {

// Three angles in radians: roll about X in [-pi, pi], pitch about Y in
// [-pi/2, pi/2], yaw about Z in [-pi, pi].
class Orientation
{
public:
    double roll = 0.0;
    double pitch = 0.0;
    double yaw = 0.0;

    Orientation() = default;
    // Clamped into range at once.
    Orientation(double roll, double pitch, double yaw);
    Orientation(const Orientation&) = default;
    Orientation& operator=(const Orientation&) = default;
    virtual ~Orientation() = default;

    // True when all three angles are in range; with clamp, out-of-range angles
    // are set to the nearer limit (the answer is still false).
    bool validate(bool clamp);
};

} // namespace quanvel::acoustics
