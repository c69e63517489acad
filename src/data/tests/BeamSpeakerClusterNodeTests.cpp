/*
 * Tests how a beam-steered loudspeaker array node writes per-beam properties to a property map,
 * reads them back, and rebuilds its beams only once enough loudspeaker modules are attached as
 * children. Helpers build arrays with test::makeArray and capture their maps through
 * getProperties. Each test then inspects a map, feeds it to NodeFactory::create or
 * BeamSpeakerClusterNode::read, or drives the node through addChild, onLoaded and the beam
 * setters. LogCapture collects warnings, so the tests can check that refused or repaired input is
 * reported with the array's name. Call order matters: a node that was read keeps its beams pending
 * until its modules arrive or onLoaded forces them.
 */
#include "acoustics/beams/BeamConstraints.h"
#include "acoustics/beams/BeamSteer.h"
#include "src/data/HierarchicalFile.h"
#include "src/data/Scene/NodeFactory.h"
#include "src/data/tests/FakeEngine.h"
#include "testing/LogCapture.h"
#include "testing/Loudspeakers.h"
#include "testing/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quanvel;
using quanvel::test::contains;

namespace {

// Collects a node's properties into a fresh map. The tests compare these maps for equality, so a
// round trip through the reader must reproduce every key and value.
PropertyMap mapOf(const Node& node)
{
    PropertyMap map;
    node.getProperties(map);
    return map;
}

// Each call gives a separate module node of the test model, so adding the result several times
// counts as several modules.
std::shared_ptr<LoudspeakerNode> module()
{
    return LoudspeakerNode::create(test::kModel);
}

// The map of a two-beam, one-module array with a distinct gain per beam.
PropertyMap twoBeamMap()
{
    // One module, two beams, algorithm 1. The assertions in the next test confirm this: NumModules
    // "1", NumBeams "2", Algorithm1 "1".
    auto array = test::makeArray(1, 2, 1);
    array->setBeamGain(0, -2.0);
    array->setBeamGain(1, 3.0);
    // The cluster gain differs from both beam gains, so a test can tell which key a value came
    // from.
    array->setGain(-4.0);
    return mapOf(*array);
}

} // namespace

// BeamKey adds the index only for beams 0 and 1. Index 2 gives the bare name, and -1 keeps its
// minus sign. The next test relies on the bare name never being written for a two-beam array.
TEST(BeamSpeakerClusterNode, BeamKeys)
{
    EXPECT_EQ(BeamKey("Gain", 0), "Gain0");
    EXPECT_EQ(BeamKey("Gain", 1), "Gain1");
    EXPECT_EQ(BeamKey("Gain", 2), "Gain");
    EXPECT_EQ(BeamKey("Gain", -1), "Gain-1");
}

TEST(BeamSpeakerClusterNode, TwoBeamArrayWritesBothBeams)
{
    REQUIRE_STANDARD_PACKAGE();
    const PropertyMap map = twoBeamMap();
    EXPECT_EQ(map.at("NumBeams"), "2");
    EXPECT_EQ(map.at("NumModules"), "1");
    for (const char* key : {"Automatic0", "Automatic1", "Evenness0", "Evenness1"})
        EXPECT_EQ(map.at(key), "false") << key;
    // Every per-beam key must appear exactly once with suffix 0 and once with suffix 1, and never
    // unsuffixed, so no beam setting can be taken for a shared one.
    for (const char* key : {"Algorithm", "Gain", "TopRearDistance", "TopRearAngle", "BottomFrontDistance",
                            "BottomFrontAngle", "Steering", "Spreading", "Smoothing"}) {
        EXPECT_EQ(map.count(BeamKey(key, 0)), 1u) << key;
        EXPECT_EQ(map.count(BeamKey(key, 1)), 1u) << key;
        EXPECT_EQ(map.count(key), 0u) << key;
    }
    // Gains are written in shortest form: -2.0 becomes "-2" and 3.0 becomes "3".
    EXPECT_EQ(map.at("Gain0"), "-2");
    EXPECT_EQ(map.at("Gain1"), "3");
    EXPECT_EQ(map.at("Algorithm1"), "1");
}

TEST(BeamSpeakerClusterNode, BeamsWaitForTheirModules)
{
    REQUIRE_STANDARD_PACKAGE();
    // Three modules, two beams, algorithm 3. Beam 1 and the cluster get gains the defaults would
    // not give.
    auto source = test::makeArray(3, 2, 3);
    source->setBeamGain(1, 4.0);
    source->setGain(-5.0);
    // This saved map is the reference that the rebuilt array must write back unchanged.
    PropertyMap map = mapOf(*source);

    quanvel::test::AppWithFakeEngine app;
    // Created by type name through the factory. The cast yields null, and the ASSERT stops the
    // test, if the factory returns null or another type.
    auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(NodeFactory::create("BeamSpeakerClusterNode", map));
    ASSERT_TRUE(array);
    // Not registered before it is attached: a discarded paste must not sound.
    EXPECT_EQ(app.engine->clusterAdds, 0);
    auto root = makeNode<Node>();
    // Attaching under a root is what registers the cluster with the fake engine, taking
    // clusterAdds from 0 to 1.
    root->addChild(array);
    EXPECT_EQ(app.engine->clusterAdds, 1);

    // Beams stay pending while fewer modules than NumModules are attached. With two of three
    // modules the beam count is still 0 and the pending count still reads 3.
    EXPECT_EQ(array->getBeamCount(), 0u);
    array->addChild(module());
    array->addChild(module());
    EXPECT_EQ(array->getBeamCount(), 0u);
    EXPECT_EQ(array->getPendingModuleCount(), 3);
    // The third module matches NumModules. The pending count drops to 0, and both saved beams are
    // built with their algorithm and gains.
    array->addChild(module());
    EXPECT_EQ(array->getPendingModuleCount(), 0);
    ASSERT_EQ(array->getBeamCount(), 2u);
    EXPECT_EQ(array->getAlgorithm(0), 3);
    EXPECT_EQ(array->getAlgorithm(1), 3);
    EXPECT_NEAR(array->getBeamGain(1), 4.0, 1e-12);
    EXPECT_NEAR(array->getGain(), -5.0, 1e-9);
    // The rebuilt array writes exactly the map it was read from.
    EXPECT_EQ(mapOf(*array), map);
}

TEST(BeamSpeakerClusterNode, FewerModulesThanSaidStillGetTheBeamsAndGain)
{
    REQUIRE_STANDARD_PACKAGE();
    // Three modules are declared with algorithm 2, but only two are attached below.
    auto source = test::makeArray(3, 2, 2);
    source->setName("Left");
    source->setBeamGain(0, -3.0);
    source->setGain(-7.0);
    const PropertyMap map = mapOf(*source);

    quanvel::test::LogCapture log(LogLevel::Warning);
    // The node is read directly, with no engine holder and no parent, so only the beam logic is
    // exercised.
    auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(BeamSpeakerClusterNode::read(map));
    ASSERT_TRUE(array);
    array->addChild(module());
    array->addChild(module());
    // onLoaded ends the wait. With two of three modules it builds the beams anyway, clears the
    // pending count, and warns with the array's name and both counts.
    array->onLoaded();
    EXPECT_EQ(array->getPendingModuleCount(), 0);
    ASSERT_EQ(array->getBeamCount(), 2u);
    EXPECT_EQ(array->getAlgorithm(0), 2);
    EXPECT_NEAR(array->getBeamGain(0), -3.0, 1e-12);
    EXPECT_NEAR(array->getGain(), -7.0, 1e-9);
    EXPECT_TRUE(contains(log.texts(), "Array Left expected 3 modules but has 2")) << ::testing::PrintToString(log.texts());

    // Without any module the beams cannot be made: said so, not dropped silently.
    auto bare = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(BeamSpeakerClusterNode::read(map));
    ASSERT_TRUE(bare);
    // With no module at all, onLoaded leaves zero beams and logs one message per saved beam, for
    // indices 0 and 1.
    bare->onLoaded();
    EXPECT_EQ(bare->getBeamCount(), 0u);
    EXPECT_TRUE(contains(log.texts(), "Unable to apply beam 0 of array Left"));
    EXPECT_TRUE(contains(log.texts(), "Unable to apply beam 1 of array Left"));
}

TEST(BeamSpeakerClusterNode, UnusableModuleCountIsToldWithTheArraysName)
{
    REQUIRE_STANDARD_PACKAGE();
    // Two modules, one beam, algorithm 2, under the name used in every expected warning.
    auto source = test::makeArray(2, 1, 2);
    source->setName("Left");
    const PropertyMap saved = mapOf(*source);
    struct Case
    {
        const char* numModules;  // nullptr: the key is missing
        const char* warning;     // nullptr: nothing is said
    };
    // The saved count and a missing key both stay quiet. Zero and negative counts replace the
    // saved beams with a default one. Text that is not a number assumes one module, and an empty
    // string counts as unreadable, not as missing.
    const Case cases[] = {
        {"2", nullptr},
        {nullptr, nullptr},
        {"0", "Array Left has NumModules 0: its saved beams are replaced by a default beam"},
        {"-1", "Array Left has NumModules -1: its saved beams are replaced by a default beam"},
        {"two", "Array Left has an unreadable NumModules \"two\": one module is assumed"},
        {"", "Array Left has an unreadable NumModules \"\": one module is assumed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numModules ? c.numModules : "missing");
        // Each case edits a fresh copy of the saved map, so no edit leaks into the next case.
        PropertyMap map = saved;
        if (c.numModules)
            map["NumModules"] = c.numModules;
        else
            map.erase("NumModules");
        quanvel::test::LogCapture log(LogLevel::Warning);
        // Every case still yields a node; only the logged warning differs.
        ASSERT_TRUE(BeamSpeakerClusterNode::read(map));
        const auto texts = log.texts();
        // When a warning is expected, the whole log must be exactly that one line.
        if (c.warning)
            EXPECT_EQ(texts, std::vector<std::string>{c.warning});
        else
            EXPECT_TRUE(texts.empty()) << ::testing::PrintToString(texts);
    }
}

TEST(BeamSpeakerClusterNode, ReaderRefusesMissingAndInvalidBeamKeys)
{
    REQUIRE_STANDARD_PACKAGE();
    const PropertyMap good = twoBeamMap();
    struct Case { const char* key; const char* value; const char* logged; };
    // Each case removes or spoils one key, and every one makes read return null while naming the
    // key in the log. Algorithm values 4 and -1 are refused, while 0 to 3 are accepted elsewhere
    // in these tests. UserNote is required even though it holds no beam data.
    const Case cases[] = {
        {"NumBeams", nullptr, "Unable to read property NumBeams"},
        {"NumBeams", "3", "Unable to read property NumBeams"},
        {"ClusterGain", nullptr, "Unable to read property ClusterGain"},
        {"Smoothing0", nullptr, "Unable to read property Smoothing0"},
        {"Steering1", "left", "Unable to read property Steering1"},
        {"Algorithm0", "4", "Unable to read property Algorithm0"},
        {"Algorithm1", "-1", "Unable to read property Algorithm1"},
        {"UserNote", nullptr, "Unable to read property UserNote"},
    };
    for (const auto& c : cases) {
        quanvel::test::LogCapture log;
        PropertyMap map = good;
        if (c.value)
            map[c.key] = c.value;
        else
            map.erase(c.key);
        EXPECT_EQ(BeamSpeakerClusterNode::read(map), nullptr) << c.key;
        EXPECT_TRUE(contains(log.texts(), c.logged)) << c.key;
    }
    // "NumModules" may be missing: one module is expected.
    PropertyMap map = good;
    // Unlike the keys above, a missing NumModules is not an error: the node then waits for one
    // module.
    map.erase("NumModules");
    auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(BeamSpeakerClusterNode::read(map));
    ASSERT_TRUE(array);
    EXPECT_EQ(array->getPendingModuleCount(), 1);
}

TEST(BeamSpeakerClusterNode, AlgorithmZeroReadsButMakesNoBeam)
{
    REQUIRE_STANDARD_PACKAGE();
    PropertyMap map = twoBeamMap();
    // Algorithm 0 on the first record is accepted by read, but no beam is made from that record.
    map["Algorithm0"] = "0";
    auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(BeamSpeakerClusterNode::read(map));
    ASSERT_TRUE(array);
    // One module meets the expected count of one, so the beams are built at once, without
    // onLoaded.
    array->addChild(module());
    ASSERT_EQ(array->getBeamCount(), 1u);
    EXPECT_NEAR(array->getBeamGain(0), 3.0, 1e-12);  // the second record made the only beam
}

TEST(BeamSpeakerClusterNode, NewArrayGetsItsFirstBeamWithItsFirstModule)
{
    REQUIRE_STANDARD_PACKAGE();
    // No module means no beam yet.
    auto array = test::makeArray(0);
    EXPECT_EQ(array->getBeamCount(), 0u);
    array->setBeamCount(1);  // refused: no module yet
    EXPECT_EQ(array->getBeamCount(), 0u);
    // The first module brings a default beam with algorithm 1.
    array->addChild(module());
    ASSERT_EQ(array->getBeamCount(), 1u);
    EXPECT_EQ(array->getAlgorithm(0), 1);
    // Dropping to zero beams is allowed once a module exists.
    array->setBeamCount(0);
    EXPECT_EQ(array->getBeamCount(), 0u);
    array->setBeamCount(2);
    EXPECT_EQ(array->getBeamCount(), 1u);  // one step per call
    // A second call with the same target completes the climb to two.
    array->setBeamCount(2);
    EXPECT_EQ(array->getBeamCount(), 2u);
    array->setBeamCount(3);
    EXPECT_EQ(array->getBeamCount(), 2u);  // the modules steer two at most
}

TEST(BeamSpeakerClusterNode, ChangingTheAlgorithmKeepsGainAndThrow)
{
    REQUIRE_STANDARD_PACKAGE();
    // Two modules, one beam, algorithm 1.
    auto array = test::makeArray(2, 1, 1);
    array->setBeamGain(0, 2.0);
    array->setSmoothing(0, true);
    array->setTopRear(0, 0.1, 20.0);
    // Beam 0 is snapshotted before the switch, so the top-rear distance and angle can be compared
    // afterwards.
    const auto before = array->makeBeamData(0);
    ASSERT_TRUE(before);
    // The steering object's pointer is kept: pointer identity shows whether setAlgorithm replaced
    // it.
    auto beam = array->getCluster()->getBeamSteerAt(0);

    array->setAlgorithm(0, 1);
    EXPECT_EQ(array->getCluster()->getBeamSteerAt(0), beam);  // same algorithm: nothing happens

    // The spiral beam starts without smoothing and is not given the old one.
    array->setAlgorithm(0, 3);
    // Gain and the top-rear values carry over to the new steering object. The top-rear values are
    // checked against the snapshot, not against the values that were set.
    EXPECT_NE(array->getCluster()->getBeamSteerAt(0), beam);
    EXPECT_EQ(array->getAlgorithm(0), 3);
    EXPECT_NEAR(array->getBeamGain(0), 2.0, 1e-12);
    EXPECT_NEAR(array->getTopRearDistance(0), before->topRearDistance, 1e-9);
    EXPECT_NEAR(array->getTopRearAngle(0), before->topRearAngle, 1e-9);
    EXPECT_FALSE(array->getSmoothing(0));
}

TEST(BeamSpeakerClusterNode, SnapshotsOfBeams)
{
    REQUIRE_STANDARD_PACKAGE();
    auto array = test::makeArray(1, 1, 1);
    // A one-beam array has no beam 1, so no snapshot is made for it. A null snapshot for beam 0 is
    // accepted.
    EXPECT_EQ(array->makeBeamData(1), nullptr);
    array->applyBeamData(0, nullptr);

    auto data = array->makeBeamData(0);
    ASSERT_TRUE(data);
    // A new beam snapshots with evenness on, automatic off and algorithm 1.
    EXPECT_TRUE(data->evenness);
    EXPECT_FALSE(data->automatic);
    EXPECT_EQ(data->algorithm, 1);
    // Smoothing is flipped and then restored from the snapshot, which shows that applyBeamData
    // writes the saved value back.
    array->setSmoothing(0, !data->smoothing);
    array->applyBeamData(0, data);
    EXPECT_EQ(array->getSmoothing(0), data->smoothing);

    // Without the beam every query answers its neutral value.
    EXPECT_EQ(array->getAlgorithm(5), 1);
    EXPECT_EQ(array->getBeamGain(5), 0.0);
    EXPECT_EQ(array->getSteering(5), 0.0);
    EXPECT_FALSE(array->getSmoothing(5));
    EXPECT_TRUE(array->getSteeringTaps(5).empty());
    // Beam 0 exists, so its steering taps are not empty, unlike those of the missing beam 5.
    EXPECT_FALSE(array->getSteeringTaps(0).empty());
    EXPECT_FALSE(array->getAutomatic(0));
    EXPECT_FALSE(array->getEvenness(0));
}
