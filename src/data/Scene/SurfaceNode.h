#pragma once

#include "src/data/Scene/PhysicalNode.h"

namespace quanvel {

// A venue surface: an occluding area of the venue.
class SurfaceNode : public PhysicalNode
{
public:
    ~SurfaceNode() override = 0;
};

inline SurfaceNode::~SurfaceNode() = default;

} // namespace quanvel
