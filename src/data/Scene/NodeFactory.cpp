#include "src/data/Scene/NodeFactory.h"

#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/data/Scene/LoudspeakerClusterNode.h"
#include "src/data/Scene/LoudspeakerNode.h"
#include "src/data/Scene/QuadNode.h"

namespace quanvel {

namespace {

std::shared_ptr<Node> readPlainNode(const PropertyMap& map)
{
    auto node = makeNode<Node>();
    if (!node->setProperties(map))
        return nullptr;
    return node;
}

// A physical node is returned even when its name or transform could not be
// read (the failure is logged); it then keeps its defaults.
std::shared_ptr<Node> readPhysicalNode(const PropertyMap& map)
{
    auto node = makeNode<PhysicalNode>();
    node->setProperties(map);
    return node;
}

} // namespace

NodeFactory::NodeFactory()
{
    // Filled once, on first use, and only read afterwards.
    add("Node", readPlainNode);
    add("QuadNode", QuadNode::read);
    add("PhysicalNode", readPhysicalNode);
    add("LoudspeakerNode", LoudspeakerNode::read);
    add("LoudspeakerClusterNode", LoudspeakerClusterNode::read);
    add("BeamSpeakerClusterNode", BeamSpeakerClusterNode::read);
}

const NodeFactory& NodeFactory::instance()
{
    static const NodeFactory factory;
    return factory;
}

void NodeFactory::add(const std::string& typeName, Reader reader)
{
    readers.emplace(typeName, std::move(reader));
}

std::shared_ptr<Node> NodeFactory::create(const std::string& typeName, const PropertyMap& map)
{
    const auto& readers = instance().readers;
    const auto it = readers.find(typeName);
    if (it == readers.end())
        return nullptr;
    return it->second(map);
}

} // namespace quanvel
