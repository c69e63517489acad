#pragma once

#include <cmath>

namespace quanvel::view {

// Pixel positions computed from world points may lie anywhere: a point far
// off screen, or a view of a venue far from the origin, gives values beyond
// any int. They are held within this limit, far beyond any screen yet small
// enough that sums and differences of two positions stay within an int.
constexpr double kPixelLimit = 1e8;

// v clamped into [-kPixelLimit, kPixelLimit]; NaN gives 0.
inline double ClampToPixelRange(double v)
{
    if (std::fabs(v) <= kPixelLimit)
        return v;
    return std::isnan(v) ? 0.0 : std::copysign(kPixelLimit, v);
}

} // namespace quanvel::view
