#include "src/math/FloatCompare.h"

#include <algorithm>
#include <cmath>

namespace quanvel::math {

bool IsNearlyZero(const double& x, int n)
{
    return std::fabs(x) < n * kEpsilon;
}

bool AlmostEqual(double a, double b, int n)
{
    if (std::isnan(a) || std::isnan(b))
        return false;
    // An infinity would make the relative tolerance infinite too, and so equal
    // to every number: only the same infinity equals it.
    if (std::isinf(a) || std::isinf(b))
        return a == b;
    const double m = std::max(std::fabs(a), std::fabs(b));
    const double tolerance = n * kEpsilon;
    return m < tolerance || std::fabs(a - b) <= tolerance * m;
}

} // namespace quanvel::math
