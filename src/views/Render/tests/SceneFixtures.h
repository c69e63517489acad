#pragma once

// Small scenes for the entity tests: a plan and a side viewport, a floor
// surface and a box-shaped loudspeaker array.

#include "src/math/Transforms.h"
#include "src/math/tests/MatrixTestSupport.h"
#include "src/views/Render/BeamSpeakerEntity.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/Viewport.h"

#include <memory>

namespace quanvel::view::testing {

// Points and directions the views compute through the camera's trigonometry.
inline ::testing::AssertionResult Near(const math::Vec3& a, const math::Vec3& b, double tolerance = 1e-9)
{
    return math::testing::VectorsNear(a, b, tolerance);
}

// Looking straight down at (cx, cy), 50 pixels per metre, 400 x 300 pixels.
inline void makePlanView(Viewport& viewport, double cx = 0, double cy = 0)
{
    viewport.camera().LookAt({cx, cy, 100}, {cx, cy, 0}, {0, 1, 0});
    viewport.SetWindowSize(400, 300);
    viewport.UpdateProjection();
}

// Looking along +y at (cx, cz), z up, 50 pixels per metre, 400 x 300 pixels.
inline void makeSideView(Viewport& viewport, double cx = 0, double cz = 0)
{
    viewport.camera().LookAt({cx, -100, cz}, {cx, 0, cz}, {0, 0, 1});
    viewport.SetWindowSize(400, 300);
    viewport.UpdateProjection();
}

// A 4 m x 3 m floor at z = 0 with its front edge p4-p1 on the y axis.
inline std::shared_ptr<QuadEntity> makeFloor(const std::string& name = "Floor")
{
    auto quad = std::make_shared<QuadEntity>(name, math::Vec3{0, 0, 0}, math::Vec3{4, 0, 0},
                                             math::Vec3{4, 3, 0}, math::Vec3{0, 3, 0}, QColor(200, 40, 40), 1.0,
                                             0.0);
    quad->setDirty(false);
    return quad;
}

// One module: 0.3 m deep (x), 0.2 m wide (y) and 1 m high (z), top at z = 0.
inline math::Vec3 boxModuleCorner(int face, int corner)
{
    const double x0 = -0.15, x1 = 0.15, y0 = -0.1, y1 = 0.1, z0 = -1.0, z1 = 0.0;
    static const int faces[6][4][3] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
    };
    const int f = ((face % 6) + 6) % 6;
    const int c = ((corner % 4) + 4) % 4;
    const int* k = faces[f][c];
    return {k[0] ? x1 : x0, k[1] ? y1 : y0, k[2] ? z1 : z0};
}

inline std::shared_ptr<BeamSpeakerEntity> makeArray(const std::string& name = "Array",
                                                    const math::Vec3& centre = {0, 0, 0}, double rotation = 0.0,
                                                    double pitch = 0.0)
{
    auto array = std::make_shared<BeamSpeakerEntity>(name, centre, rotation, pitch, 6, boxModuleCorner);
    array->setDirty(false);
    return array;
}

// A transform that flattens z: it cannot be inverted.
inline math::Mat4 singularTransform()
{
    return math::Mat4({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
}

} // namespace quanvel::view::testing
