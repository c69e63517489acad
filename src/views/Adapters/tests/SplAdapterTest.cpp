// The SPL map adapter against a scripted engine side: the test takes what
// the adapter posts through the broker's engine-side messenger and answers
// with results of known levels, as the engine-side handler would.
#include "acoustics/beams/LoudspeakerCluster.h"
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "acoustics/engine/DataSet.h"
#include "acoustics/engine/FieldPointsData.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/data/Scene/QuadNode.h"
#include "src/data/SplTypes.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Adapters/tests/ScriptedEngineSide.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Render/FieldEntity.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"
#include "testing/FreshProject.h"
#include "testing/LogCapture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>

using namespace quanvel;
using field::FieldMessage;
using test::EngineSide;
using test::resultFor;

namespace {

// A panel that notes what the adapter asks of it.
class RecordingPanel : public SplPropertiesControl
{
public:
    void setSplRange(double lower, double upper) override
    {
        ranges.emplace_back(lower, upper);
        SplPropertiesControl::setSplRange(lower, upper);
    }
    void setSliderValues(double lower, double upper) override { sliders.emplace_back(lower, upper); }
    std::vector<std::pair<double, double>> ranges, sliders;
};

class CountingAdapter : public SplAdapter
{
public:
    using SplAdapter::SplAdapter;
    void RepaintSplMaps() override
    {
        ++repaints;
        SplAdapter::RepaintSplMaps();
    }
    int repaints = 0;
};

struct EntityEvent
{
    bool sideView, add;
    view::EntityPtr entity;
};

std::shared_ptr<QuadNode> makeSurface(const std::string& name, double x0, double y0, double w, double d,
                                      double height = 1.0)
{
    return QuadNode::create(name, {x0, y0, 0}, {x0 + w, y0, 0}, {x0 + w, y0 + d, 0}, {x0, y0 + d, 0}, Qt::gray, height,
                            0.0);
}

std::shared_ptr<LoudspeakerClusterNode> makeSpeaker(const std::string& name)
{
    auto node = BeamSpeakerClusterNode::create(acoustics::createLoudspeakerCluster());
    node->setName(name);
    return node;
}

// A median plane stand-in: 4 m wide and 3 m tall in x-z, shifted along x by
// the array's x position; the plane through all arrays is 10 m wide.
SplAdapter::QuadPoints planeOf(const std::shared_ptr<LoudspeakerClusterNode>& node, const math::BBox&)
{
    if (!node)
        return {{-5, 0, 0}, {5, 0, 0}, {5, 0, 3}, {-5, 0, 3}};
    const double x = node->localTransform()[3];
    return {{x - 2, 0, 0}, {x + 2, 0, 0}, {x + 2, 0, 3}, {x - 2, 0, 3}};
}

class SplAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshProject();
        adapter = std::make_unique<CountingAdapter>(&panel);
        engine = std::make_unique<EngineSide>(adapter->engineMessenger());
        QObject::connect(adapter.get(), &SplAdapter::EntityUpdate,
                         [this](bool side, bool add, view::EntityPtr e) { events.push_back({side, add, e}); });
        adapter->setQuadPointsFunction(planeOf);
    }
    void TearDown() override
    {
        adapter.reset();
        test::freshProject();
    }

    // Polls as the timer does until the condition holds; false after 10 s.
    bool pollUntil(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(
            [&] {
                adapter->PollEngineMessages();
                engine->take();
                return condition();
            },
            10000);
    }

    SplAdapter::PairingPtr pairingOf(const std::shared_ptr<Node>& node) const
    {
        for (const auto& p : adapter->pairings())
            if (p->node == node)
                return p;
        return {};
    }

    // Adds a surface and an array (so that maps may show) and waits for the
    // surface's first tessellation to reach the engine side.
    SplAdapter::PairingPtr surfaceWithArray(const std::shared_ptr<QuadNode>& surface)
    {
        speaker = makeSpeaker("Array 1");
        adapter->NodeChanged(2, speaker);
        adapter->NodeChanged(2, surface);
        auto p = pairingOf(surface);
        if (p && !pollUntil([&] { return engine->received(FieldMessage::ChunksAdded, p->chunk); }))
            return {};
        return p;
    }

    // A floor and a balcony with an array, their maps shown with the engine's
    // levels (90 dB plus x, 100 dB plus y) on a range kept as it is.
    std::pair<SplAdapter::PairingPtr, SplAdapter::PairingPtr> twoShownMaps()
    {
        auto p = surfaceWithArray(makeSurface("Floor", 0, 0, 4, 2));
        auto balcony = makeSurface("Balcony", 0, 5, 3, 2);
        adapter->NodeChanged(2, balcony);
        auto q = pairingOf(balcony);
        if (!p || !q || !pollUntil([&] { return engine->received(FieldMessage::ChunksAdded, q->chunk); }))
            return {};
        ProjectDefinition::instance().settings().setSplAutoAdjustRange(false);
        engine->answer(p->chunk, [](const acoustics::FieldPoint& x) { return 90 + x.x; });
        engine->answer(q->chunk, [](const acoustics::FieldPoint& x) { return 100 + x.y; });
        if (!pollUntil([&] { return p->entity->isVisible() && q->entity->isVisible(); }))
            return {};
        return {p, q};
    }

    RecordingPanel panel;
    std::unique_ptr<CountingAdapter> adapter;
    std::unique_ptr<EngineSide> engine;
    std::vector<EntityEvent> events;
    std::shared_ptr<LoudspeakerClusterNode> speaker;
};

TEST_F(SplAdapterTest, TheFirstArrayBringsTwoMedianPlanesAndShowsTheOneOfAllArrays)
{
    auto array = makeSpeaker("Array 1");
    adapter->NodeChanged(2, array);
    ASSERT_EQ(adapter->pairings().size(), 2u);
    ASSERT_EQ(events.size(), 2u);
    for (const EntityEvent& e : events) {
        EXPECT_TRUE(e.sideView);
        EXPECT_TRUE(e.add);
    }
    engine->take();
    EXPECT_EQ(engine->kinds, std::vector<int>{FieldMessage::SpeakerAdded});
    ASSERT_TRUE(pollUntil([&] { return engine->chunkCount(FieldMessage::ChunksAdded) == 2; }));

    auto all = adapter->pairings()[0];
    auto own = adapter->pairings()[1];
    EXPECT_EQ(all->node, nullptr);
    EXPECT_EQ(all->chunk, adapter->medianPlaneChunk());
    EXPECT_EQ(own->node, array);
    EXPECT_TRUE(all->entity->isVisible());
    EXPECT_FALSE(own->entity->isVisible());
    EXPECT_EQ(all->entity->name(), "FieldEntity for null");
    EXPECT_EQ(own->entity->name(), "FieldEntity for Array 1");
    // The array's own plane is computed with that array alone.
    EXPECT_EQ(own->chunk->clusterId, std::int64_t(array->getCluster()->getId()));
    EXPECT_EQ(all->chunk->clusterId, -1);
    EXPECT_EQ(own->chunk->gridColumns * own->chunk->gridRows, 5 * 4);

    adapter->SetCurrentSpeaker(array);
    EXPECT_FALSE(all->entity->isVisible());
    EXPECT_TRUE(own->entity->isVisible());

    // Removing the last array removes the plane of all arrays too.
    adapter->NodeChanged(4, array);
    EXPECT_TRUE(adapter->pairings().empty());
    EXPECT_EQ(adapter->medianPlaneChunk(), nullptr);
    engine->take();
    EXPECT_TRUE(engine->received(FieldMessage::ChunksRemoved, all->chunk));
    EXPECT_TRUE(engine->received(FieldMessage::ChunksRemoved, own->chunk));
    EXPECT_EQ(engine->count(FieldMessage::SpeakerRemoved), 1);
}

TEST_F(SplAdapterTest, ASurfaceMapShowsTheEngineLevelsOnceComputedForItsCurrentPlace)
{
    auto surface = makeSurface("Floor", 0, 0, 4, 2);
    auto p = surfaceWithArray(surface);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->entity->isVisible());
    EXPECT_FALSE(events.empty());
    EXPECT_FALSE(std::find_if(events.begin(), events.end(), [&](const EntityEvent& e) {
                     return e.entity == p->entity && !e.sideView && e.add;
                 }) == events.end());

    engine->answer(p->chunk, [](const acoustics::FieldPoint& q) { return 90 + q.x; });
    ASSERT_TRUE(pollUntil([&] { return p->entity->isVisible(); }));
    ASSERT_EQ(p->entity->packedValues().size(), 15u); // 5 x 3 points at 1 m
    EXPECT_EQ(p->entity->gridWidth() * p->entity->gridHeight(), 15);
    for (const math::Vec3& point : p->entity->points())
        EXPECT_DOUBLE_EQ(point.z, 1.0); // listener height

    // A move of the same size: the map hides at once, and a result of the old
    // grid that arrives afterwards does not bring it back at the old place.
    const auto oldResult = resultFor(p->chunk->points, [](const acoustics::FieldPoint&) { return 100.0; });
    surface->setP1({10, 0, 0});
    surface->setP2({14, 0, 0});
    surface->setP3({14, 2, 0});
    surface->setP4({10, 2, 0});
    adapter->NodeChanged(3, surface);
    EXPECT_FALSE(p->entity->isVisible());
    ASSERT_TRUE(pollUntil([&] { return engine->received(FieldMessage::ChunksUpdated, p->chunk); }));
    engine->answerWith(p->chunk, oldResult);
    adapter->PollEngineMessages(); // the chunk is free: its message is taken at once
    {
        std::lock_guard<std::recursive_timed_mutex> lock(p->chunk->lock);
        ASSERT_EQ(p->chunk->currentResult, oldResult);
    }
    EXPECT_FALSE(p->entity->isVisible());
    EXPECT_LT(p->entity->points().front().x, 5.0); // still the old picture, hidden

    engine->answer(p->chunk, [](const acoustics::FieldPoint& q) { return 80 + q.x - 10; });
    ASSERT_TRUE(pollUntil([&] { return p->entity->isVisible(); }));
    for (const math::Vec3& point : p->entity->points())
        EXPECT_GE(point.x, 10.0);

    // Hidden with its surface.
    surface->setVisible(false);
    adapter->HandleEntityVisibility(surface);
    EXPECT_FALSE(p->entity->isVisible());
}

TEST_F(SplAdapterTest, ARemovedMapNeverReturnsToTheEngineOrTheViews)
{
    auto surface = makeSurface("Floor", 0, 0, 4, 2);
    auto p = surfaceWithArray(surface);
    ASSERT_TRUE(p);
    const auto chunk = p->chunk;
    const auto entity = p->entity;

    // Modified, then removed before the new tessellation is collected.
    adapter->NodeChanged(3, surface);
    adapter->NodeChanged(4, surface);
    EXPECT_EQ(pairingOf(surface), nullptr);
    EXPECT_TRUE(adapter->isRetired(chunk->id));
    int removals = 0;
    for (const EntityEvent& e : events)
        removals += (e.entity == entity && !e.add) ? 1 : 0;
    EXPECT_EQ(removals, 2);
    ASSERT_TRUE(pollUntil([&] { return engine->received(FieldMessage::ChunksRemoved, chunk); }));
    // The pending tessellation completes without posting the chunk again.
    const auto addedOrUpdated = [&] {
        return std::count_if(engine->chunks.begin(), engine->chunks.end(), [&](const auto& kc) {
            return kc.second == chunk && (kc.first == FieldMessage::ChunksAdded || kc.first == FieldMessage::ChunksUpdated);
        });
    };
    // A recalculation request completes after every tessellation queued before it.
    adapter->Recalculate();
    ASSERT_TRUE(pollUntil([&] { return engine->count(FieldMessage::Recalculate) == 1; }));
    EXPECT_EQ(addedOrUpdated(), 1); // the first tessellation only

    // A result still on its way for the removed map is not painted.
    test::LogCapture log;
    engine->answer(chunk, [](const acoustics::FieldPoint&) { return 99.0; });
    adapter->PollEngineMessages();
    EXPECT_FALSE(entity->isVisible());
    EXPECT_TRUE(entity->packedValues().empty());
    const auto texts = log.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Unknown chunk returned from engine"), 1);
}

struct RangeCase
{
    double highest;
    double lower, upper; // expected; those of the case before when unchanged
};

TEST_F(SplAdapterTest, TheAutomaticRangeFollowsTheHighestVisibleLevel)
{
    auto surface = makeSurface("Floor", 0, 0, 4, 2);
    auto p = surfaceWithArray(surface);
    ASSERT_TRUE(p);
    ProjectSettings& s = ProjectDefinition::instance().settings();
    s.setSplAutoAdjustRange(true);
    const RangeCase cases[] = {{95.4, 65, 95}, {140, 102, 132}, {50, 36, 50}, {25, 36, 50}, {132.5, 102, 132}};
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.highest);
        engine->answer(p->chunk, [&](const acoustics::FieldPoint& q) { return c.highest - q.x; });
        const auto before = p->entityStamp;
        ASSERT_TRUE(pollUntil([&] { return p->entityStamp > before && p->entity->isVisible(); }));
        panel.ranges.clear();
        engine->messenger->Post(FieldMessage::CalculationFinished);
        adapter->PollEngineMessages();
        EXPECT_EQ(s.getSplLowValue(), c.lower);
        EXPECT_EQ(s.getSplHighValue(), c.upper);
        EXPECT_EQ(adapter->colorScale().minLevel(), c.lower);
        EXPECT_EQ(adapter->colorScale().maxLevel(), c.upper);
        if (c.highest > 30) {
            ASSERT_FALSE(panel.ranges.empty());
            EXPECT_EQ(panel.ranges.back(), std::make_pair(c.lower, c.upper));
            EXPECT_EQ(panel.lowerDb(), c.lower);
        } else {
            EXPECT_TRUE(panel.ranges.empty());
        }
    }
}

TEST_F(SplAdapterTest, DisplaySettingsFromThePanelReachTheProject)
{
    ProjectSettings& s = ProjectDefinition::instance().settings();
    panel.setEventListener(adapter.get());
    s.setSplAutoAdjustRange(false);

    // The mode as the panel sends it: the mode itself, not 0.
    const int repaints = adapter->repaints;
    ASSERT_TRUE(panel.property(QStringLiteral("Spl_Mode"))->setBoundValue(QStringLiteral("1/3 Octave"), true));
    EXPECT_EQ(s.getSplOctaveMode(), 3);
    // No band was chosen before: the panel reports the lowest band of the new
    // mode first, then the mode; each repaints.
    EXPECT_EQ(s.getSplFreqCtr(), SplFrequencyForLabel(3, SplFrequencyLabels(3).front()));
    EXPECT_EQ(adapter->repaints, repaints + 2);
    adapter->onBoundPropertyChanged(ValueChanged, QStringLiteral("Spl_Mode"), QVariant::fromValue(SplTypes::Octave));
    EXPECT_EQ(s.getSplOctaveMode(), 1);

    // A band the mode lacks comes as 0 Hz: not stored.
    const double kept = s.getSplFreqCtr();
    adapter->onBoundPropertyChanged(ValueChanged, QStringLiteral("Spl_Freq"), 0.0);
    EXPECT_EQ(s.getSplFreqCtr(), kept);
    adapter->onBoundPropertyChanged(ValueChanged, QStringLiteral("Spl_Freq"), 2000.0);
    EXPECT_EQ(s.getSplFreqCtr(), 2000.0);

    struct Case
    {
        const char* name;
        double value, lower, upper;
        bool repaint;
    };
    s.setSplLowValue(80);
    s.setSplHighValue(110);
    const Case cases[] = {
        {"Spl_Min_dB", 70, 70, 110, true},
        {"Spl_Max_dB", 100, 70, 100, true},
        {"Spl_Max_dB", 100, 70, 100, false}, // the same range again: nothing
        {"Spl_Min_dB", 120, 100, 100, true}, // above the upper: both bounds the upper level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.value);
        const int before = adapter->repaints;
        adapter->onBoundPropertyChanged(ValueChanged, QString::fromLatin1(c.name), c.value);
        EXPECT_EQ(s.getSplLowValue(), c.lower);
        EXPECT_EQ(s.getSplHighValue(), c.upper);
        EXPECT_EQ(adapter->repaints, before + (c.repaint ? 1 : 0));
    }
    // Focus events change nothing.
    adapter->onBoundPropertyChanged(FocusLost, QStringLiteral("Spl_Min_dB"), 50.0);
    EXPECT_EQ(s.getSplLowValue(), 100);

    adapter->onBoundPropertyChanged(ValueChanged, QStringLiteral("Spl_Relative_Or_Absolute"), true);
    adapter->onBoundPropertyChanged(ValueChanged, QStringLiteral("Spl_Auto_Adjust"), true);
    EXPECT_TRUE(s.getSplAutoAdjustRange());
}

TEST_F(SplAdapterTest, ANewResolutionTessellatesEveryMapAgainAndOldResultsAreIgnored)
{
    auto surface = makeSurface("Floor", 0, 0, 4, 2);
    auto p = surfaceWithArray(surface);
    ASSERT_TRUE(p);
    // The maps are rebuilt from the venue.
    const auto& root = ProjectDefinition::instance().venue().root();
    root->addChild(surface);
    root->addChild(speaker);
    engine->answer(p->chunk, [](const acoustics::FieldPoint&) { return 90.0; });
    ASSERT_TRUE(pollUntil([&] { return p->entity->isVisible(); }));
    const auto oldChunk = p->chunk;
    const auto oldResult = resultFor(oldChunk->points, [](const acoustics::FieldPoint&) { return 100.0; });

    adapter->onBoundPropertyChanged(ValueChanged, QStringLiteral("Spl_Res"), 0.5);
    EXPECT_EQ(ProjectDefinition::instance().settings().getSplResolution(), 0.5);
    auto q = pairingOf(surface);
    ASSERT_TRUE(q);
    EXPECT_NE(q->chunk, oldChunk);
    EXPECT_TRUE(adapter->isRetired(oldChunk->id));
    ASSERT_TRUE(pollUntil([&] { return engine->received(FieldMessage::ChunksAdded, q->chunk); }));
    EXPECT_TRUE(engine->received(FieldMessage::ChunksRemoved, oldChunk));
    EXPECT_EQ(q->chunk->gridColumns * q->chunk->gridRows, 9 * 5);
    engine->answerWith(oldChunk, oldResult); // retired: ignored
    engine->answer(q->chunk, [](const acoustics::FieldPoint&) { return 90.0; });
    ASSERT_TRUE(pollUntil([&] { return q->entity->isVisible(); }));
    EXPECT_EQ(q->entity->packedValues().size(), 45u);
    // The same resolution again rebuilds nothing.
    adapter->onBoundPropertyChanged(ValueChanged, QStringLiteral("Spl_Res"), 0.5);
    EXPECT_EQ(pairingOf(surface), q);
}

TEST_F(SplAdapterTest, WithoutAPanelSettingsAreNotPushedAndTheRangeStillFits)
{
    test::LogCapture log;
    adapter.reset();
    adapter = std::make_unique<CountingAdapter>(nullptr);
    engine = std::make_unique<EngineSide>(adapter->engineMessenger());
    adapter->setQuadPointsFunction(planeOf);
    const auto texts = log.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Missing splPropertiesControl_"), 1);

    auto surface = makeSurface("Floor", 0, 0, 4, 2);
    auto p = surfaceWithArray(surface);
    ASSERT_TRUE(p);
    engine->answer(p->chunk, [](const acoustics::FieldPoint&) { return 95.4; });
    ASSERT_TRUE(pollUntil([&] { return p->entity->isVisible(); }));
    adapter->AutoAdjustRange();
    EXPECT_EQ(ProjectDefinition::instance().settings().getSplLowValue(), 65);
    EXPECT_EQ(ProjectDefinition::instance().settings().getSplHighValue(), 95);
}

} // namespace

// Every plane spans the box of the whole venue, arrays included. With
// automatic calculation an edit of a surface or of an array, a new array and
// a removed one fit every array's plane and the plane of all arrays, from one
// box taken once; without it only the plane of all arrays follows an array
// (the others wait for Recalculate), and a removal fits nothing.
TEST_F(SplAdapterTest, EveryPlaneFollowsAnArrayEditFromOneBoxOfTheVenue)
{
    int boxes = 0;
    std::vector<const LoudspeakerClusterNode*> planes;
    adapter->setPlaneBoxFunction([&] {
        ++boxes;
        return math::BBox({0, 0, 0}, {10, 10, 3});
    });
    adapter->setQuadPointsFunction([&](const std::shared_ptr<LoudspeakerClusterNode>& node, const math::BBox& box) {
        planes.push_back(node.get());
        return planeOf(node, box);
    });
    const auto surface = makeSurface("Floor", 0, 0, 10, 10);
    adapter->NodeChanged(2, surface);
    std::vector<std::shared_ptr<LoudspeakerClusterNode>> arrays;
    for (const char* name : {"Array 1", "Array 2", "Array 3"}) {
        arrays.push_back(makeSpeaker(name));
        adapter->NodeChanged(2, arrays.back());
    }
    const auto added = makeSpeaker("Array 4");
    // The planes each edit leaves to fit: nullptr stands for the plane of all arrays.
    const auto every = [&] {
        std::vector<const LoudspeakerClusterNode*> all{nullptr};
        for (const auto& a : arrays)
            all.push_back(a.get());
        return all;
    };
    const struct
    {
        const char* what;
        bool automatic;
        std::function<void()> edit;
        std::function<std::vector<const LoudspeakerClusterNode*>()> fitted;
    } edits[] = {
        {"a surface changed", true, [&] { adapter->NodeChanged(3, surface); }, every},
        {"an array moved", true, [&] { adapter->NodeChanged(3, arrays[0]); }, every},
        {"an array added", true,
         [&] {
             arrays.push_back(added);
             adapter->NodeChanged(2, added);
         },
         every},
        {"an array removed", true,
         [&] {
             arrays.erase(std::find(arrays.begin(), arrays.end(), added));
             adapter->NodeChanged(4, added);
         },
         every},
        {"an array moved, calculation off", false, [&] { adapter->NodeChanged(3, arrays[1]); },
         [] { return std::vector<const LoudspeakerClusterNode*>{nullptr}; }},
        {"an array removed, calculation off", false, [&] { adapter->NodeChanged(4, arrays[2]); },
         [] { return std::vector<const LoudspeakerClusterNode*>{}; }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        adapter->SetAutoCalculate(e.automatic);
        boxes = 0;
        planes.clear();
        e.edit();
        auto wanted = e.fitted();
        std::sort(wanted.begin(), wanted.end());
        std::sort(planes.begin(), planes.end());
        EXPECT_EQ(planes, wanted);
        EXPECT_EQ(boxes, wanted.empty() ? 0 : 1);
    }
    adapter->SetAutoCalculate(false);
}

// A poll takes a bounded share of the finished tessellations and of the
// engine side's messages; what it leaves must be taken on the next turns of
// the event loop, not wait for the poll timer. Only posted events are
// delivered here, never the timer's.
TEST_F(SplAdapterTest, APollThatLeavesWorkTakesTheRestWithoutWaitingForTheTimer)
{
    const auto deliverPostedEvents = [&] {
        for (int turn = 0; turn < 50; ++turn) {
            QCoreApplication::sendPostedEvents(adapter.get(), QEvent::MetaCall);
            engine->take();
        }
    };
    auto first = makeSurface("Floor", 0, 0, 4, 2);
    auto p = surfaceWithArray(first);
    ASSERT_TRUE(p);
    std::vector<std::shared_ptr<QuadNode>> surfaces;
    const struct
    {
        const char* what;
        std::function<void()> start;
        std::function<bool()> done;
    } cases[] = {
        {"more finished tessellations than one poll takes",
         [&] {
             for (int i = 0; i < 3 * SplAdapter::kCompletionsPerPoll / 2; ++i) {
                 surfaces.push_back(makeSurface("Row " + std::to_string(i), 0, 10.0 + i, 2, 1));
                 adapter->NodeChanged(2, surfaces.back());
             }
             // Every tessellation done before the first poll, as when the
             // event loop was busy meanwhile.
             for (const auto& s : surfaces)
                 while (pairingOf(s)->chunk->points.size() == 0)
                     std::this_thread::yield();
         },
         [&] {
             return std::all_of(surfaces.begin(), surfaces.end(), [&](const auto& s) {
                 return engine->received(FieldMessage::ChunksAdded, pairingOf(s)->chunk);
             });
         }},
        {"more engine messages than one poll takes",
         [&] {
             for (int i = 0; i < SplAdapter::kMessagesPerPoll; ++i)
                 engine->messenger->Post(FieldMessage::CalculationFinished);
             engine->answer(p->chunk, [](const acoustics::FieldPoint&) { return 95.0; });
         },
         [&] { return p->entity->isVisible(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.start();
        deliverPostedEvents();
        EXPECT_TRUE(c.done());
    }
}

// The maps share one colour-map image per range: after every change of the
// range each map shows the colours of the range as it now stands.
TEST_F(SplAdapterTest, EveryMapTakesTheColoursOfTheRangeAsItNowStands)
{
    const auto maps = twoShownMaps();
    const SplAdapter::PairingPtr p = maps.first, q = maps.second;
    ASSERT_TRUE(p && q);
    ProjectSettings& s = ProjectDefinition::instance().settings();

    const struct
    {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"as loaded", [] {}},
        {"lower level typed", [&] { adapter->onBoundPropertyChanged(ValueChanged, QStringLiteral("Spl_Min_dB"), 70.0); }},
        {"upper level typed", [&] { adapter->onBoundPropertyChanged(ValueChanged, QStringLiteral("Spl_Max_dB"), 95.0); }},
        {"fitted to the levels",
         [&] { adapter->onBoundPropertyChanged(ValueChanged, QStringLiteral("Spl_Adjust_Spl_Range"), true); }},
        {"back to the first range",
         [&] {
             adapter->onBoundPropertyChanged(ValueChanged, QStringLiteral("Spl_Min_dB"), 80.0);
             adapter->onBoundPropertyChanged(ValueChanged, QStringLiteral("Spl_Max_dB"), 110.0);
         }},
    };
    double lastLower = 0, lastUpper = 0;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        // The maps are recoloured over the next turns of the event loop.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !adapter->recolouring(); }));
        const double lower = s.getSplLowValue(), upper = s.getSplHighValue();
        EXPECT_FALSE(lower == lastLower && upper == lastUpper) << "the case changes no range";
        lastLower = lower;
        lastUpper = upper;
        SplColorScale reference;
        reference.setRange(lower, upper);
        const QImage wanted = view::FieldEntity::ColorMapImage(lower - 6.0, upper + 6.0, ColorFunctionOf(reference));
        for (const auto& pairing : {p, q})
            EXPECT_TRUE(pairing->entity->colorMapImage() == wanted) << pairing->node->name();
    }
}

// A recolouring that leaves every texel and colour as it was draws nothing
// again: no map is marked for the views, which would cost a whole frame.
TEST_F(SplAdapterTest, ARecolouringThatChangesNothingLeavesTheMapsAsDrawn)
{
    const auto maps = twoShownMaps();
    const SplAdapter::PairingPtr p = maps.first, q = maps.second;
    ASSERT_TRUE(p && q);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !adapter->recolouring(); }));
    // As a view that has drawn them marks them.
    constexpr std::uint64_t kView = 42;
    for (const auto& m : {p, q})
        m->entity->MarkDrawnBy(kView);

    adapter->RepaintSplMaps();
    EXPECT_TRUE(adapter->recolouring());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !adapter->recolouring(); }));
    for (const auto& m : {p, q})
        EXPECT_TRUE(m->entity->IsDrawnBy(kView)) << m->node->name();

    // A recolouring that changes the colours marks them.
    adapter->onBoundPropertyChanged(ValueChanged, QStringLiteral("Spl_Max_dB"), 120.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !adapter->recolouring(); }));
    for (const auto& m : {p, q})
        EXPECT_FALSE(m->entity->IsDrawnBy(kView)) << m->node->name();
}

// Levels that depend on the band: the point's own plus a hundredth of the
// frequency; the range is that of the last extraction.
class BandLevels : public acoustics::DataSet
{
public:
    explicit BandLevels(std::vector<acoustics::ValueEntry> base) : base_(std::move(base)) {}
    void getValues(std::vector<acoustics::ValueEntry>& out, int, double frequency) override
    {
        out = base_;
        for (auto& entry : out)
            entry.value += frequency / 100.0;
        auto [lo, hi] = std::minmax_element(out.begin(), out.end(),
                                            [](const auto& a, const auto& b) { return a.value < b.value; });
        low_ = lo->value;
        high_ = hi->value;
    }
    void getRange(double& minimum, double& maximum) const override
    {
        minimum = low_;
        maximum = high_;
    }

private:
    std::vector<acoustics::ValueEntry> base_;
    double low_ = 0, high_ = 0;
};

// A band change recolours no map in its own event: the maps follow one pass
// at a time (a pass here takes one map), the shown ones first, each in the
// band and range asked for; the range itself fits the new band at once.
TEST_F(SplAdapterTest, ABandChangeRecoloursTheMapsOverLaterPassesShownOnesFirst)
{
    ProjectSettings& s = ProjectDefinition::instance().settings();
    s.setSplFreqCtr(1000.0);
    s.setSplAutoAdjustRange(true);
    auto floor = makeSurface("Floor", 0, 0, 4, 2);
    auto p = surfaceWithArray(floor);
    ASSERT_TRUE(p);
    std::vector<SplAdapter::PairingPtr> maps{p};
    for (const auto& [name, y] : {std::make_pair("Balcony", 5.0), std::make_pair("Stage", 10.0)}) {
        auto surface = makeSurface(name, 0, y, 3, 2);
        adapter->NodeChanged(2, surface);
        maps.push_back(pairingOf(surface));
        ASSERT_TRUE(pollUntil([&] { return engine->received(FieldMessage::ChunksAdded, maps.back()->chunk); }));
    }
    for (std::size_t k = 0; k < maps.size(); ++k) {
        auto result = std::make_shared<acoustics::FieldPointsData>();
        result->copyPoints(maps[k]->chunk->points);
        std::vector<acoustics::ValueEntry> base;
        for (const acoustics::FieldPoint& q : result->getPoints())
            base.push_back({q.id, 70.0 + 5.0 * double(k) + q.x});
        result->setDataSet(std::make_shared<BandLevels>(std::move(base)));
        engine->answerWith(maps[k]->chunk, result);
    }
    ASSERT_TRUE(pollUntil([&] {
        return std::all_of(maps.begin(), maps.end(), [](const auto& m) { return m->entity->isVisible(); });
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !adapter->recolouring(); }));
    // The floor hidden: it comes last.
    floor->setVisible(false);
    adapter->HandleEntityVisibility(floor);
    ASSERT_FALSE(p->entity->isVisible());

    std::vector<std::vector<QColor>> before;
    for (const auto& m : maps)
        before.push_back(m->entity->packedValues());
    adapter->setPassBudget(std::chrono::milliseconds(0));
    adapter->onBoundPropertyChanged(ValueChanged, QStringLiteral("Spl_Freq"), 2000.0);
    EXPECT_TRUE(adapter->recolouring());
    for (std::size_t k = 0; k < maps.size(); ++k)
        EXPECT_EQ(maps[k]->entity->packedValues(), before[k]) << k;
    // The highest shown level in the new band: the stage's far edge, 80 + 3 + 20 dB.
    EXPECT_EQ(s.getSplHighValue(), 103.0);
    EXPECT_EQ(s.getSplLowValue(), 73.0);

    // Pass by pass (the median planes, which have no result, take passes of their own).
    std::vector<std::size_t> order;
    for (int pass = 0; pass < 20 && adapter->recolouring(); ++pass) {
        QCoreApplication::sendPostedEvents(adapter.get(), QEvent::MetaCall);
        std::vector<std::size_t> now;
        for (std::size_t k = 0; k < maps.size(); ++k)
            if (maps[k]->entity->packedValues() != before[k] &&
                std::find(order.begin(), order.end(), k) == order.end())
                now.push_back(k);
        EXPECT_LE(now.size(), 1u) << "pass " << pass;
        order.insert(order.end(), now.begin(), now.end());
    }
    EXPECT_FALSE(adapter->recolouring());
    EXPECT_EQ(order, (std::vector<std::size_t>{1, 2, 0}));

    // Each in the new band and the fitted range.
    for (const auto& m : maps) {
        std::vector<acoustics::ValueEntry> values;
        m->chunk->currentResult->getDataSet()->getValues(values, s.getSplOctaveMode(), 2000.0);
        const auto& packed = m->entity->packedValues();
        ASSERT_EQ(packed.size(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(packed[i], view::FieldEntity::PackedColor(view::FieldEntity::PackLevel(values[i].value, 67, 109)));
    }
}

// A rebuild of every map gives the old maps' free memory back, which locks
// the heaps while it runs: once every new map holds its result, not while
// they are built, sent and calculated; when they never all do before the
// next rebuild, then.
TEST_F(SplAdapterTest, ARebuildGivesMemoryBackWhenEveryMapHoldsItsResult)
{
    int givenBack = 0;
    adapter->setMemoryGiveBack([&] { ++givenBack; });
    const auto root = ProjectDefinition::instance().venue().root();
    ASSERT_TRUE(root);
    root->addChild(makeSurface("Floor", 0, 0, 4, 2));
    root->addChild(makeSurface("Balcony", 0, 5, 3, 2));
    root->addChild(makeSpeaker("Array 1"));
    const struct
    {
        const char* what;
        bool calculated;
        int atRebuild, afterwards; // given back in all
    } steps[] = {
        {"calculated", true, 0, 1},
        {"not calculated", false, 1, 1},
        {"rebuilt again, not calculated", false, 2, 2},
        {"calculated at last", true, 3, 4},
    };
    for (const auto& c : steps) {
        SCOPED_TRACE(c.what);
        adapter->UpdateSplMaps(false);
        EXPECT_EQ(givenBack, c.atRebuild);
        std::vector<field::FieldChunkPtr> maps;
        for (const auto& p : adapter->pairings())
            if (p->chunk)
                maps.push_back(p->chunk);
        ASSERT_EQ(maps.size(), 4u); // two surfaces, the array's plane, the plane of all arrays
        ASSERT_TRUE(pollUntil([&] {
            return std::all_of(maps.begin(), maps.end(),
                               [&](const auto& m) { return engine->received(FieldMessage::ChunksAdded, m); });
        }));
        if (!c.calculated)
            continue;
        // Every map but the last calculated, and a pass ends: not yet.
        for (std::size_t i = 0; i + 1 < maps.size(); ++i)
            engine->answer(maps[i], [](const acoustics::FieldPoint&) { return 90.0; });
        engine->messenger->Post(FieldMessage::CalculationFinished);
        ASSERT_TRUE(pollUntil([&] {
            return std::all_of(maps.begin(), maps.end() - 1, [](const field::FieldChunkPtr& m) {
                std::lock_guard<std::recursive_timed_mutex> lock(m->lock);
                return m->currentResult != nullptr;
            });
        }));
        EXPECT_EQ(givenBack, c.atRebuild);
        engine->answer(maps.back(), [](const acoustics::FieldPoint&) { return 90.0; });
        ASSERT_TRUE(pollUntil([&] { return givenBack == c.afterwards; }));
        // Later results give nothing more back.
        engine->answer(maps.front(), [](const acoustics::FieldPoint&) { return 91.0; });
        adapter->PollEngineMessages();
        EXPECT_EQ(givenBack, c.afterwards);
    }
}
