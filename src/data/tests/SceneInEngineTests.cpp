#include "acoustics/engine/AcousticsRegistry.h"
#include "acoustics/engine/DataSet.h"
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/engine/FieldPointsData.h"
#include "src/data/Scene/AcousticsEngineHolder.h"
#include "src/data/Scene/QuadNode.h"
#include "src/math/Transforms.h"
#include "testing/Loudspeakers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quanvel;

namespace {

constexpr int kEngineId = 71;
constexpr std::uint64_t kSetId = 5;

// The level at one field point, computed by the real engine: -inf when
// nothing arrives.
double levelAt(acoustics::IVelkorAcoustics& engine, const math::Vec3& p)
{
    auto points = std::make_shared<acoustics::FieldPoints>();
    points->setPoints({{p.x, p.y, p.z, 1}});
    engine.setFieldPoints(kSetId, points);
    engine.recalculate(true);
    auto result = engine.getResult(kSetId);
    if (!result || !result->getDataSet())
        return std::nan("");
    std::vector<acoustics::ValueEntry> values;
    result->getDataSet()->getValues(values, -1, 1000.0);
    return values.size() == 1 ? values[0].value : std::nan("");
}

} // namespace

// The nodes reach the engine that the application object holds: a surface in
// the tree blocks the sound of an array in the tree, and stops once removed.
TEST(SceneInEngine, SurfacesInTheTreeBlockArraysInTheTree)
{
    REQUIRE_STANDARD_PACKAGE();
    AcousticsEngineHolder app;
    app.setEngine(acoustics::getAcousticsInstance(kEngineId));
    auto& engine = *app.engine();
    {
        auto root = makeNode<Node>();
        auto array = test::makeArray(1, 1, 1);
        math::Matrix4T at;
        math::Translate(at, 0, 0, 4);
        array->setTransform(at);
        root->addChild(array);

        const math::Vec3 listener(12, 0, 1.2);
        const double open = levelAt(engine, listener);
        ASSERT_TRUE(std::isfinite(open)) << open;

        // A wall between them, standing across the x axis at x = 6.
        auto wall = QuadNode::create("Wall", {6, -10, 0}, {6, 10, 0}, {6, 10, 10}, {6, -10, 10}, QColor(), 1.0, 0.0);
        root->addChild(wall);
        const double blocked = levelAt(engine, listener + math::Vec3(0, 0, 0.01));
        EXPECT_TRUE(!std::isfinite(blocked) || blocked < open - 40.0) << open << " " << blocked;

        root->removeChildNode(wall);
        EXPECT_NEAR(levelAt(engine, listener), open, 1e-6);

        root->removeChildNode(array);
        wall.reset();
    }
    app.setEngine(nullptr);
    acoustics::releaseAcousticsInstance(kEngineId);
}
