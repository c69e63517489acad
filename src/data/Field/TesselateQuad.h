#pragma once

#include "src/data/Field/FieldChunk.h"
#include "src/math/Vector3T.h"

namespace quanvel::field {

// Fills chunk with the field points of the four-cornered surface P1..P4 (in
// order around it, in world coordinates) at about `resolution` metres apart:
// a ruled grid whose rows run along P1->P2 and P4->P3 and whose columns run
// along P2->P3 and P1->P4, with its triangles and per-point grid indices.
// The grid is built aside and swapped in whole; its points get identifiers
// never used before, so results of an earlier grid never match them. A
// degenerate outline, a resolution below 1 mm or a map too large for the
// resolution is logged and leaves the chunk empty.
void TesselateQuad(FieldChunkPtr chunk, double resolution, const math::Vec3& p1, const math::Vec3& p2,
                   const math::Vec3& p3, const math::Vec3& p4);

} // namespace quanvel::field
