/*
 * Builds the placement matrix by applying RotateY, RotateZ and RotateX in turn to a fresh
 * Matrix4T, then returns it translated to the position.
 */
#include "acoustics/core/PlacementTransform.h"

#include "src/math/Transforms.h"

namespace quanvel::math {

Matrix4T MakePlacementTransform(const Vec3& position, const acoustics::Orientation& orientation)
{
    Matrix4T m;
    RotateY(m, orientation.pitch);
    RotateZ(m, orientation.yaw);
    RotateX(m, orientation.roll);
    return Translate(m, position.x, position.y, position.z);
}

} // namespace quanvel::math
