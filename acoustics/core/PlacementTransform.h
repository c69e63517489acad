#pragma once

#include "acoustics/core/Orientation.h"
#include "src/math/Matrix4T.h"

namespace quanvel::math {

// T(position) * Rx(roll) * Rz(yaw) * Ry(pitch): a local direction is turned
// about y by the pitch, then about z by the yaw, then about x by the roll, then
// moved to the position.
Matrix4T MakePlacementTransform(const Vec3& position, const acoustics::Orientation& orientation);

} // namespace quanvel::math
