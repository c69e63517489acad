#pragma once

#include "acoustics/core/Node.h"
#include "acoustics/core/Placement.h"

#include <list>
#include <memory>

namespace quanvel::acoustics {

/// Every descendant of node that is a Placement, depth first in pre-order.
std::list<std::shared_ptr<Placement>> collectPlacements(const Node& node);

} // namespace quanvel::acoustics
