// The whole SPL map pipeline with the real engine and the standard package:
// adapter, broker, engine-side handler, engine, and back to the map entity.
#include "acoustics/engine/DataSet.h"
#include "acoustics/engine/FieldPointsData.h"
#include "src/data/Field/AudioEngineHandler.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Scene/CurrentAcousticsEngine.h"
#include "src/data/Scene/QuadNode.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Adapters/tests/MapLevels.h"
#include "src/views/Render/FieldEntity.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Shell/VelkorApp.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"
#include "testing/FreshProject.h"
#include "testing/Loudspeakers.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using namespace quanvel;
using quanvel::test::levelsOf;

namespace {

// Each wait for the real engine may take up to 120 s.
constexpr int kGenerousMs = 120000;

// A stand-in for the loudspeaker tab's median planes: the plane y = 0.
SplAdapter::QuadPoints medianPlane(const std::shared_ptr<LoudspeakerClusterNode>&, const math::BBox&)
{
    // Ignores the cluster and the bounding box and always returns a rectangle in the plane y = 0,
    // with x from -1 to 11 and z from 0 to 4. This keeps the side-view maps the same in every run.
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
    // A 1 m grid over the 10 m by 5 m floor below gives 11 × 6 = 66 points.
    s.setSplResolution(1.0);
    s.setSplAutoAdjustRange(true);

    SplPropertiesControl panel;
    auto adapter = std::make_unique<SplAdapter>(&panel);
    adapter->setQuadPointsFunction(medianPlane);
    // The handler runs with the adapter's messenger, so the engine's results are routed back to
    // the adapter's maps.
    handler->Start(adapter->engineMessenger());
    adapter->SetAutoCalculate(true);

    const auto& root = ProjectDefinition::instance().venue().root();
    auto array = test::makeArray(1);
    array->setTransform(math::MakeTranslation(0, 0, 3));
    root->addChild(array);
    // A floor 10 m by 5 m at z = 0, under the array that sits 3 m up.
    auto surface = QuadNode::create("Floor", {1, -2.5, 0}, {11, -2.5, 0}, {11, 2.5, 0}, {1, 2.5, 0}, Qt::gray, 1.2, 0);
    root->addChild(surface);
    adapter->NodeChanged(2, array);
    adapter->NodeChanged(2, surface);

    // Pick the pairing whose node is the floor. Its entity becomes visible once a result has
    // arrived.
    SplAdapter::PairingPtr map;
    for (const auto& p : adapter->pairings())
        if (p->node == surface)
            map = p;
    ASSERT_TRUE(map);
    ASSERT_TRUE(QTest::qWaitFor([&] { return map->entity->isVisible(); }, kGenerousMs));
    // The levels are keyed by point id, so later passes can be compared point by point.
    const auto first = levelsOf(map->chunk);
    ASSERT_EQ(first.size(), 66u); // 11 x 6 points at 1 m
    for (const auto& [id, level] : first)
        EXPECT_TRUE(std::isfinite(level)) << id;

    // What the map paints, once recoloured in the range fitted to it, decodes to these levels.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !adapter->recolouring(); }, kGenerousMs));
    // Each expected colour packs a level into the settings range widened by 6 dB on each side.
    // Points are walked in the chunk's order, which matches the order of packedValues().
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
            // Starts far below any level, so the first visible level sets it.
            double highest = -1e300;
            for (const auto& p : adapter->pairings())
                if (p->entity->isVisible())
                    for (const auto& [id, level] : levelsOf(p->chunk))
                        highest = std::max(highest, level);
            // The expected top is the highest visible level, capped at 132 and rounded; the bottom
            // is 30 dB lower but not under 36. For example, 97.4 gives 97 and 67, and 140 gives
            // 132 and 102. highest > 30 rules out a pass with no visible levels.
            const double upper = std::round(std::min(132.0, highest));
            return highest > 30 && s.getSplHighValue() == upper && s.getSplLowValue() == std::max(36.0, upper - 30);
        },
        kGenerousMs));

    // 6 dB less gain: every level 6 dB lower.
    array->setGain(array->getGain() - 6.0);
    // The grid stays the same, so the same ids must come back, each exactly 6 dB lower within 0.01
    // dB.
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
    // The adapter goes only after the handler that sends to its messenger has stopped.
    adapter.reset();
    CurrentAcousticsEngine()->resume();
    // Index 1 (the floor) is removed before index 0 (the array), so index 0 still points at the
    // array.
    root->removeChild(1);
    root->removeChild(0);
}

} // namespace

namespace {

// Edits, removals, resolution changes and recalculations while results
// arrive, with a plan and a side view taking the maps the adapter hands out.
TEST(SplEndToEnd, AfterABurstOfEditsEveryMapShowsWhatACalculationFromScratchGives)
{
    REQUIRE_STANDARD_PACKAGE();
    auto handler = VelkorApp::instance()->engineHandler();
    ASSERT_TRUE(handler);
    test::freshProject();
    ProjectSettings& s = ProjectDefinition::instance().settings();
    // Start on a 2 m grid; case 3 switches between 2 m and 1 m.
    s.setSplResolution(2.0);

    view::VenueView3D plan, side;
    SplPropertiesControl panel;
    auto adapter = std::make_unique<SplAdapter>(&panel);
    QObject::connect(adapter.get(), &SplAdapter::EntityUpdate, [&](bool sideView, bool add, view::EntityPtr e) {
        view::VenueView3D& v = sideView ? side : plan;
        if (add)
            v.addEntity(e);
        else
            v.removeEntity(e);
    });
    adapter->setQuadPointsFunction(medianPlane);
    panel.setEventListener(adapter.get());
    handler->Start(adapter->engineMessenger());
    adapter->SetAutoCalculate(true);

    const auto& root = ProjectDefinition::instance().venue().root();
    auto array = test::makeArray(1);
    array->setTransform(math::MakeTranslation(0, 0, 3));
    root->addChild(array);
    adapter->NodeChanged(2, array);
    std::vector<std::shared_ptr<QuadNode>> surfaces;
    for (int k = 0; k < 3; ++k) {
        // Three floors, each 8 m by 2 m, at y -4..-2, -1..1 and 2..4, with 1 m gaps between them.
        auto q = QuadNode::create("Floor " + std::to_string(k), {1, -4.0 + 3 * k, 0}, {9, -4.0 + 3 * k, 0},
                                  {9, -2.0 + 3 * k, 0}, {1, -2.0 + 3 * k, 0}, Qt::gray, 1.2, 0);
        root->addChild(q);
        adapter->NodeChanged(2, q);
        surfaces.push_back(q);
    }
    // removed holds chunk ids for checking the engine; replaced holds weak pointers for checking
    // that the chunks are freed.
    std::vector<std::uint64_t> removed;
    std::vector<std::weak_ptr<field::FieldChunk>> replaced;
    // Handles events for up to 20 ms, so results arrive in between the edits.
    auto churn = [&] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); };
    // The edit is chosen by round % 6 and the surface by round % 3, so each edit runs twice: case
    // 2 in rounds 2 and 8, both times on surface 2, and case 3 in rounds 3 and 9.
    for (int round = 0; round < 12; ++round) {
        churn();
        auto& q = surfaces[std::size_t(round) % surfaces.size()];
        switch (round % 6) {
        case 0: // moved, same size
            // All four corners move 0.5 m in x, so the surface keeps its size.
            q->setP1(q->p1() + math::Vec3{0.5, 0, 0});
            q->setP2(q->p2() + math::Vec3{0.5, 0, 0});
            q->setP3(q->p3() + math::Vec3{0.5, 0, 0});
            q->setP4(q->p4() + math::Vec3{0.5, 0, 0});
            adapter->NodeChanged(3, q);
            break;
        case 1:
            // No NodeChanged follows the gain change, as in the first test.
            array->setGain(array->getGain() - 1.0);
            break;
        case 2: { // removed and added again
            // The old chunk is recorded while its pairing still exists.
            for (const auto& p : adapter->pairings())
                if (p->node == q) {
                    removed.push_back(p->chunk->id);
                    replaced.push_back(p->chunk);
                }
            // The adapter hears of the removal before the node leaves the tree. It hears of the
            // addition again after events have run, so the surface gets a new chunk.
            adapter->NodeChanged(4, q);
            for (std::size_t i = 0; i < root->children().size(); ++i)
                if (root->children()[i] == q) {
                    root->removeChild(int(i));
                    break;
                }
            churn();
            root->addChild(q);
            adapter->NodeChanged(2, q);
            break;
        }
        case 3:
            for (const auto& p : adapter->pairings())
                if (p->type == SplAdapter::Surface) {
                    removed.push_back(p->chunk->id);
                    replaced.push_back(p->chunk);
                }
            // Every surface's grid changes with the resolution, so every surface chunk is recorded
            // as replaced.
            adapter->onBoundPropertyChanged(ValueChanged, QStringLiteral("Spl_Res"), s.getSplResolution() == 2.0 ? 1.0 : 2.0);
            break;
        case 4:
            adapter->Recalculate();
            break;
        case 5:
            q->setListenerHeight(q->listenerHeight() + 0.1);
            adapter->NodeChanged(3, q);
            break;
        }
    }

    // Quiet: every surface map shows a result of its current grid.
    auto engine = CurrentAcousticsEngine();
    ASSERT_TRUE(engine);
    // Collects the pairings that are surface maps, leaving out the median-plane maps.
    auto surfaceMaps = [&] {
        std::vector<SplAdapter::PairingPtr> maps;
        for (const auto& p : adapter->pairings())
            if (p->type == SplAdapter::Surface)
                maps.push_back(p);
        return maps;
    };
    // Wait until there is exactly one map per floor and each is visible with painted values.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto maps = surfaceMaps();
            return maps.size() == surfaces.size() && std::all_of(maps.begin(), maps.end(), [](const auto& p) {
                       return p->entity->isVisible() && !p->entity->packedValues().empty();
                   });
        },
        kGenerousMs));

    // The views hold exactly the maps that exist.
    for (const auto& p : adapter->pairings()) {
        // Surface maps belong in the plan view and all other maps in the side view.
        view::VenueView3D& v = p->type == SplAdapter::Surface ? plan : side;
        EXPECT_TRUE(v.containsEntity(p->entity)) << p->entity->name();
    }
    EXPECT_EQ(plan.entities().size(), 2u + surfaces.size()); // with the selection box and the grid
    EXPECT_EQ(side.entities().size(), 2u + 2u);

    // Each map equals a calculation of its points from scratch.
    std::uint64_t scratchId = 1u << 30;
    // Scratch ids start at 2^30 + 1 because of the pre-increment.
    std::vector<std::pair<SplAdapter::PairingPtr, std::uint64_t>> scratch;
    for (const auto& p : surfaceMaps()) {
        // A copy of each map's points is calculated on its own as a fresh reference.
        auto copy = std::make_shared<acoustics::FieldPoints>(p->chunk->points);
        engine->setFieldPoints(++scratchId, copy);
        scratch.emplace_back(p, scratchId);
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(scratch.begin(), scratch.end(), [&](const auto& entry) {
                // A scratch result counts as done once it has a data set.
                auto result = engine->getResult(entry.second);
                return result && result->getDataSet();
            });
        },
        kGenerousMs));
    std::vector<std::map<std::uint64_t, double>> expected;
    for (const auto& [p, id] : scratch) {
        auto fresh = engine->getResult(id);
        ASSERT_TRUE(fresh && fresh->getDataSet());
        std::vector<acoustics::ValueEntry> values;
        // Values come for the settings' mode and centre frequency, in the order of getPoints(),
        // and are paired with point ids by index.
        fresh->getDataSet()->getValues(values, s.getSplOctaveMode(), s.getSplFreqCtr());
        std::map<std::uint64_t, double> levels;
        std::size_t i = 0;
        for (const auto& point : fresh->getPoints())
            levels[point.id] = values.at(i++).value;
        expected.push_back(levels);
        engine->removeFieldPoints(id);
    }
    // The maps' own last results arrive in their turn.
    const bool same = QTest::qWaitFor(
        [&] {
            for (std::size_t k = 0; k < scratch.size(); ++k) {
                const auto shown = levelsOf(scratch[k].first->chunk);
                if (shown.size() != expected[k].size())
                    return false;
                for (const auto& [id, level] : shown)
                    if (std::abs(expected[k].at(id) - level) > 1e-9)
                        return false;
            }
            return true;
        },
        kGenerousMs);
    EXPECT_TRUE(same);
    // No removed map is left in the engine, nor anywhere else: the broker
    // holds the current maps' chunks at most, and every replaced chunk, with
    // its points and results, has been freed.
    for (std::uint64_t id : removed)
        EXPECT_FALSE(engine->getResult(id)) << id;
    // Case 2 ran twice on one surface (2 chunks) and case 3 ran twice over three surfaces (6
    // chunks), so 8 = 2 × (3 + 1).
    ASSERT_EQ(replaced.size(), 2 * (surfaces.size() + 1));
    // A weak pointer expires only after every owner of the chunk has let it go.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(replaced.begin(), replaced.end(), [](const auto& chunk) { return chunk.expired(); });
        },
        kGenerousMs));
    // At most one chunk per pairing stays in the broker.
    EXPECT_LE(adapter->broker().chunkCount(), adapter->pairings().size());

    // Shut-down in the application's order while a calculation ends.
    engine->recalculate(false);
    handler->Stop();
    adapter.reset();
    engine->resume();
    while (!root->children().empty())
        root->removeChild(0);
}

} // namespace
