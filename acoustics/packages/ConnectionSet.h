#pragma once

#include "acoustics/core/Connection.h"

#include <string>
#include <vector>

namespace quanvel::acoustics {

/// A component's mounting points, named after its model.
struct ConnectionSet
{
    std::vector<Connection> connections;
    std::string name;
};

} // namespace quanvel::acoustics
