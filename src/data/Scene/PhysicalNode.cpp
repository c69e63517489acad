#include "src/data/Scene/PhysicalNode.h"

#include "src/data/FiniteValue.h"
#include "src/data/Scene/RequiredProperty.h"
#include "src/data/Scene/VenueLimits.h"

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
    if (!readRequiredProperty(map, kTransform, localTransform_))
        return false;
    // A node placed far beyond the venue would be refused by every edit, and
    // its views would compute with coordinates far beyond any screen.
    if (!IsWithinFileCoordinateLimit(math::TransformPoint(localTransform_, math::Vec3()))) {
        logPropertyOutsideVenue(map, kTransform);
        return false;
    }
    return true;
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
