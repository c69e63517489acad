/*
 * Exercises the node tree. Each node keeps an ordered list of shared children, each child holds a
 * plain pointer back to its parent, and ids come from a shared counter. Adding, inserting and
 * removing keep the list and the parent pointers in step, and refuse nulls, duplicates and unknown
 * siblings without changing anything. Typed lookups filter children and descendants by dynamic
 * type, so the empty Part and Driver subclasses serve only as distinct types. Copying and
 * destruction are checked for what they do to ids, children and parent pointers.
 */
#include "acoustics/core/Node.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace quanvel::acoustics;

namespace {

struct Part : Node
{
};
struct Driver : Node
{
};

// Returns child ids in list order, used to check ordering.
std::vector<std::uint64_t> ChildIds(const Node& node)
{
    std::vector<std::uint64_t> ids;
    for (const auto& c : node.getChildren<Node>())
        ids.push_back(c->getId());
    return ids;
}

TEST(NodeTree, AddChildAppendsAndSetsTheParent)
{
    Node parent;
    auto a = std::make_shared<Node>();
    auto b = std::make_shared<Node>();
    EXPECT_TRUE(parent.addChild(a));
    EXPECT_EQ(ChildIds(parent), (std::vector<std::uint64_t>{a->getId()}));
    EXPECT_TRUE(parent.addChild(b));
    EXPECT_EQ(ChildIds(parent), (std::vector<std::uint64_t>{a->getId(), b->getId()}));
    EXPECT_EQ(a->getParent(), &parent);
    EXPECT_EQ(b->getParent(), &parent);
}

TEST(NodeTree, InsertChildPlacesBeforeOrAfterTheSibling)
{
    Node parent;
    auto first = std::make_shared<Node>();
    auto last = std::make_shared<Node>();
    auto before = std::make_shared<Node>();
    auto after = std::make_shared<Node>();
    // With a null sibling, an empty list accepts the child; insertChild's last argument picks
    // after (true) or before (false).
    ASSERT_TRUE(parent.insertChild(first, nullptr, false)); // empty list takes it
    ASSERT_TRUE(parent.addChild(last));
    EXPECT_TRUE(parent.insertChild(before, last, false));
    EXPECT_TRUE(parent.insertChild(after, first, true));
    // Trace: [first]; the add gives [first, last]; inserting before last gives [first, before,
    // last]; inserting after first gives [first, after, before, last].
    EXPECT_EQ(ChildIds(parent),
              (std::vector<std::uint64_t>{first->getId(), after->getId(), before->getId(), last->getId()}));
    EXPECT_EQ(after->getParent(), &parent);
}

TEST(NodeTree, InsertChildRefusals)
{
    auto parent = std::make_shared<Node>();
    auto present = std::make_shared<Node>();
    ASSERT_TRUE(parent->addChild(present));
    auto stranger = std::make_shared<Node>();
    auto fresh = std::make_shared<Node>();

    struct Case
    {
        const char* name;
        std::shared_ptr<Node> child;
        std::shared_ptr<Node> sibling;
    };
    const Case cases[] = {
        {"empty child", nullptr, present},
        {"child is the sibling", fresh, fresh},
        {"node into itself", parent, present},
        {"already a child", present, present},
        {"already a child, other sibling", present, nullptr},
        {"sibling not in the list", fresh, stranger},
        {"no sibling, list not empty", fresh, nullptr},
    };
    // Each case is refused with both placements, and the list keeps its single child.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(parent->insertChild(c.child, c.sibling, true));
        EXPECT_FALSE(parent->insertChild(c.child, c.sibling, false));
        EXPECT_EQ(parent->getChildCount(), 1u);
    }
    // A refused insert leaves the child without a parent.
    EXPECT_EQ(fresh->getParent(), nullptr);

    Node empty;
    // A sibling on an empty list is refused, even though the child is new.
    EXPECT_FALSE(empty.insertChild(fresh, stranger, true)); // a sibling needs a non-empty list
    EXPECT_EQ(empty.getChildCount(), 0u);
}

TEST(NodeTree, AddingTheSameChildTwiceKeepsOneEntry)
{
    Node parent;
    auto child = std::make_shared<Node>();
    EXPECT_TRUE(parent.addChild(child));
    // The second add fails and leaves one entry.
    EXPECT_FALSE(parent.addChild(child));
    EXPECT_EQ(parent.getChildCount(), 1u);
}

TEST(NodeTree, RemoveChild)
{
    Node parent;
    auto child = std::make_shared<Node>();
    auto other = std::make_shared<Node>();
    ASSERT_TRUE(parent.addChild(child));
    ASSERT_TRUE(parent.addChild(other));

    // Removing a node that was never a child, or null, fails and changes nothing.
    EXPECT_FALSE(parent.removeChild(std::make_shared<Node>()));
    EXPECT_FALSE(parent.removeChild(nullptr));
    EXPECT_EQ(parent.getChildCount(), 2u);

    EXPECT_TRUE(parent.removeChild(child));
    EXPECT_FALSE(parent.hasChild(child));
    // Removal clears the child's parent pointer, which is what lets it be added again below.
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(ChildIds(parent), (std::vector<std::uint64_t>{other->getId()}));
    EXPECT_FALSE(parent.removeChild(child));
    // A removed child can be added again.
    EXPECT_TRUE(parent.addChild(child));
    EXPECT_EQ(child->getParent(), &parent);
}

TEST(NodeTree, TypedQueries)
{
    // root: [part1: [driverA, part2: [driverB]], driverC]
    Node root;
    auto part1 = std::make_shared<Part>();
    auto part2 = std::make_shared<Part>();
    auto driverA = std::make_shared<Driver>();
    auto driverB = std::make_shared<Driver>();
    auto driverC = std::make_shared<Driver>();
    ASSERT_TRUE(root.addChild(part1));
    ASSERT_TRUE(root.addChild(driverC));
    ASSERT_TRUE(part1->addChild(driverA));
    ASSERT_TRUE(part1->addChild(part2));
    ASSERT_TRUE(part2->addChild(driverB));

    // getChild indexes the whole child list and returns null when the child at that position is
    // not of the asked type. So Driver index 0 is null because part1 is there, and Driver index 1
    // is driverC.
    EXPECT_EQ(root.getChild<Part>(0), part1);
    EXPECT_EQ(root.getChild<Driver>(0), nullptr); // wrong type
    EXPECT_EQ(root.getChild<Driver>(1), driverC);
    // Out-of-range indexes, negative ones included, give null.
    EXPECT_EQ(root.getChild<Node>(2), nullptr);
    EXPECT_EQ(root.getChild<Node>(-1), nullptr);

    EXPECT_EQ(root.getChildren<Driver>(), (std::list<std::shared_ptr<Driver>>{driverC}));
    EXPECT_EQ(root.getChildren<Part>(), (std::list<std::shared_ptr<Part>>{part1}));
    // Descendants come depth first, each child before its own children: driverA and driverB from
    // inside part1 and part2, then driverC.
    EXPECT_EQ(root.getDescendants<Driver>(), (std::list<std::shared_ptr<Driver>>{driverA, driverB, driverC}));
    EXPECT_EQ(root.getDescendants<Part>(), (std::list<std::shared_ptr<Part>>{part1, part2}));
    // The root itself is not counted, only its five descendants.
    EXPECT_EQ(root.getDescendants<Node>().size(), 5u);
}

TEST(NodeTree, CopySharesChildrenAndParentButTakesANewId)
{
    Node grandParent;
    auto source = std::make_shared<Node>();
    auto child = std::make_shared<Node>();
    ASSERT_TRUE(grandParent.addChild(source));
    ASSERT_TRUE(source->addChild(child));

    // The copy takes a new id and the source's parent pointer, and shares the same child objects,
    // but those children still name the source as their parent.
    const Node copy(*source);
    EXPECT_NE(copy.getId(), source->getId());
    EXPECT_EQ(copy.getParent(), &grandParent);
    EXPECT_EQ(copy.getChild<Node>(0), child);
    EXPECT_EQ(child->getParent(), source.get());
}

TEST(NodeTree, ChildOutlivingItsParentHasNoDanglingParent)
{
    auto child = std::make_shared<Node>();
    {
        Node parent;
        ASSERT_TRUE(parent.addChild(child));
    }
    // The parent's destruction clears the pointer held by the child it leaves behind.
    EXPECT_EQ(child->getParent(), nullptr);
}

TEST(NodeTree, IdsIncreaseByOne)
{
    const Node a, b, c;
    // Consecutive constructions on one thread take consecutive ids.
    EXPECT_EQ(b.getId(), a.getId() + 1);
    EXPECT_EQ(c.getId(), b.getId() + 1);
}

TEST(NodeTree, IdCounterSkipsTheAllOnesValue)
{
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::atomic<std::uint64_t> counter{kMax - 1};
    // TakeNodeId returns the counter's value and moves it on. From kMax - 1, the next value kMax
    // is skipped and the counter wraps to 0, so here the all-ones value is not handed out.
    EXPECT_EQ(detail::TakeNodeId(counter), kMax - 1);
    EXPECT_EQ(detail::TakeNodeId(counter), 0u);
    EXPECT_EQ(detail::TakeNodeId(counter), 1u);
    EXPECT_EQ(counter.load(), 2u);
}

TEST(NodeTree, IdsStayUniqueAcrossThreads)
{
    std::vector<std::vector<std::uint64_t>> perThread(4);
    std::vector<std::thread> threads;
    for (auto& ids : perThread)
        threads.emplace_back([&ids] {
            for (int i = 0; i < 500; ++i)
                ids.push_back(Node().getId());
        });
    for (auto& t : threads)
        t.join();
    std::set<std::uint64_t> all;
    for (const auto& ids : perThread)
        all.insert(ids.begin(), ids.end());
    // 4 threads of 500 nodes each, so all 2000 ids must be distinct.
    EXPECT_EQ(all.size(), 2000u);
}

} // namespace
