/*
 * Gathers a node's Placement descendants through Node's typed descendant query.
 */
#include "acoustics/packages/CollectPlacements.h"

namespace quanvel::acoustics {

std::list<std::shared_ptr<Placement>> collectPlacements(const Node& node)
{
    return node.getDescendants<Placement>();
}

} // namespace quanvel::acoustics
