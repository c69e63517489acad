#include "src/data/Scene/PhysicalNode.h"

#include "src/data/FiniteValue.h"
#include "src/data/Scene/RequiredProperty.h"

namespace quanvel {

PhysicalNode::PhysicalNode() = default;
PhysicalNode::~PhysicalNode() = default;

std::string PhysicalNode::typeName() const
{
    return "PhysicalNode";
}

void PhysicalNode::getProperties(PropertyMap& map) const
{
    Node::getProperties(map);
    setProperty(map, kTransform, localTransform_);
}

bool PhysicalNode::setProperties(const PropertyMap& map)
{
    if (!Node::setProperties(map))
        return false;
    // A malformed text may leave the transform partly read; the readers then
    // discard the node.
    return readRequiredProperty(map, kTransform, localTransform_);
}

void PhysicalNode::setTransform(const math::Matrix4T& m)
{
    if (!AcceptFinite(m, kTransform, name()))
        return;
    localTransform_ = m;
}

std::shared_ptr<HitPoint> PhysicalNode::hitTest(const math::Ray&, const math::Matrix4T&, const math::Matrix4T&) const
{
    return nullptr;
}

} // namespace quanvel
