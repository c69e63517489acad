/*
 * Keeps the three angles of an Orientation within their limits. InRange checks one angle against a
 * symmetric limit and optionally clamps it. validate applies it to each angle, and the angle
 * constructor clamps at once.
 */
#include "acoustics/core/Orientation.h"

#include <cmath>

namespace quanvel::acoustics {

namespace {

const double kPi = std::acos(-1.0);

bool InRange(double& angle, double limit, bool clamp)
{
    if (angle < -limit) {
        if (clamp)
            angle = -limit;
        return false;
    }
    if (angle > limit) {
        if (clamp)
            angle = limit;
        return false;
    }
    return true;
}

} // namespace

Orientation::Orientation(double roll_, double pitch_, double yaw_) : roll(roll_), pitch(pitch_), yaw(yaw_)
{
    validate(true);
}

bool Orientation::validate(bool clamp)
{
    // Each angle gets its own call before the results are combined, so a failing angle does not
    // keep the others from being clamped.
    const bool rollOk = InRange(roll, kPi, clamp);
    const bool pitchOk = InRange(pitch, kPi / 2, clamp);
    const bool yawOk = InRange(yaw, kPi, clamp);
    return rollOk && pitchOk && yawOk;
}

} // namespace quanvel::acoustics
