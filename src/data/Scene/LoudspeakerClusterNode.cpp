/*
 * Keeps an engine loudspeaker array in step with its node in the scene tree. The node registers
 * the array with the current engine when it is attached and unregisters it when it is detached,
 * and passes both calls on to its module children. Module children are connected to the array
 * before they join the tree. Position and aim flow one way: transform changes, rotation edits and
 * property reads all end in syncPlacement, which pushes them to the array. Gain, delay and mute
 * live only in the array and are read back from it when saving.
 */
#include "src/data/Scene/LoudspeakerClusterNode.h"

#include "acoustics/beams/LoudspeakerCluster.h"
#include "acoustics/core/Orientation.h"
#include "acoustics/packages/Loudspeaker.h"
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "src/data/FiniteValue.h"
#include "src/data/Scene/CurrentAcousticsEngine.h"
#include "src/data/Scene/LoudspeakerNode.h"
#include "src/data/Scene/RequiredProperty.h"
#include "src/math/RotationDelta.h"

namespace quanvel {

LoudspeakerClusterNode::LoudspeakerClusterNode(std::shared_ptr<acoustics::LoudspeakerCluster> c)
    : cluster(std::move(c))
{
}

LoudspeakerClusterNode::~LoudspeakerClusterNode() = default;

std::shared_ptr<Node> LoudspeakerClusterNode::read(const PropertyMap& map)
{
    // The array is not attached yet, so a failed read drops it along with the node, and no engine
    // ever sees it.
    auto node = makeNode<LoudspeakerClusterNode>(acoustics::createLoudspeakerCluster());
    if (!node->setProperties(map))
        return nullptr;
    return node;
}

void LoudspeakerClusterNode::onAttached(const Ptr&)
{
    // With no current engine or no array, nothing is registered, yet the children still get the
    // call.
    if (auto engine = CurrentAcousticsEngine(); engine && cluster)
        engine->addLoudspeakerCluster(cluster);
    for (const auto& child : children())
        child->onAttached(child);
}

void LoudspeakerClusterNode::onDetached(const Ptr&)
{
    if (auto engine = CurrentAcousticsEngine(); engine && cluster)
        engine->removeLoudspeakerCluster(cluster);
    for (const auto& child : children())
        child->onDetached(child);
}

void LoudspeakerClusterNode::addChild(Ptr child)
{
    // A child that is not a module node, has no module, or is refused by the array is dropped
    // without a message; the file loader notices because the child is then not the last one.
    auto moduleNode = std::dynamic_pointer_cast<LoudspeakerNode>(child);
    if (!moduleNode || !moduleNode->getModule() || !cluster)
        return;
    if (!cluster->canConnectComponent(moduleNode->getModule()))
        return;
    // Connecting first means the base addChild, which detaches the module from any old parent,
    // runs only for a module the array took.
    cluster->connectComponent(moduleNode->getModule());
    Node::addChild(std::move(child));
}

void LoudspeakerClusterNode::removeChild(int index)
{
    // The child's index doubles as the array's component index.
    Node::removeChild(index);
    if (cluster)
        cluster->removeComponentAt(static_cast<std::uint64_t>(index));
}

std::string LoudspeakerClusterNode::typeName() const
{
    return "LoudspeakerClusterNode";
}

void LoudspeakerClusterNode::getProperties(PropertyMap& map) const
{
    PhysicalNode::getProperties(map);
    setProperty(map, kUserNote, userNote);
    setProperty(map, kLocked, locked);
    setProperty(map, kVisible, visible);
    setProperty(map, kZRotation, zRotation);
    setProperty(map, kPitch, pitch);
    setProperty(map, kClusterGain, getGain());
    setProperty(map, kMuted, isMuted());
    setProperty(map, kClusterDelay, getDelay());
}

bool LoudspeakerClusterNode::setProperties(const PropertyMap& map)
{
    if (!PhysicalNode::setProperties(map))
        return false;
    if (!readRequiredProperty(map, kUserNote, userNote) || !readRequiredProperty(map, kLocked, locked)
        || !readRequiredProperty(map, kVisible, visible) || !readRequiredProperty(map, kZRotation, zRotation))
        return false;
    // Only pitch is optional: a map without it gets pitch 0.
    if (!getProperty(map, kPitch, pitch))
        pitch = 0.0;
    // Delay, gain and mute are applied to the array as each is read, so a later failure leaves the
    // earlier ones set; the readers then discard the node.
    double delay = 0.0;
    if (!readRequiredProperty(map, kClusterDelay, delay))
        return false;
    setDelay(delay);
    double gain = 0.0;
    if (!readRequiredProperty(map, kClusterGain, gain))
        return false;
    setGain(gain);
    bool muted = false;
    if (!readRequiredProperty(map, kMuted, muted))
        return false;
    setMuted(muted);
    // Only here do the position and aim just read reach the array.
    syncPlacement();
    return true;
}

void LoudspeakerClusterNode::setTransform(const math::Matrix4T& m)
{
    PhysicalNode::setTransform(m);
    syncPlacement();
}

double LoudspeakerClusterNode::getGain() const
{
    return cluster ? cluster->getGain() : 0.0;
}

void LoudspeakerClusterNode::setGain(double dB)
{
    if (cluster && AcceptFinite(dB, kClusterGain, name()))
        cluster->setGain(dB);
}

double LoudspeakerClusterNode::getGainHeadroom() const
{
    return cluster ? cluster->getGainHeadroom() : 0.0;
}

double LoudspeakerClusterNode::getDelay() const
{
    return cluster ? cluster->getDelay() : 0.0;
}

void LoudspeakerClusterNode::setDelay(double ms)
{
    if (cluster && AcceptFinite(ms, kClusterDelay, name()))
        cluster->setDelay(ms);
}

bool LoudspeakerClusterNode::isMuted() const
{
    return cluster ? cluster->isMuted() : false;
}

void LoudspeakerClusterNode::setMuted(bool muted)
{
    if (cluster)
        cluster->setMuted(muted);
}

void LoudspeakerClusterNode::setPitch(double radians)
{
    if (!AcceptFinite(radians, kPitch, name()))
        return;
    setRotation(radians, zRotation);
}

void LoudspeakerClusterNode::setZRotation(double radians)
{
    if (!AcceptFinite(radians, kZRotation, name()))
        return;
    setRotation(pitch, radians);
}

void LoudspeakerClusterNode::setRotation(double newPitch, double newZRotation)
{
    // Turns the transform from the stored aim to the new one and keeps the
    // array's position.
    double roll = 0.0;
    // The delta turns from the stored pitch and zRotation, with roll 0, to the new pair, applied
    // to the local transform; setTransform then pushes the result to the array.
    const math::Matrix4T m =
        math::ApplyRotationDelta(roll, pitch, zRotation, 0.0, newPitch, newZRotation, localTransform());
    setTransform(m);
}

bool LoudspeakerClusterNode::syncPlacement()
{
    if (!cluster)
        return false;
    // The engine compares the position within the float tolerance and leaves
    // an unchanged placement untouched (no transform change is raised).
    cluster->setPosition(math::TransformPoint(localTransform(), math::Vec3()));
    acoustics::Orientation orientation(0.0, pitch, zRotation);
    orientation.validate(true);
    return cluster->setOrientation(orientation);
}

} // namespace quanvel
