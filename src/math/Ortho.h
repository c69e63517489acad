#pragma once

#include "src/math/Matrix4T.h"

namespace quanvel::math {

// The orthographic projection of the box [left, right] x [bottom, top] x
// [-near, -far] onto clip space (the camera looks along its -z). Returns the
// identity when any pair of bounds is equal within the system's tolerance,
// so a degenerate window never divides by zero.
Matrix4T MakeOrtho(double left, double right, double bottom, double top, double nearPlane,
                   double farPlane);

} // namespace quanvel::math
