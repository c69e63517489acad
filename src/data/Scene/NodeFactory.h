#pragma once

// Rebuilds nodes from their type name and property map: the project-file
// reader and the paste of the model adapters both go through here.

#include "src/data/Scene/Node.h"

#include <functional>
#include <map>
#include <string>

namespace quanvel {

class NodeFactory
{
public:
    using Reader = std::function<std::shared_ptr<Node>(const PropertyMap&)>;

    // The node made by the reader registered under typeName (exact match), or
    // empty, without a message, for a name that has no reader.
    static std::shared_ptr<Node> create(const std::string& typeName, const PropertyMap& map);

private:
    NodeFactory();
    static const NodeFactory& instance();
    // A name registered twice keeps its first reader.
    void add(const std::string& typeName, Reader reader);

    std::map<std::string, Reader> readers;
};

} // namespace quanvel
