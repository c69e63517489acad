/*
 * Tests the scene tree's base node. Identifiers come from one shared counter and allocations are
 * counted. The checks cover attach and detach notices when children move, and lookup and removal
 * by identifier. They also cover the pre-order tree walk, the indexed child walk, property reading
 * for plain and physical nodes, and the factory's lookup by exact type name. TracingNode records
 * each notice so tests can check their order, while named() and walk() keep tree building and name
 * collection short.
 */
#include "src/data/Scene/HasUniqueId.h"
#include "src/data/Scene/Node.h"
#include "src/data/Scene/NodeFactory.h"
#include "src/data/Scene/PhysicalNode.h"
#include "src/data/Scene/TreeIter.h"
#include "testing/LogCapture.h"
#include "testing/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace quanvel;
using quanvel::test::contains;

namespace {

// Records the attach and detach calls it receives.
class TracingNode : public Node
{
public:
    // Checks that the pointer handed in is this node itself before recording the call.
    void onAttached(const Ptr& self) override
    {
        EXPECT_EQ(self.get(), this);
        calls.push_back("attached");
    }
    void onDetached(const Ptr& self) override
    {
        EXPECT_EQ(self.get(), this);
        calls.push_back("detached");
    }
    std::vector<std::string> calls;
};

std::shared_ptr<Node> named(const std::string& name)
{
    auto node = makeNode<Node>();
    node->setName(name);
    return node;
}

std::vector<std::string> walk(const std::shared_ptr<Node>& root)
{
    std::vector<std::string> names;
    for (TreeIterT<std::shared_ptr<Node>> it(root); !it.atEnd(); it.next())
        names.push_back(it.current()->name());
    return names;
}

} // namespace

TEST(SceneNode, IdentifiersComeFromOneCounter)
{
    Node a;
    // nextId() takes a value from the counter the constructors use, so the three values are
    // consecutive: if a gets 40, between is 41 and b is 42.
    const std::uint64_t between = HasUniqueId::nextId();
    Node b;
    EXPECT_EQ(between, a.id() + 1);
    EXPECT_EQ(b.id(), a.id() + 2);
    EXPECT_EQ(a.name(), "<unnamed node>");
}

TEST(SceneNode, AllocationCounterCountsNodes)
{
    const auto made = AllocationCounter<Node>::constructed.load();
    const auto gone = AllocationCounter<Node>::destroyed.load();
    {
        // The counter is kept for the Node base, so a PhysicalNode going out of scope adds one to
        // both totals.
        auto node = makeNode<PhysicalNode>();
    }
    EXPECT_EQ(AllocationCounter<Node>::constructed.load(), made + 1);
    EXPECT_EQ(AllocationCounter<Node>::destroyed.load(), gone + 1);
}

TEST(SceneNode, AddingAChildThatHasAParentMovesIt)
{
    auto first = named("first");
    auto second = named("second");
    auto child = makeNode<TracingNode>();
    first->addChild(child);
    second->addChild(named("x"));
    // A child that already has a parent is detached first, giving the trace attached, detached,
    // attached, and it lands after x.
    second->addChild(child);
    EXPECT_EQ(first->childCount(), 0);
    ASSERT_EQ(second->childCount(), 2);
    EXPECT_EQ(second->children().back(), child);
    EXPECT_EQ(child->parent(), second);
    EXPECT_EQ(child->calls, (std::vector<std::string>{"attached", "detached", "attached"}));
}

TEST(SceneNode, RemovingAChildMovesTheLaterOnesUp)
{
    auto root = named("root");
    auto a = named("a"), c = named("c");
    auto b = makeNode<TracingNode>();
    root->addChild(a);
    root->addChild(b);
    root->addChild(c);
    // Removing index 1 shifts c from index 2 down to 1.
    root->removeChild(1);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->children()[1], c);
    EXPECT_EQ(b->calls.back(), "detached");
    // The removed child still leads to its old parent; adding it elsewhere
    // asks that parent, which finds nothing to remove.
    EXPECT_EQ(b->parent(), root);
    auto other = named("other");
    other->addChild(b);
    EXPECT_EQ(root->childCount(), 2);
    EXPECT_EQ(b->parent(), other);
}

TEST(SceneNode, FindAndRemoveById)
{
    auto root = named("root");
    auto a = named("a"), a1 = named("a1"), b = named("b");
    root->addChild(a);
    a->addChild(a1);
    root->addChild(b);
    EXPECT_EQ(root->findById(root->id()), root);
    EXPECT_EQ(root->findById(a1->id()), a1);
    // Lookup searches only the node and its descendants; b is a's sibling, so it is not found.
    EXPECT_EQ(a->findById(b->id()), nullptr);
    // A fresh value from the counter belongs to no node.
    EXPECT_EQ(root->findById(HasUniqueId::nextId()), nullptr);
    // A node cannot remove itself by identifier, only a descendant.
    EXPECT_FALSE(root->removeById(root->id()));
    EXPECT_TRUE(root->removeById(a1->id()));
    EXPECT_EQ(a->childCount(), 0);

    // A node without its own owning pointer cannot hand itself out.
    Node loose;
    EXPECT_EQ(loose.findById(loose.id()), nullptr);
}

TEST(SceneNode, PreOrderWalkStaysInItsSubtree)
{
    auto root = named("root");
    auto a = named("A"), a1 = named("A1"), b = named("B");
    root->addChild(a);
    a->addChild(a1);
    root->addChild(b);
    // Pre-order: each node comes before its children, children in insertion order, and a walk
    // started at a subtree root never leaves it.
    EXPECT_EQ(walk(root), (std::vector<std::string>{"root", "A", "A1", "B"}));
    EXPECT_EQ(walk(a), (std::vector<std::string>{"A", "A1"}));
    EXPECT_EQ(walk(b), (std::vector<std::string>{"B"}));
}

// The walk remembers where it came down; the places must stay right through
// several levels, and when an edit moves the current node among its siblings
// the walk finds it again and goes on after it.
TEST(SceneNode, PreOrderWalkKeepsItsPlaceThroughLevelsAndEdits)
{
    auto root = named("root");
    auto a = named("A"), a1 = named("A1"), a1x = named("A1x"), a2 = named("A2");
    auto b = named("B"), c = named("C"), c1 = named("C1");
    root->addChild(a);
    a->addChild(a1);
    a1->addChild(a1x);
    a->addChild(a2);
    root->addChild(b);
    root->addChild(c);
    c->addChild(c1);
    EXPECT_EQ(walk(root), (std::vector<std::string>{"root", "A", "A1", "A1x", "A2", "B", "C", "C1"}));
    EXPECT_EQ(walk(a1), (std::vector<std::string>{"A1", "A1x"}));

    std::vector<std::string> names;
    for (TreeIterT<std::shared_ptr<Node>> it(root); !it.atEnd(); it.next()) {
        names.push_back(it.current()->name());
        // At B, the item before it goes: B is now first, and C still follows.
        if (it.current() == b)
            root->removeChild(0);
    }
    // A and its subtree are still listed because the walk visited them before the removal, and
    // nothing after B is skipped or repeated.
    EXPECT_EQ(names, (std::vector<std::string>{"root", "A", "A1", "A1x", "A2", "B", "C", "C1"}));
}

TEST(SceneNode, IndexedWalkThrowsPastTheEnd)
{
    auto root = named("root");
    root->addChild(named("only"));
    IndexedIterT<Node::ChildList> it(root->children());
    EXPECT_EQ((*it)->name(), "only");
    // The index is moved by hand past the single child; dereferencing there throws out_of_range.
    ++it.index;
    EXPECT_TRUE(it.atEnd());
    EXPECT_THROW(*it, std::out_of_range);
}

TEST(SceneNode, PropertiesOfPlainAndPhysicalNodes)
{
    quanvel::test::LogCapture log;
    Node plain;
    EXPECT_FALSE(plain.setProperties({}));
    PhysicalNode physical;
    PropertyMap map;
    physical.getProperties(map);
    // A physical node writes only Name and Transform, the transform as the four rows of the
    // identity.
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at("Name"), "<unnamed node>");
    EXPECT_EQ(map.at("Transform"), "| 1 0 0 0 || 0 1 0 0 || 0 0 1 0 || 0 0 0 1 |");
    map.erase("Transform");
    map["Name"] = "Stage";
    EXPECT_FALSE(physical.setProperties(map));
    // Both keys are reported, so this reader goes on past the first failure. A bare Stage is not
    // accepted as a name, and Transform is missing.
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Unable to read property Name",
                                                      "Unable to read property Transform"}));
}

TEST(SceneNode, FactoryMakesNodesByExactTypeName)
{
    quanvel::test::LogCapture log;
    auto node = NodeFactory::create("Node", {{"Name", "A"}});
    ASSERT_TRUE(node);
    EXPECT_EQ(node->typeName(), "Node");
    EXPECT_EQ(node->name(), "A");
    EXPECT_EQ(node->childCount(), 0);
    // The reader sets the self pointer: children get a living parent.
    auto child = named("c");
    node->addChild(child);
    EXPECT_EQ(child->parent(), node);

    // Type names match with letter case, and unknown names give null without logging.
    EXPECT_EQ(NodeFactory::create("node", {{"Name", "A"}}), nullptr);
    EXPECT_EQ(NodeFactory::create("Unknown", {{"Name", "A"}}), nullptr);
    EXPECT_TRUE(log.texts().empty());

    // A known type with an unreadable map yields null and logs the failing key.
    EXPECT_EQ(NodeFactory::create("Node", {}), nullptr);
    EXPECT_TRUE(contains(log.texts(), "Unable to read property Name"));
}

TEST(SceneNode, FactoryAlwaysGivesAPhysicalNode)
{
    quanvel::test::LogCapture log;
    // The physical node comes back although reading Name failed, keeping the default name and
    // identity transform.
    auto node = std::dynamic_pointer_cast<PhysicalNode>(NodeFactory::create("PhysicalNode", {}));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->name(), "<unnamed node>");
    EXPECT_EQ(node->localTransform().elements(), math::Matrix4T().elements());
    EXPECT_TRUE(contains(log.texts(), "Unable to read property Name"));
}
