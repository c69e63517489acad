#pragma once

#include "src/math/Vector3T.h"

#include <vector>

namespace quanvel::math {

// Area of a planar polygon given by its corners in order, measured in the
// plane of its first three corners; 0 for fewer than three corners or when
// those three lie on one line.
double PolygonArea(const std::vector<Vec3>& points);

} // namespace quanvel::math
