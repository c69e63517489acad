/*
 * Returns the end value outside [x0, x1], the mean when the ends coincide within tolerance, and
 * otherwise the linear value.
 */
#include "src/math/Interpolate.h"

#include "src/math/FloatCompare.h"

namespace quanvel::math {

double InterpolateClamped(double x0, double y0, double x1, double y1, double x)
{
    if (x < x0)
        return y0;
    if (x > x1)
        return y1;
    if (AlmostEqual(x0, x1))
        return (y0 + y1) / 2.0;
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

} // namespace quanvel::math
