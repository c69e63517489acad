#pragma once

#include "src/math/Matrix4T.h"

#include <string>

namespace quanvel::acoustics {

// A named mounting point of a module, placed in the module's frame.
class Connection
{
public:
    // Side codes of the package's "Position" values.
    enum Side : int { Unset = 0, Above = 1, Below = 2, Left = 16, Right = 32, Front = 256, Back = 512 };

    std::string name;
    int side = Unset;
    // 1 for every connection the system creates; a wanted value of 7 matches any.
    int flags = 1;
    math::Matrix4T transform;

    Connection() = default;
    Connection(const Connection&) = default;
    Connection& operator=(const Connection&) = default;
    virtual ~Connection() = default;
};

} // namespace quanvel::acoustics
