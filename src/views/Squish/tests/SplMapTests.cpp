// The SPL maps as the GUI-test interface reads them, with the real engine,
// the map pipeline and the standard loudspeaker package.
#include "acoustics/engine/FieldPointsData.h"
#include "src/data/Field/AudioEngineHandler.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Scene/CurrentAcousticsEngine.h"
#include "src/data/Scene/QuadNode.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Shell/VelkorApp.h"
#include "src/views/Squish/SplMapJson.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"
#include "testing/FreshProject.h"
#include "testing/Loudspeakers.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace quanvel;

namespace {

// Two minutes, the longest wait for the real engine's first result.
constexpr int kGenerousMs = 120000;

// Gives the cluster's median-plane map a fixed 12 by 4 m rectangle in the y = 0 plane, whatever
// node and bounds are passed.
SplAdapter::QuadPoints medianPlane(const std::shared_ptr<LoudspeakerClusterNode>&, const math::BBox&)
{
    return {{-1, 0, 0}, {11, 0, 0}, {11, 0, 4}, {-1, 0, 4}};
}

// Takes the chunk's own lock, because the engine side replaces currentResult while the test reads
// it.
bool hasPoints(const field::FieldChunkPtr& chunk)
{
    std::lock_guard<std::recursive_timed_mutex> lock(chunk->lock);
    return chunk->currentResult && chunk->currentResult->getDataSet();
}

// What the test tool receives: the text, read back.
QJsonArray pairingsOf(const SplAdapter& adapter)
{
    // Encoded to compact text and parsed back, so the checks see exactly what the tool receives.
    const QByteArray text = QJsonDocument(splMapToJson(adapter)).toJson(QJsonDocument::Compact);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return document.object().value("pairings").toArray();
}

// One array hanging over one floor, maps made by the pipeline with the real
// engine; shut down in the application's order.
class SplMaps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipped cases leave the adapter null, which TearDown checks for.
        if (!test::standardPackageLoaded())
            GTEST_SKIP() << "the standard loudspeaker package was not built (tools off)";
        ASSERT_NE(VelkorApp::instance(), nullptr);
        handler = VelkorApp::instance()->engineHandler();
        ASSERT_TRUE(handler);
        test::freshProject();
        ProjectSettings& s = ProjectDefinition::instance().settings();
        // 1 m resolution and 1000 Hz: the point count and the "freq" checks below depend on both.
        s.setSplResolution(1.0);
        s.setSplFreqCtr(1000.0);

        // Made after the package was read: the panel's settings start the log
        // writer, whose clock calls would otherwise overlap the reading of the
        // package's zip times in the C library's time-zone state, which the
        // thread sanitizer cannot see locked.
        panel = std::make_unique<SplPropertiesControl>();
        adapter = std::make_unique<SplAdapter>(panel.get());
        // Every cluster's median-plane map takes the fixed rectangle above.
        adapter->setQuadPointsFunction(medianPlane);
        // The handler talks to the adapter through the adapter's messenger, so the adapter must
        // exist first.
        handler->Start(adapter->engineMessenger());

        const auto& root = ProjectDefinition::instance().venue().root();
        array = test::makeArray(1);
        array->setName("Main");
        // The array hangs 3 m above the floor.
        array->setTransform(math::MakeTranslation(0, 0, 3));
        root->addChild(array);
        // A 10 by 5 m floor at z 0, with the listener height 1.2 the points are checked against.
        floor = QuadNode::create("Floor", {1, -2.5, 0}, {11, -2.5, 0}, {11, 2.5, 0}, {1, 2.5, 0}, Qt::gray, 1.2, 0);
        root->addChild(floor);
        // The adapter is told of both new nodes, and the maps listed below come from these calls.
        adapter->NodeChanged(2, array);
        adapter->NodeChanged(2, floor);
    }
    void TearDown() override
    {
        // Nothing was started when SetUp skipped.
        if (!adapter)
            return;
        // The handler stops while the adapter still exists. Only then is the adapter dropped, the
        // engine resumed and the project reset.
        handler->Stop();
        adapter.reset();
        CurrentAcousticsEngine()->resume();
        test::freshProject();
    }

    // Linear search over the adapter's maps; null when the node has none.
    SplAdapter::PairingPtr mapOf(const std::shared_ptr<Node>& node) const
    {
        for (const auto& p : adapter->pairings())
            if (p->node == node)
                return p;
        return nullptr;
    }

    std::shared_ptr<field::AudioEngineHandler> handler;
    std::unique_ptr<SplPropertiesControl> panel;
    std::unique_ptr<SplAdapter> adapter;
    std::shared_ptr<BeamSpeakerClusterNode> array;
    std::shared_ptr<QuadNode> floor;
};

TEST_F(SplMaps, ListEveryMapAndItsPointsOnceComputed)
{
    // Before any calculation: every map named, none with points.
    QJsonArray pairings = pairingsOf(*adapter);
    ASSERT_EQ(pairings.size(), int(adapter->pairings().size()));
    // At least the floor's and the array's maps; any other entry must be the median plane.
    ASSERT_GE(pairings.size(), 2);
    bool sawFloor = false, sawArray = false;
    for (const QJsonValue& value : pairings) {
        const QJsonObject p = value.toObject();
        SCOPED_TRACE(QJsonDocument(p).toJson().toStdString());
        EXPECT_FALSE(p.contains("points"));
        EXPECT_EQ(p.value("freq").toDouble(), 1000.0);
        const QString name = p.value("name").toString();
        if (name == "Floor") {
            sawFloor = true;
            EXPECT_EQ(p.value("type").toString(), "Surface");
            EXPECT_EQ(p.value("destination").toString(), "plan");
        } else if (name == "Main") {
            sawArray = true;
            EXPECT_EQ(p.value("type").toString(), "Speaker");
            EXPECT_EQ(p.value("destination").toString(), "side");
        } else {
            EXPECT_EQ(name, "MedialPlane");
            EXPECT_EQ(p.value("destination").toString(), "side");
        }
    }
    EXPECT_TRUE(sawFloor);
    EXPECT_TRUE(sawArray);

    // Starts the pipeline; until now no map has points.
    adapter->SetAutoCalculate(true);
    const auto floorMap = mapOf(floor);
    ASSERT_TRUE(floorMap);
    // Waiting on the floor's chunk alone: the other maps may still be computing when the points
    // are read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasPoints(floorMap->chunk); }, kGenerousMs));
    pairings = pairingsOf(*adapter);
    QJsonArray points;
    // Keeps the floor's points; there is exactly one floor map.
    for (const QJsonValue& value : pairings)
        if (value.toObject().value("name") == "Floor")
            points = value.toObject().value("points").toArray();
    // x runs 1 to 11 in 1 m steps, giving 11 points, and y runs -2.5 to 2.5, giving 6.
    ASSERT_EQ(points.size(), 66); // 11 x 6 points at 1 m
    for (const QJsonValue& value : points) {
        const QJsonObject point = value.toObject();
        EXPECT_GE(point.value("x").toDouble(), 1.0 - 1e-9);
        EXPECT_LE(point.value("x").toDouble(), 11.0 + 1e-9);
        // The points sit at the listener height, not on the floor's z of 0.
        EXPECT_NEAR(point.value("z").toDouble(), 1.2, 1e-9); // at ear height
        EXPECT_TRUE(std::isfinite(point.value("spl").toDouble()));
        EXPECT_GT(point.value("spl").toDouble(), 30.0);
    }
}

// The tessellation thread replaces results while the test tool reads them:
// every answer stays whole JSON, and the sanitizer builds see no fault.
TEST_F(SplMaps, StayValidWhileTheResolutionChanges)
{
    adapter->SetAutoCalculate(true);
    const auto floorMap = mapOf(floor);
    ASSERT_TRUE(floorMap);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasPoints(floorMap->chunk); }, kGenerousMs));

    QElapsedTimer clock;
    clock.start();
    int reads = 0, changes = 0, withPoints = 0;
    QElapsedTimer sinceChange;
    sinceChange.start();
    // Two seconds of reads interleaved with resolution changes.
    while (clock.elapsed() < 2000) {
        const QJsonArray pairings = pairingsOf(*adapter);
        EXPECT_EQ(pairings.size(), int(adapter->pairings().size()));
        for (const QJsonValue& value : pairings) {
            const QJsonObject p = value.toObject();
            EXPECT_TRUE(p.contains("type"));
            if (p.contains("points"))
                ++withPoints;
        }
        ++reads;
        if (sinceChange.elapsed() > 40) {
            // The resolution alternates 0.5, 1.0, 0.5, and so on, about every 40 ms, so results
            // keep being replaced.
            adapter->onBoundPropertyChanged(ValueChanged, QStringLiteral("Spl_Res"), (changes % 2) ? 1.0 : 0.5);
            ++changes;
            sinceChange.restart();
        }
        // Up to 5 ms of events per pass let queued results and messages reach the adapter between
        // reads.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // More than 10 changes in 2 s show the reads kept pace with the replacements.
    EXPECT_GT(changes, 10);
    EXPECT_GT(reads, changes);
    EXPECT_GT(withPoints, 0);
}

} // namespace
