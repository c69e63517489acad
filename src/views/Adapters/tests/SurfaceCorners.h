#pragma once

// A surface's four corners in world coordinates, as the model stores them and
// as a view entity draws them, and their comparison within a nanometre.

#include "src/data/Scene/QuadNode.h"
#include "src/math/Transforms.h"
#include "src/views/Render/QuadEntity.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>

namespace quanvel::test {

using Corners = std::array<math::Vec3, 4>;

inline Corners worldCorners(const QuadNode& node)
{
    const math::Mat4& m = node.localTransform();
    return {math::TransformPoint(m, node.p1()), math::TransformPoint(m, node.p2()), math::TransformPoint(m, node.p3()),
            math::TransformPoint(m, node.p4())};
}

inline Corners worldCorners(const view::QuadEntity& entity)
{
    const math::Mat4& m = entity.transform();
    return {math::TransformPoint(m, entity.p1()), math::TransformPoint(m, entity.p2()),
            math::TransformPoint(m, entity.p3()), math::TransformPoint(m, entity.p4())};
}

inline ::testing::AssertionResult sameCorners(const Corners& actual, const Corners& expected)
{
    for (std::size_t i = 0; i < 4; ++i)
        if ((actual[i] - expected[i]).length() > 1e-9)
            return ::testing::AssertionFailure()
                << "P" << i + 1 << " is (" << actual[i].x << ", " << actual[i].y << ", " << actual[i].z
                << "), expected (" << expected[i].x << ", " << expected[i].y << ", " << expected[i].z << ")";
    return ::testing::AssertionSuccess();
}

} // namespace quanvel::test
