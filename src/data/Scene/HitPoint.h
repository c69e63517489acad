#pragma once

#include "src/math/Vector3T.h"

#include <memory>

namespace quanvel {

class Node;

// Where a pick ray met a node.
struct HitPoint
{
    std::shared_ptr<Node> node;
    math::Vec3 worldPoint;   // venue coordinates
    math::Vec3 screenPoint;  // the world point through the world-to-screen matrix, divided by w
    double distance = 0.0;   // the ray parameter of the hit
};

} // namespace quanvel
