/*
 * Builds row-major rotation and translation matrices and left-multiplies each onto the caller's
 * matrix, so every call acts after whatever m already holds. For example, calling RotateX and then
 * Translate on m leaves T * Rx * m.
 */
#include "src/math/Transforms.h"

#include <cmath>

namespace quanvel::math {

Matrix4T& RotateX(Matrix4T& m, const double& a)
{
    const double c = std::cos(a), s = std::sin(a);
    // The elementary matrix is the left factor, so m's earlier transforms act first on a point and
    // this rotation acts on their result.
    m = Multiply(Matrix4T({1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1}), m);
    return m;
}

Matrix4T& RotateY(Matrix4T& m, const double& a)
{
    const double c = std::cos(a), s = std::sin(a);
    // Unlike RotateX and RotateZ, the positive s sits above the diagonal here. This keeps the turn
    // right-handed about y: at a quarter turn, (0, 0, 1) maps to (1, 0, 0).
    m = Multiply(Matrix4T({c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1}), m);
    return m;
}

Matrix4T& RotateZ(Matrix4T& m, const double& a)
{
    const double c = std::cos(a), s = std::sin(a);
    m = Multiply(Matrix4T({c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), m);
    return m;
}

Matrix4T MakeTranslation(double x, double y, double z)
{
    return Matrix4T({1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1});
}

Matrix4T& Translate(Matrix4T& m, const double& x, const double& y, const double& z)
{
    m = Multiply(MakeTranslation(x, y, z), m);
    return m;
}

} // namespace quanvel::math
