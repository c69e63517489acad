// Free spots for new and pasted items: the diagonal pattern per kind, the wrap
// inside the visible box, clamping, and boxes that give the wrap no period.
#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/data/Scene/QuadNode.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/PlacementTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace quanvel::math {
inline std::ostream& operator<<(std::ostream& os, const Vec3& v)
{
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}
} // namespace quanvel::math

namespace quanvel {
namespace {

using math::Vec3;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::shared_ptr<QuadNode> makeSurface(const Vec3& at = {})
{
    auto quad = QuadNode::create("Surface", {0, 5, 0}, {15, 5, 0}, {15, -5, 0}, {0, -5, 0}, QColor(255, 134, 50),
                                 1.0, 0.0);
    quad->setTransform(math::MakeTranslation(at.x, at.y, at.z));
    return quad;
}

std::shared_ptr<BeamSpeakerClusterNode> makeArray()
{
    return BeamSpeakerClusterNode::create(nullptr);
}

Vec3 positionOf(const Node::Ptr& node)
{
    return PlacementTracker::NodePosition(*node);
}

bool near(const Vec3& a, const Vec3& b)
{
    return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9 && std::abs(a.z - b.z) < 1e-9;
}

bool finite(const Vec3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

const math::BBox kWideBox({-100, -100, -100}, {100, 100, 100});

// Each case adds items one after another, as the tool bar's Add does
// (height from the kind's start, no clamping), and checks where each lands.
TEST(AdapterPlacement, AddsFollowTheDiagonalPatternOfTheirKind)
{
    struct Case
    {
        std::string name;
        bool array;
        bool metric;
        math::BBox box;
        std::vector<Vec3> expected;
    };
    const std::vector<Case> cases = {
        {"metric surfaces", false, true, kWideBox, {{1, 0, 0}, {4, 2, 0}, {7, 4, 0}}},
        {"imperial surfaces", false, false, kWideBox,
         {{0.9144, 0, 0}, {0.9144 + 3.048, 2.1336, 0}, {0.9144 + 2 * 3.048, 2 * 2.1336, 0}}},
        {"metric arrays", true, true, kWideBox, {{0.206, 0, 3.0}, {1.206, 1, 3.0}, {2.206, 2, 3.0}}},
        {"imperial arrays", true, false, kWideBox, {{0.206, 0, 3.048}, {1.1204, 0.9144, 3.048}}},
        // Past the right edge the row goes on from the left one, about the centre.
        {"wrap", false, true, math::BBox({-5, -10, 0}, {5, 10, 0}), {{1, 0, 0}, {4, 2, 0}, {-3, 4, 0}}},
        // A box without width or depth gives the wrap no period: that axis is
        // not wrapped and nothing becomes NaN.
        {"zero width", false, true, math::BBox({2, -10, 0}, {2, 10, 0}), {{1, 0, 0}, {4, 2, 0}, {7, 4, 0}}},
        {"zero depth", false, true, math::BBox({-5, 3, 0}, {5, 3, 0}), {{1, 0, 0}, {4, 2, 0}, {-3, 4, 0}}},
        {"empty box", false, true, math::BBox(), {{1, 0, 0}, {4, 2, 0}, {7, 4, 0}}},
        {"NaN box", false, true, math::BBox({kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}), {{1, 0, 0}, {4, 2, 0}}},
        {"infinite box", false, true, math::BBox({-kInf, -kInf, 0}, {kInf, kInf, 0}), {{1, 0, 0}, {4, 2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlacementTracker tracker;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            Node::Ptr node = c.array ? Node::Ptr(makeArray()) : Node::Ptr(makeSurface());
            tracker.Place(node, c.metric, c.box, PlacementTracker::kStartHeight, false);
            EXPECT_TRUE(near(positionOf(node), c.expected[i])) << "item " << i << " at " << positionOf(node);
            EXPECT_TRUE(finite(positionOf(node)));
        }
    }
}

// The whole of a new item lands inside the venue limits: a surface's
// corners, not only its position (the front-edge midpoint, 15 m in front of
// its back edge).
TEST(AdapterPlacement, KeepsNewItemsInsideTheVenueLimits)
{
    const math::BBox huge({-5000, -5000, 0}, {5000, 5000, 0});
    struct Case
    {
        std::string name;
        bool array;
        Vec3 latest; // where the latest item of the kind stands
        int mode;
        Vec3 expected;
    };
    const std::vector<Case> cases = {
        // Its back edge touches x = 1000: the next one steps 2 m sideways only.
        {"surface next to the edge", false, {985, 0, 0}, PlacementTracker::kStartHeight, {985, 2, 0}},
        {"surface in the corner", false, {999, 999, 0}, PlacementTracker::kStartHeight, {985, 995, 0}},
        {"surface at the far corner", false, {-1000, -1000, 0}, PlacementTracker::kStartHeight, {-997, -995, 0}},
        {"pasted surface", false, {985, 0, 0}, PlacementTracker::kOwnHeightAfterCopy, {985, 2, 0}},
        // An array is placed by its top point.
        {"array in the corner", true, {999.5, 999.5, 3}, PlacementTracker::kStartHeight, {1000, 1000, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlacementTracker tracker;
        Node::Ptr latest = c.array ? Node::Ptr(makeArray()) : Node::Ptr(makeSurface(c.latest));
        if (c.array)
            PlacementTracker::TranslateNode(*latest, c.latest);
        tracker.Remember(latest);
        Node::Ptr added = c.array ? Node::Ptr(makeArray()) : Node::Ptr(makeSurface());
        tracker.Place(added, true, huge, c.mode, false);
        EXPECT_TRUE(near(positionOf(added), c.expected)) << positionOf(added);
        if (auto quad = std::dynamic_pointer_cast<QuadNode>(added)) {
            for (const Vec3& p : {quad->p1(), quad->p2(), quad->p3(), quad->p4()}) {
                const Vec3 w = math::TransformPoint(quad->localTransform(), p);
                EXPECT_TRUE(std::abs(w.x) <= 1000 && std::abs(w.y) <= 1000 && std::abs(w.z) <= 1000) << w;
            }
        }
        EXPECT_TRUE(PlacementTracker::IsOccupied(*tracker.Find(*added), positionOf(added)));
    }

    // A pasted group: each item is kept inside on its own.
    PlacementTracker tracker;
    tracker.Remember(makeSurface({10, 10, 0}));
    auto lead = makeSurface({50, 50, 0});
    auto other = makeSurface({1030, 60, 0});
    tracker.Place(std::vector<Node::Ptr>{lead, other}, true, kWideBox, PlacementTracker::kOwnHeightAfterCopy, true);
    EXPECT_TRUE(near(positionOf(lead), {13, 12, 0})) << positionOf(lead);
    EXPECT_TRUE(near(positionOf(other), {985, 22, 0})) << positionOf(other);
}

TEST(AdapterPlacement, StartsFromWhereTheLatestItemNowStands)
{
    PlacementTracker tracker;
    auto first = makeSurface();
    tracker.Place(first, true, kWideBox, PlacementTracker::kStartHeight, false);
    // Moved by hand after it was placed.
    first->setTransform(math::MakeTranslation(20, -10, 0));
    auto second = makeSurface();
    tracker.Place(second, true, kWideBox, PlacementTracker::kStartHeight, false);
    EXPECT_TRUE(near(positionOf(second), {23, -8, 0})) << positionOf(second);

    // A forgotten item no longer occupies its spot nor leads the pattern.
    tracker.Forget(second);
    tracker.Forget(first);
    auto third = makeSurface();
    tracker.Place(third, true, kWideBox, PlacementTracker::kStartHeight, false);
    EXPECT_TRUE(near(positionOf(third), {1, 0, 0})) << positionOf(third);

    // Kinds keep their own lists; Clear empties all of them.
    auto array = makeArray();
    tracker.Place(array, true, kWideBox, PlacementTracker::kStartHeight, false);
    EXPECT_TRUE(near(positionOf(array), {0.206, 0, 3.0})) << positionOf(array);
    tracker.Clear();
    EXPECT_EQ(tracker.Find(*third), nullptr);
}

TEST(AdapterPlacement, PasteMovesTheGroupTogetherAndKeepsHeights)
{
    struct Case
    {
        std::string name;
        int mode;
        bool clamp;
        Vec3 latest;
        Vec3 expectedLead;
    };
    // The copied items stand at (50, 50, 2) and (53, 51, 7).
    const std::vector<Case> cases = {
        // The latest surface's spot is taken: one step on, at the lead's own height.
        {"copy", PlacementTracker::kOwnHeightAfterCopy, true, {10, 10, 0}, {13, 12, 2}},
        {"cut", PlacementTracker::kOwnHeightAfterCut, true, {10, 10, 0}, {13, 12, 2}},
        // A start outside the visible box is replaced by the box centre.
        {"clamped", PlacementTracker::kOwnHeightAfterCopy, true, {500, 500, 0}, {0, 0, 2}},
        {"not clamped", PlacementTracker::kOwnHeightAfterCopy, false, {500, 500, 0}, {-97, -98, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlacementTracker tracker;
        tracker.Remember(makeSurface(c.latest));
        auto lead = makeSurface({50, 50, 2});
        auto other = makeSurface({53, 51, 7});
        tracker.Place(std::vector<Node::Ptr>{nullptr, lead, other}, true, kWideBox, c.mode, c.clamp);
        EXPECT_TRUE(near(positionOf(lead), c.expectedLead)) << positionOf(lead);
        const Vec3 delta = positionOf(lead) - Vec3{50, 50, 2};
        EXPECT_TRUE(near(positionOf(other), Vec3{53 + delta.x, 51 + delta.y, 7})) << positionOf(other);
        // Both are remembered: the pasted pair now holds its two spots.
        EXPECT_TRUE(PlacementTracker::IsOccupied(*tracker.Find(*lead), positionOf(lead)));
        EXPECT_TRUE(PlacementTracker::IsOccupied(*tracker.Find(*lead), positionOf(other)));
    }
}

TEST(AdapterPlacement, NeverMovesAnItemToANonFinitePosition)
{
    // Clamping into a box without a finite centre cannot take the point in,
    // and an unknown position of the latest item leaves nothing to step from.
    PlacementTracker tracker;
    auto pasted = makeSurface({5, 5, 1});
    tracker.Place(pasted, true, math::BBox({kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}),
                  PlacementTracker::kOwnHeightAfterCopy, true);
    EXPECT_TRUE(near(positionOf(pasted), {1, 0, 1})) << positionOf(pasted);
    EXPECT_TRUE(finite(tracker.Find(*pasted)->front().position));

    PlacementTracker::Entries& list = tracker.ListFor(*pasted);
    list.insert(list.begin(), PlacementEntry{{kNaN, 0, 0}, nullptr});
    auto next = makeSurface({5, 5, 1});
    tracker.Place(next, true, kWideBox, PlacementTracker::kStartHeight, false);
    EXPECT_TRUE(near(positionOf(next), {5, 5, 1})) << positionOf(next);

    // A null list entry or node changes nothing.
    tracker.Place(Node::Ptr(), true, kWideBox, PlacementTracker::kStartHeight, false);
    tracker.Remember(nullptr);
    tracker.Forget(nullptr);
}

TEST(AdapterPlacement, DefaultFootprintsPerKind)
{
    struct Case
    {
        std::string name;
        Node::Ptr node;
        bool metric;
        PlacementDefaults expected;
    };
    const std::vector<Case> cases = {
        {"surface metric", makeSurface(), true, {{15, 10, 0}, {3, 2, 0}, {1, 0, 0}}},
        {"surface imperial", makeSurface(), false, {{15.24, 10.668, 0}, {3.048, 2.1336, 0}, {0.9144, 0, 0}}},
        {"array metric", makeArray(), true, {{0, 0, 0}, {1, 1, 0}, {0.206, 0, 3}}},
        {"array imperial", makeArray(), false, {{0, 0, 0}, {0.9144, 0.9144, 0}, {0.206, 0, 3.048}}},
        {"other", makeNode<PhysicalNode>(), true, {{3, 3, 0}, {1.5, 1.5, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlacementDefaults d = PlacementTracker::DefaultFootprint(*c.node, c.metric);
        EXPECT_TRUE(near(d.footprint, c.expected.footprint)) << d.footprint;
        EXPECT_TRUE(near(d.step, c.expected.step)) << d.step;
        EXPECT_TRUE(near(d.start, c.expected.start)) << d.start;
    }
}

} // namespace
} // namespace quanvel
