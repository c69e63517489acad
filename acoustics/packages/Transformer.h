#pragma once

#include "acoustics/core/Node.h"

#include <string>

namespace quanvel::acoustics {

/// One input channel of a module, feeding its transducers.
class Transformer : public Node
{
public:
    Transformer(std::string name, int id, int level);
    Transformer(const Transformer& other) = default;

    const std::string& getName() const { return name; }
    int getTransformerId() const { return id; }
    int getLevel() const { return level; }

    /// The level of a model file's level code: 0, 25, 70 or 100 for codes 0 to 3,
    /// -1 for any other code.
    static int levelOfCode(int code);

private:
    std::string name;
    int id = 0;
    int level = -1;
};

} // namespace quanvel::acoustics
