#pragma once

#include "src/data/PropertyMap.h"

#include <string>
#include <vector>

namespace quanvel {

// One copied node: what it takes to make it again, with new identifiers. It
// holds no link to the node it was taken from.
struct NodeSnapshot
{
    std::string typeName;
    PropertyMap properties;
    std::vector<NodeSnapshot> children;
};

// What copy and cut left for paste. Both work tabs share it, and it outlives
// every project, so that a copy can be pasted into the other tab or into the
// next project. It is not the desktop clipboard.
class NodeClipboard
{
public:
    static NodeClipboard& Instance();

    // cutFlag: 1 when the snapshots came from a cut, 0 from a copy.
    void Set(const std::vector<NodeSnapshot>& snapshots, int cutFlag);
    std::vector<NodeSnapshot> Get() const { return snapshots; }
    int IsCut() const { return cutFlag; }

private:
    NodeClipboard() = default;

    std::vector<NodeSnapshot> snapshots;
    int cutFlag = 0;
};

} // namespace quanvel
