/*
 * Builds the orthographic projection matrix, starting from the identity that is returned for a
 * degenerate window.
 */
#include "src/math/Ortho.h"

#include "src/math/FloatCompare.h"

namespace quanvel::math {

Matrix4T MakeOrtho(double left, double right, double bottom, double top, double nearPlane,
                   double farPlane)
{
    Matrix4T m;
    if (AlmostEqual(left, right) || AlmostEqual(bottom, top) || AlmostEqual(nearPlane, farPlane))
        return m;
    // Each scale maps a span onto width 2; for example, left -1 and right 3 give scale 0.5 and
    // offset -0.5, sending -1 to -1 and 3 to 1.
    m(0, 0) = 2.0 / (right - left);
    m(1, 1) = 2.0 / (top - bottom);
    m(2, 2) = -2.0 / (farPlane - nearPlane);
    m(0, 3) = -(right + left) / (right - left);
    m(1, 3) = -(top + bottom) / (top - bottom);
    m(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    m(3, 3) = 1.0;
    return m;
}

} // namespace quanvel::math
