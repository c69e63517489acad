#pragma once

#include "src/math/BBoxT.h"
#include "src/math/Matrix4T.h"

#include <array>

namespace quanvel::view {

// The outline rectangle of box as seen along the z axis of the frame m maps
// into, turned to follow the box's longest edge there and widened in x and y
// by margin. The four corners lie at the rectangle's lowest z, in that frame.
// A box with no edge of any length logs an error and gives four zero points.
std::array<math::Vec3, 4> Compute2DUnalignedBoundingBox(const math::Mat4& m, const math::BBox& box, double margin);

} // namespace quanvel::view
