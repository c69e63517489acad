#pragma once

#include <memory>

namespace quanvel::view {

// One drawable piece of an entity: OpenGL vertices or a painter callback.
class Geometry
{
public:
    virtual ~Geometry() = default;
    // Frees what the piece holds on the graphics card.
    virtual void Release() {}
    // Prepares the piece for drawing.
    virtual void Bind() {}

    bool transparent = false;
};

using GeometryPtr = std::shared_ptr<Geometry>;

} // namespace quanvel::view
