// An array of the standard module stands where the array panel says: with its
// top typed in the panel, the engine's modules and drivers, its loudest point in
// front and the modules drawn in the views lie between the panel's top and
// bottom, about its centre.
#include "acoustics/engine/DataSetImpl.h"
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/VelkorAcousticsImpl.h"
#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/packages/Transducer.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/tests/SpeakerEngineFixture.h"
#include "src/views/Render/BeamSpeakerBuilder.h"
#include "src/views/Render/GeometryGL.h"
#include "testing/UndoStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;

namespace {

// The panel counts 0.985 m a module, the package's modules are 0.984 m high:
// the bottom and the centre may differ from the panel's by that much a module.
constexpr double kPanelSlackPerModule = 0.001;

struct Span
{
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    void add(double z)
    {
        low = std::min(low, z);
        high = std::max(high, z);
    }
};

// The world heights of every vertex the views draw of the array's modules.
Span drawnHeights(view::BeamSpeakerEntity& entity)
{
    entity.RebuildGeometry();
    Span span;
    for (const auto& g : entity.geometries()) {
        auto gl = std::dynamic_pointer_cast<opengl::GeometryGL>(g);
        if (!gl)
            continue;
        const auto& v = gl->vertices();
        for (std::size_t i = 0; i + opengl::GeometryGL::kFloatsPerVertex <= v.size();
             i += opengl::GeometryGL::kFloatsPerVertex)
            span.add(math::TransformPoint(entity.transform(), math::Vec3{v[i], v[i + 1], v[i + 2]}).z);
    }
    return span;
}

// The world positions of the engine's drivers: module frame, array frame, world.
std::vector<math::Vec3> driverPositions(const acoustics::LoudspeakerCluster& cluster)
{
    std::vector<math::Vec3> positions;
    const math::Matrix4T world = cluster.getTransform();
    for (const auto& module : cluster.getChildren<acoustics::LoudspeakerImpl>())
        for (const auto& driver : module->getDescendants<acoustics::Transducer>())
            positions.push_back(
                math::TransformPoint(world, math::TransformPoint(module->getTransform(), driver->getPosition())));
    return positions;
}

// The height of the loudest point, summed over every band, on a vertical line
// 10 m in front of the array's top point, every 5 mm from 3 m above it to 4 m
// below, as the engine computes it.
double loudestHeight(const std::shared_ptr<acoustics::LoudspeakerCluster>& cluster)
{
    const math::Matrix4T world = cluster->getTransform();
    auto points = std::make_shared<acoustics::FieldPoints>();
    std::vector<double> heights;
    for (int i = 0; i <= 1400; ++i) {
        const math::Vec3 p = math::TransformPoint(world, math::Vec3{10.0, 0.0, 3.0 - 0.005 * i});
        points->addPoint({p.x, p.y, p.z, static_cast<std::uint64_t>(i + 1)});
        heights.push_back(p.z);
    }
    auto engine = std::make_shared<acoustics::VelkorAcousticsImpl>();
    engine->addLoudspeakerCluster(cluster);
    engine->setFieldPoints(1, points);
    engine->recalculate(true);
    const auto data = engine->getResult(1);
    engine->removeLoudspeakerCluster(cluster);
    const auto result = data ? std::dynamic_pointer_cast<acoustics::DataSetImpl>(data->getDataSet()) : nullptr;
    if (!result || result->size() != heights.size()) {
        ADD_FAILURE() << "the engine computed no levels on the line";
        return std::numeric_limits<double>::quiet_NaN();
    }
    double loudest = -1.0, at = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t i = 0; i < result->size(); ++i) {
        const auto& r = result->getResult(i);
        double power = 0.0;
        for (double band : r.spectrum.getLevel())
            power += band;
        if (power > loudest) {
            loudest = power;
            at = heights[r.pointId - 1];
        }
    }
    return at;
}

} // namespace

TEST(ArrayHeight, ModulesDriversDrawingAndLoudestPointLieWhereThePanelSays)
{
    REQUIRE_STANDARD_PACKAGE();
    SpeakerEngineFixture f;
    auto node = f.add();
    ASSERT_TRUE(node);
    ASSERT_EQ(node->getPitch(), 0.0);
    f.select(node);
    for (const int modules : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << modules << " module(s)");
        // As typed in the panel: the module count, then the top.
        ASSERT_TRUE(f.panelEdit("Beam_Modules", QString::number(modules)));
        ASSERT_TRUE(f.panelEdit("Beam_TopPosition", 1.0));
        edit(f, node, "Beam_SteeringAngle1", 0.0);
        ASSERT_EQ(node->childCount(), modules);
        ASSERT_NEAR(node->getSteering(0), 0.0, 1e-12);
        const double top = f.panelValue("Beam_TopPosition").toDouble();
        const double centre = f.panelValue("Beam_CenterPosition").toDouble();
        const double bottom = f.panelValue("Beam_BottomPosition").toDouble();
        ASSERT_NEAR(top, 1.0, 1e-9);
        const double slack = kPanelSlackPerModule * modules + 1e-6;

        const auto cluster = node->getCluster();
        ASSERT_TRUE(cluster);
        // The engine's modules, level: the middle of their box is where the
        // engine aims its line-of-sight test.
        const math::BBox box = cluster->getBoundingBox();
        EXPECT_NEAR(cluster->getPosition().z + box.max.z, top, 1e-6);
        EXPECT_NEAR(cluster->getPosition().z + box.min.z, bottom, slack);
        // The engine's drivers: inside the modules' height, centred on the panel's centre.
        const auto drivers = driverPositions(*cluster);
        ASSERT_EQ(drivers.size(), 12u * modules);
        Span driverSpan;
        double mean = 0.0;
        for (const auto& p : drivers) {
            driverSpan.add(p.z);
            mean += p.z / drivers.size();
        }
        EXPECT_NEAR(mean, centre, slack / 2);
        EXPECT_LT(driverSpan.high, top);
        EXPECT_GT(driverSpan.low, bottom);

        // Unsteered, the array is loudest level with its centre (within the line's 5 mm steps).
        EXPECT_NEAR(loudestHeight(cluster), centre, slack / 2 + 0.005);

        // The views draw the modules from the top down to the bottom.
        auto entity = f.entityOf(node);
        ASSERT_TRUE(entity);
        ASSERT_EQ(entity->numModules(), modules);
        const Span drawn = drawnHeights(*entity);
        EXPECT_NEAR(drawn.high, top, 1e-6);
        EXPECT_NEAR(drawn.low, bottom, slack);
    }
    stack().clear();
}
