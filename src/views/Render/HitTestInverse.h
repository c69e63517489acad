#pragma once

#include "src/math/Matrix4T.h"

#include <optional>
#include <string>

namespace quanvel::view {

// The inverse of an entity's transform for carrying a pick ray into its local
// frame. A project file can hold a transform that cannot be inverted; hit tests
// run inside mouse-move handlers, so such an entity is simply never hit: the
// result is empty and, the first time for that entity (reported is its flag),
// one line is logged.
std::optional<math::Mat4> InverseForHitTest(const math::Mat4& transform, const std::string& entityName,
                                            bool& reported);

} // namespace quanvel::view
