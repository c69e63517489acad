/*
 * Tests the scene nodes for a single loudspeaker module and for an array of modules. Module and
 * array nodes are written to a property map and read back through NodeFactory or the array's own
 * reader, and unknown or damaged input must give a null node with a logged reason. Other tests
 * check which children an array accepts, and that removing, moving and aiming nodes reaches the
 * engine cluster they wrap. They also check that an array registers with a fake engine only while
 * it sits in a tree. CodeCounter records the cluster's change codes, and arrayMap supplies a
 * complete map of a default array.
 */
#include "acoustics/core/PropChange.h"
#include "acoustics/core/PropChangeListener.h"
#include "src/data/Scene/NodeFactory.h"
#include "src/data/Scene/QuadNode.h"
#include "src/data/tests/FakeEngine.h"
#include "src/math/Transforms.h"
#include "testing/LogCapture.h"
#include "testing/Loudspeakers.h"
#include "testing/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace quanvel;
using quanvel::test::contains;

namespace {

// Counts the change codes an engine array raises.
class CodeCounter : public acoustics::PropChangeListener
{
public:
    // Attaches to the cluster only when it is also a PropChange; otherwise the dynamic_cast yields
    // null and the counter records nothing. The destructor unregisters through this raw pointer,
    // so the counter must be destroyed while the cluster still exists.
    // TransformPlacesTheEngineArray declares it after the array node that holds the cluster, so it
    // is destroyed first.
    explicit CodeCounter(const std::shared_ptr<acoustics::LoudspeakerCluster>& cluster)
        : notifier(dynamic_cast<acoustics::PropChange*>(cluster.get()))
    {
        if (notifier)
            notifier->addListener(this);
    }
    ~CodeCounter()
    {
        if (notifier)
            notifier->removeListener(this);
    }
    // Keeps every code in arrival order, duplicates included, so count sees repeats.
    void propChanged(int code) override { codes.push_back(code); }
    // Counts exact matches, e.g. codes {12, 3, 12} give count(12) = 2 and count(5) = 0.
    int count(int code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }

    acoustics::PropChange* notifier;
    std::vector<int> codes;
};

// Builds a new default array node on each call, so each caller gets a complete map it may damage
// without affecting the next.
PropertyMap arrayMap()
{
    auto array = std::make_shared<LoudspeakerClusterNode>(acoustics::createLoudspeakerCluster());
    PropertyMap map;
    array->getProperties(map);
    return map;
}

} // namespace

// A module made from test::kModel must carry faces and a bill of materials and must write its
// model and family names. Read back, it must be a node owning a different engine module of the
// same model. Constructing a module node from a null pointer is expected to throw std::bad_alloc.
TEST(LoudspeakerNode, ModuleNodeWritesAndReadsItsModel)
{
    REQUIRE_STANDARD_PACKAGE();
    auto module = LoudspeakerNode::create(test::kModel);
    ASSERT_TRUE(module);
    ASSERT_TRUE(module->getModule());
    EXPECT_EQ(module->typeName(), "LoudspeakerNode");
    EXPECT_FALSE(module->getDXFFaces().empty());
    EXPECT_GT(module->getBOM().size(), 0u);
    PropertyMap map;
    module->getProperties(map);
    EXPECT_EQ(map.at("LoudspeakerName"), "Pyxo10");
    EXPECT_EQ(map.at("LoudspeakerFamily"), "Pyxo");
    auto read = std::dynamic_pointer_cast<LoudspeakerNode>(NodeFactory::create("LoudspeakerNode", map));
    ASSERT_TRUE(read);
    EXPECT_NE(read->getModule(), module->getModule());  // a copy of its own
    EXPECT_EQ(read->getModule()->getName(), "Pyxo10");
    EXPECT_THROW(LoudspeakerNode(nullptr), std::bad_alloc);
}

TEST(LoudspeakerNode, UnknownModelFailsAndIsNamed)
{
    REQUIRE_STANDARD_PACKAGE();
    // Creation by model name returns null for a model that is not installed; this happens before
    // the log capture starts.
    EXPECT_EQ(LoudspeakerNode::create("Pyxo99"), nullptr);
    quanvel::test::LogCapture log;
    PropertyMap map;
    LoudspeakerNode::create(test::kModel)->getProperties(map);
    // The same unknown name inside an otherwise valid map makes the factory return null and log
    // the model's name.
    map["LoudspeakerName"] = "Pyxo99";
    EXPECT_EQ(NodeFactory::create("LoudspeakerNode", map), nullptr);
    EXPECT_TRUE(contains(log.texts(), "Loudspeaker model Pyxo99 is not installed"));
    // With the key gone, the message names the property instead, and it lands in the same capture
    // as the first.
    map.erase("LoudspeakerName");
    EXPECT_EQ(NodeFactory::create("LoudspeakerNode", map), nullptr);
    EXPECT_TRUE(contains(log.texts(), "Unable to read property LoudspeakerName"));
}

// Gain, delay and mute set on the node reach the cluster, are written as "-6", "2.5" and "true",
// and are restored by reading the map back.
TEST(LoudspeakerNode, ArrayWritesGainDelayAndMute)
{
    auto array = std::make_shared<LoudspeakerClusterNode>(acoustics::createLoudspeakerCluster());
    array->setGain(-6.0);
    array->setDelay(2.5);
    array->setMuted(true);
    array->setUserNote("left hang");
    PropertyMap map;
    array->getProperties(map);
    // Collecting keys in iteration order pins both the exact key set and its sorted order.
    std::vector<std::string> keys;
    for (const auto& entry : map)
        keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"ClusterDelay", "ClusterGain", "Locked", "Muted", "Name", "Pitch",
                                              "Transform", "UserNote", "Visible", "ZRotation"}));
    EXPECT_EQ(map.at("ClusterGain"), "-6");
    EXPECT_EQ(map.at("ClusterDelay"), "2.5");
    EXPECT_EQ(map.at("Muted"), "true");

    auto read = std::dynamic_pointer_cast<LoudspeakerClusterNode>(NodeFactory::create("LoudspeakerClusterNode", map));
    ASSERT_TRUE(read);
    // Gain is matched within 1e-12, while delay must round-trip exactly.
    EXPECT_NEAR(read->getCluster()->getGain(), -6.0, 1e-12);
    EXPECT_DOUBLE_EQ(read->getCluster()->getDelay(), 2.5);
    EXPECT_TRUE(read->getCluster()->isMuted());
    EXPECT_EQ(read->getUserNote(), "left hang");

    // Without an engine array every value is neutral and setters do nothing.
    LoudspeakerClusterNode empty(nullptr);
    empty.setGain(-3.0);
    EXPECT_EQ(empty.getGain(), 0.0);
    EXPECT_EQ(empty.getGainHeadroom(), 0.0);
    EXPECT_FALSE(empty.isMuted());
}

// Pitch may be absent and then reads as 0. Each other key in the list is required, and dropping it
// alone makes read return null and log that key.
TEST(LoudspeakerNode, ArrayReaderKeys)
{
    PropertyMap map = arrayMap();
    map.erase("Pitch");
    auto read = std::dynamic_pointer_cast<LoudspeakerClusterNode>(LoudspeakerClusterNode::read(map));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getPitch(), 0.0);
    for (const char* key : {"UserNote", "Locked", "Visible", "ZRotation", "ClusterGain", "Muted", "ClusterDelay"}) {
        quanvel::test::LogCapture log;
        // Starts each pass from a fresh full map, so only one key is missing at a time.
        PropertyMap damaged = arrayMap();
        damaged.erase(key);
        EXPECT_EQ(LoudspeakerClusterNode::read(damaged), nullptr) << key;
        EXPECT_TRUE(contains(log.texts(), std::string("Unable to read property ") + key)) << key;
    }
}

// A quad and a plain node are refused without touching the cluster. Modules are taken up to three,
// and the child count and the cluster's component count move together.
TEST(LoudspeakerNode, ArrayTakesOnlyModulesItCanConnect)
{
    REQUIRE_STANDARD_PACKAGE();
    auto array = test::makeArray(0);
    array->addChild(QuadNode::create("q", {}, {}, {}, {}, QColor(), 1.0, 0.0));
    array->addChild(makeNode<Node>());
    EXPECT_EQ(array->childCount(), 0);
    EXPECT_EQ(array->getCluster()->getComponentCount(), 0u);
    for (int i = 0; i < 4; ++i)
        array->addChild(LoudspeakerNode::create(test::kModel));
    EXPECT_EQ(array->childCount(), 3);  // a fourth module is refused
    EXPECT_EQ(array->getCluster()->getComponentCount(), 3u);
}

// Removing child 0 of three drops its engine module as well. The former second node moves to index
// 0, and the cluster's first component is that node's module, compared by pointer.
TEST(LoudspeakerNode, RemovingAModuleNodeRemovesItsEngineModule)
{
    REQUIRE_STANDARD_PACKAGE();
    auto array = test::makeArray(3);
    auto second = std::dynamic_pointer_cast<LoudspeakerNode>(array->children()[1]);
    array->removeChild(0);
    EXPECT_EQ(array->childCount(), 2);
    EXPECT_EQ(array->children()[0], second);
    ASSERT_EQ(array->getCluster()->getComponentCount(), 2u);
    EXPECT_EQ(array->getCluster()->getChild<acoustics::HardwareComponent>(0).get(),
              static_cast<acoustics::HardwareComponent*>(second->getModule().get()));
}

// Translating by (2, 3, 4) moves the engine cluster to that position and raises code 12 at least
// once; setting the same matrix again raises no further code 12.
TEST(LoudspeakerNode, TransformPlacesTheEngineArray)
{
    auto array = std::make_shared<LoudspeakerClusterNode>(acoustics::createLoudspeakerCluster());
    CodeCounter codes(array->getCluster());
    math::Matrix4T m;
    math::Translate(m, 2, 3, 4);
    array->setTransform(m);
    const auto position = array->getCluster()->getPosition();
    EXPECT_DOUBLE_EQ(position.x, 2.0);
    EXPECT_DOUBLE_EQ(position.y, 3.0);
    EXPECT_DOUBLE_EQ(position.z, 4.0);
    const int moves = codes.count(12);
    EXPECT_GE(moves, 1);
    array->setTransform(m);
    EXPECT_EQ(codes.count(12), moves);
}

// Rotating a translated array by pi/2 about z keeps the translation column at (2, 3, 4). The z
// rotation reaches the cluster as yaw and the pitch as pitch, and pitching leaves the height at 4.
TEST(LoudspeakerNode, AimingKeepsThePosition)
{
    auto array = std::make_shared<LoudspeakerClusterNode>(acoustics::createLoudspeakerCluster());
    math::Matrix4T m;
    math::Translate(m, 2, 3, 4);
    array->setTransform(m);
    array->setZRotation(M_PI / 2);
    const auto& t = array->localTransform();
    EXPECT_NEAR(t(0, 3), 2.0, 1e-12);
    EXPECT_NEAR(t(1, 3), 3.0, 1e-12);
    EXPECT_NEAR(t(2, 3), 4.0, 1e-12);
    // The local x axis now points along y.
    EXPECT_NEAR(t(0, 0), 0.0, 1e-12);
    EXPECT_NEAR(t(1, 0), 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(array->getZRotation(), M_PI / 2);
    EXPECT_NEAR(array->getCluster()->getOrientation().yaw, M_PI / 2, 1e-12);
    array->setPitch(-0.25);
    EXPECT_DOUBLE_EQ(array->getPitch(), -0.25);
    EXPECT_NEAR(array->getCluster()->getOrientation().pitch, -0.25, 1e-12);
    EXPECT_NEAR(array->localTransform()(2, 3), 4.0, 1e-12);
}

// An array built outside the tree registers nothing, and attaching it to root registers its
// cluster once. Adding a module to a registered array registers nothing more, and detaching the
// array unregisters the cluster.
TEST(LoudspeakerNode, ArraysRegisterWhileInTheTreeAndModulesNever)
{
    REQUIRE_STANDARD_PACKAGE();
    quanvel::test::AppWithFakeEngine app;
    auto root = makeNode<Node>();
    auto array = test::makeArray(2);
    EXPECT_EQ(app.engine->clusterAdds, 0);
    root->addChild(array);
    EXPECT_EQ(app.engine->clusterAdds, 1);
    ASSERT_EQ(app.engine->clusters.size(), 1u);
    EXPECT_EQ(app.engine->clusters[0], array->getCluster().get());
    array->addChild(LoudspeakerNode::create(test::kModel));
    EXPECT_EQ(app.engine->clusterAdds, 1);
    root->removeChild(0);
    EXPECT_EQ(app.engine->clusterRemoves, 1);
    EXPECT_TRUE(app.engine->clusters.empty());
}
