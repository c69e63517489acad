#pragma once

#include "src/math/BBoxT.h"
#include "src/math/Vector3T.h"

#include <QColor>

namespace quanvel::opengl {
class GeometryGL;
}

namespace quanvel::view {

class SpeakerEntity;

// The three dashed lines in front of a loudspeaker array, seen from above:
// its aim (width w) and the edges of a fan 40 degrees to either side (width
// w / 2), each reaching 30 m from the array's origin. The lines start b
// metres in front of the array, face the viewer along planeNormal (which
// also lifts them) and are clipped to the visible box; a line wholly outside
// it adds nothing.
void AddThrowLines(opengl::GeometryGL& piece, const SpeakerEntity& entity, const QColor& colour,
                   const math::Vec3& planeNormal, const math::BBox& visibleBox, double w, double b);

} // namespace quanvel::view
