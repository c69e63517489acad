#pragma once

namespace quanvel::math {

// Linear interpolation between (x0, y0) and (x1, y1), held at y0 below x0 and
// at y1 above x1; the mean of y0 and y1 when x0 and x1 coincide.
double InterpolateClamped(double x0, double y0, double x1, double y1, double x);

} // namespace quanvel::math
