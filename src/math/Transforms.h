#pragma once

#include "src/math/Matrix4T.h"

namespace quanvel::math {

// Each of these applies its elementary transform on the left (m becomes E * m)
// and returns m. Angles are radians, right-handed (counter-clockwise seen from
// the positive end of the axis).
Matrix4T& RotateX(Matrix4T& m, const double& a);
Matrix4T& RotateY(Matrix4T& m, const double& a);
Matrix4T& RotateZ(Matrix4T& m, const double& a);
Matrix4T& Translate(Matrix4T& m, const double& x, const double& y, const double& z);

// The identity with (x, y, z) in the last column.
Matrix4T MakeTranslation(double x, double y, double z);

} // namespace quanvel::math
