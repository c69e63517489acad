/*
 * Builds, reads, writes and tests four-cornered venue surfaces that the acoustics engine also sees
 * as occluders. The static reader checks every required key and the coordinate limits of both the
 * raw and the placed corners before it hands back a node. While the node is in the tree it is
 * registered with the current engine through a weak pointer. The engine's worker threads call
 * intersects and getQuad while the user-interface thread may call the setters, so both sides take
 * geometryMutex_. The inverse transform is cached: setProperties and setTransform mark it stale,
 * and the next intersects rebuilds it.
 */
#include "src/data/Scene/QuadNode.h"

#include "acoustics/engine/QuadGeometry.h"

#include "src/data/FiniteValue.h"
#include "src/data/Scene/CurrentAcousticsEngine.h"
#include "src/data/Scene/RequiredProperty.h"
#include "src/data/Scene/VenueLimits.h"
#include "src/math/FloatCompare.h"

#include <algorithm>

namespace quanvel {

QuadNode::QuadNode(const std::string& name, const math::Vec3& p1, const math::Vec3& p2, const math::Vec3& p3,
                   const math::Vec3& p4, const QColor& colour, double listenerHeight, double rotationZ)
    : color_(colour), listenerHeight_(listenerHeight), corners_{p1, p2, p3, p4}, rotationZ_(rotationZ)
{
    setName(name);
}

QuadNode::~QuadNode() = default;

std::shared_ptr<QuadNode> QuadNode::create(const std::string& name, const math::Vec3& p1, const math::Vec3& p2,
                                           const math::Vec3& p3, const math::Vec3& p4, const QColor& colour,
                                           double listenerHeight, double rotationZ)
{
    return makeNode<QuadNode>(name, p1, p2, p3, p4, colour, listenerHeight, rotationZ);
}

std::shared_ptr<Node> QuadNode::read(const PropertyMap& map)
{
    math::Vec3 p[4];
    QColor colour;
    double listenerHeight = 0.0;
    double rotationZ = 0.0;
    bool listenerHeightEnabled = true;
    bool locked = false;
    bool visible = true;
    bool transparent = false;
    // The || chain stops at the first key that cannot be read, so only that key is logged and the
    // rest are never looked at.
    if (!readRequiredProperty(map, kP1, p[0]) || !readRequiredProperty(map, kP2, p[1])
        || !readRequiredProperty(map, kP3, p[2]) || !readRequiredProperty(map, kP4, p[3])
        || !readRequiredProperty(map, kColor, colour) || !readRequiredProperty(map, kListenerHeight, listenerHeight)
        || !readRequiredProperty(map, kListenerHeightEnabled, listenerHeightEnabled)
        || !readRequiredProperty(map, kRotationZ, rotationZ) || !readRequiredProperty(map, kLocked, locked)
        || !readRequiredProperty(map, kVisible, visible) || !readRequiredProperty(map, kTransparent, transparent))
        return nullptr;
    static const char* const cornerKeys[] = {kP1, kP2, kP3, kP4};
    // This checks the raw corners before any transform is applied. For example, P3 with x = 2500
    // logs P3 together with its text and fails the whole read.
    for (int i = 0; i < 4; ++i)
        if (!IsWithinFileCoordinateLimit(p[i])) {
            logPropertyOutsideVenue(map, cornerKeys[i]);
            return nullptr;
        }

    // The name passed here is empty, and the map's remaining keys come in through setProperties.
    // The second limit check reads the transform that this call leaves, so it must come after it.
    auto node = create(std::string(), p[0], p[1], p[2], p[3], colour, listenerHeight, rotationZ);
    if (!node->setProperties(map))
        return nullptr;
    // This checks the corners as the transform places them. For example, a corner at x = 1500
    // passes the first check, but with a translation of +600 in x it lands at 2100, so the read is
    // refused and the Transform key is logged.
    for (const math::Vec3& corner : p)
        if (!IsWithinFileCoordinateLimit(math::TransformPoint(node->localTransform(), corner))) {
            logPropertyOutsideVenue(map, kTransform);
            return nullptr;
        }
    // The constructor takes none of these flags, so they are copied from the values read once the
    // node is known to be valid.
    node->setLocked(locked);
    node->setVisible(visible);
    node->setTransparent(transparent);
    node->setListenerHeightEnabled(listenerHeightEnabled);
    return node;
}

void QuadNode::onAttached(const Ptr& self)
{
    // If self is not a QuadNode the cast yields null and nothing is registered. The same holds
    // when no engine is current.
    auto surface = std::dynamic_pointer_cast<QuadNode>(self);
    // The engine only gets a weak pointer, so it does not keep a detached or destroyed node alive.
    if (auto engine = CurrentAcousticsEngine(); engine && surface)
        engine->addSurface(std::weak_ptr<acoustics::ISurface>(surface));
}

void QuadNode::onDetached(const Ptr& self)
{
    auto surface = std::dynamic_pointer_cast<QuadNode>(self);
    if (auto engine = CurrentAcousticsEngine(); engine && surface)
        engine->removeSurface(std::weak_ptr<acoustics::ISurface>(surface));
}

std::string QuadNode::typeName() const
{
    return "QuadNode";
}

void QuadNode::getProperties(PropertyMap& map) const
{
    PhysicalNode::getProperties(map);
    setProperty(map, kLocked, locked_);
    setProperty(map, kVisible, visible_);
    setProperty(map, kTransparent, transparent_);
    setProperty(map, kRotationZ, rotationZ_);
    setProperty(map, kListenerHeight, listenerHeight_);
    setProperty(map, kListenerHeightEnabled, listenerHeightEnabled_);
    setProperty(map, kColor, color_);
    setProperty(map, kP1, corners_[0]);
    setProperty(map, kP2, corners_[1]);
    setProperty(map, kP3, corners_[2]);
    setProperty(map, kP4, corners_[3]);
}

bool QuadNode::setProperties(const PropertyMap& map)
{
    // The lock keeps a worker from reading a half-applied transform. Clearing the flag makes the
    // next intersects rebuild the inverse from the new transform.
    std::lock_guard<std::mutex> lock(geometryMutex_);
    inverseValid_ = false;
    return PhysicalNode::setProperties(map);
}

void QuadNode::setTransform(const math::Matrix4T& m)
{
    std::lock_guard<std::mutex> lock(geometryMutex_);
    inverseValid_ = false;
    PhysicalNode::setTransform(m);
}

void QuadNode::setListenerHeight(double height)
{
    if (AcceptFinite(height, kListenerHeight, name()))
        listenerHeight_ = height;
}

void QuadNode::setRotationZ(double rotation)
{
    // This follows the same rule as setListenerHeight: a NaN or infinite rotation is logged and
    // the old value stays.
    if (AcceptFinite(rotation, kRotationZ, name()))
        rotationZ_ = rotation;
}

void QuadNode::setCorner(int index, const math::Vec3& p)
{
    static const char* const keys[] = {kP1, kP2, kP3, kP4};
    // The value is checked before the lock is taken. Corners do not feed the cached inverse, so
    // the cache stays valid after a corner edit.
    if (!AcceptFinite(p, keys[index], name()))
        return;
    std::lock_guard<std::mutex> lock(geometryMutex_);
    corners_[index] = p;
}

std::shared_ptr<HitPoint> QuadNode::hitTest(const math::Ray& ray, const math::Matrix4T& worldToScreen,
                                            const math::Matrix4T& worldToLocal) const
{
    double t = 0.0;
    if (!acoustics::rayMeetsQuad(ray.transformed(worldToLocal), corners_, t))
        return nullptr;
    auto hit = std::make_shared<HitPoint>();
    hit->node = self();
    hit->worldPoint = ray.getOrigin() + ray.getDirection() * t;
    hit->screenPoint = math::TransformPoint(worldToScreen, hit->worldPoint);
    hit->distance = t;
    return hit;
}

bool QuadNode::intersects(const math::Ray& ray, double maxDistance) const
{
    // A zero limit, within tolerance, leaves no distance that is strictly nearer, so the test
    // answers false without taking the lock.
    if (math::IsNearlyZero(maxDistance, math::kToleranceFactor))
        return false;
    math::Matrix4T inverse;
    math::Vec3 corners[4];
    {
        std::lock_guard<std::mutex> lock(geometryMutex_);
        // The inverse is built at most once per transform change, under the lock, so concurrent
        // workers do not each invert the matrix.
        if (!inverseValid_) {
            // A singular transform throws here on every test, leaving the cache invalid.
            inverseTransform_ = math::Inverse(localTransform());
            inverseValid_ = true;
        }
        // Copying the inverse and the corners under the lock lets the test itself run unlocked on
        // one consistent snapshot.
        inverse = inverseTransform_;
        for (int i = 0; i < 4; ++i)
            corners[i] = corners_[i];
    }
    // The engine's own test of a quad, so that its copy of this surface
    // answers every ray as this does.
    return acoustics::intersectsQuad(corners, &inverse, ray, maxDistance);
}

bool QuadNode::getQuad(acoustics::QuadGeometry& quad) const
{
    std::lock_guard<std::mutex> lock(geometryMutex_);
    for (int i = 0; i < 4; ++i)
        quad.corners[i] = corners_[i];
    // This always returns true. Setting placed tells the engine that toWorld has been filled in.
    quad.placed = true;
    quad.toWorld = localTransform();
    return true;
}

math::BBox QuadNode::worldBox() const
{
    // The box is seeded with the placed corner 0 and widened by the other three. For example,
    // placed corners (0,0,0), (2,0,0), (2,3,0) and (0,3,1) give low (0,0,0) and high (2,3,1).
    const math::Vec3 first = math::TransformPoint(localTransform(), corners_[0]);
    math::Vec3 low = first, high = first;
    for (int i = 1; i < 4; ++i) {
        const math::Vec3 w = math::TransformPoint(localTransform(), corners_[i]);
        low = {std::min(low.x, w.x), std::min(low.y, w.y), std::min(low.z, w.z)};
        high = {std::max(high.x, w.x), std::max(high.y, w.y), std::max(high.z, w.z)};
    }
    return math::BBox(low, high);
}

} // namespace quanvel
