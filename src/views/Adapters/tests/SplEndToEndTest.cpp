// The whole SPL map pipeline with the real engine and the standard package:
// adapter, broker, engine-side handler, engine, and back to the map entity.
#include "acoustics/engine/DataSet.h"
#include "acoustics/engine/FieldPointsData.h"
#include "src/data/Field/AudioEngineHandler.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Scene/CurrentAcousticsEngine.h"
#include "src/data/Scene/QuadNode.h"
#include "src/data/tests/FreshProject.h"
#include "src/data/tests/Loudspeakers.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Render/FieldEntity.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"
#include "src/views/VelkorApp.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace quanvel;

namespace {

constexpr int kGenerousMs = 120000;

// The levels of a chunk's current result, by point id, on the project's band selection.
std::map<std::uint64_t, double> levelsOf(const field::FieldChunkPtr& chunk)
{
    std::map<std::uint64_t, double> levels;
    std::shared_ptr<acoustics::FieldPointsData> result;
    {
        std::lock_guard<std::recursive_timed_mutex> lock(chunk->lock);
        result = chunk->currentResult;
    }
    if (!result || !result->getDataSet())
        return levels;
    const ProjectSettings& s = ProjectDefinition::instance().settings();
    std::vector<acoustics::ValueEntry> values;
    result->getDataSet()->getValues(values, s.getSplOctaveMode(), s.getSplFreqCtr());
    for (const auto& v : values)
        levels[v.pointId] = v.value;
    return levels;
}

// A stand-in for the loudspeaker tab's median planes: the plane y = 0.
SplAdapter::QuadPoints medianPlane(const std::shared_ptr<LoudspeakerClusterNode>&)
{
    return {{-1, 0, 0}, {11, 0, 0}, {11, 0, 4}, {-1, 0, 4}};
}

TEST(SplEndToEnd, ASurfaceMapShowsTheEngineLevelsAndFollowsTheGain)
{
    REQUIRE_STANDARD_PACKAGE();
    ASSERT_NE(VelkorApp::instance(), nullptr);
    auto handler = VelkorApp::instance()->engineHandler();
    ASSERT_TRUE(handler);
    test::freshProject();
    ProjectSettings& s = ProjectDefinition::instance().settings();
    s.setSplResolution(1.0);
    s.setSplAutoAdjustRange(true);

    SplPropertiesControl panel;
    auto adapter = std::make_unique<SplAdapter>(&panel);
    adapter->setQuadPointsFunction(medianPlane);
    handler->Start(adapter->engineMessenger());
    adapter->SetAutoCalculate(true);

    const auto& root = ProjectDefinition::instance().venue().root();
    auto array = test::makeArray(1);
    array->setTransform(math::MakeTranslation(0, 0, 3));
    root->addChild(array);
    auto surface = QuadNode::create("Floor", {1, -2.5, 0}, {11, -2.5, 0}, {11, 2.5, 0}, {1, 2.5, 0}, Qt::gray, 1.2, 0);
    root->addChild(surface);
    adapter->NodeChanged(2, array);
    adapter->NodeChanged(2, surface);

    SplAdapter::PairingPtr map;
    for (const auto& p : adapter->pairings())
        if (p->node == surface)
            map = p;
    ASSERT_TRUE(map);
    ASSERT_TRUE(QTest::qWaitFor([&] { return map->entity->isVisible(); }, kGenerousMs));
    const auto first = levelsOf(map->chunk);
    ASSERT_EQ(first.size(), 66u); // 11 x 6 points at 1 m
    for (const auto& [id, level] : first)
        EXPECT_TRUE(std::isfinite(level)) << id;

    // What the map paints decodes to these levels.
    const double low = s.getSplLowValue() - 6, high = s.getSplHighValue() + 6;
    const auto packed = map->entity->packedValues();
    ASSERT_EQ(packed.size(), 66u);
    std::size_t i = 0;
    for (const auto& point : map->chunk->points.getPoints()) {
        const QColor expected = view::FieldEntity::PackedColor(view::FieldEntity::PackLevel(first.at(point.id), low, high));
        EXPECT_EQ(packed[i++].rgba(), expected.rgba());
    }

    // The range fits the highest visible level once the pass has finished.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            double highest = -1e300;
            for (const auto& p : adapter->pairings())
                if (p->entity->isVisible())
                    for (const auto& [id, level] : levelsOf(p->chunk))
                        highest = std::max(highest, level);
            const double upper = std::round(std::min(132.0, highest));
            return highest > 30 && s.getSplHighValue() == upper && s.getSplLowValue() == std::max(36.0, upper - 30);
        },
        kGenerousMs));

    // 6 dB less gain: every level 6 dB lower.
    array->setGain(array->getGain() - 6.0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto now = levelsOf(map->chunk);
            if (now.size() != first.size())
                return false;
            for (const auto& [id, level] : now)
                if (std::abs(first.at(id) - level - 6.0) > 0.01)
                    return false;
            return true;
        },
        kGenerousMs));

    // Shut-down in the application's order.
    handler->Stop();
    adapter.reset();
    root->removeChild(1);
    root->removeChild(0);
}

} // namespace
