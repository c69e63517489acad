#pragma once

#include "src/views/Render/Geometry.h"

#include <functional>

class QPainter;

namespace quanvel::qpainter {

// A piece drawn with QPainter in widget pixels, under the OpenGL scene or,
// as an overlay, over it.
class GeometryQP : public view::Geometry
{
public:
    virtual void Draw(QPainter& painter)
    {
        if (drawFunction)
            drawFunction(painter);
    }

    bool overlay = false;
    std::function<void(QPainter&)> drawFunction;
};

} // namespace quanvel::qpainter
