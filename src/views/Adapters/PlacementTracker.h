#pragma once

#include "src/data/Scene/Node.h"
#include "src/math/BBoxT.h"
#include "src/math/Vector3T.h"

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace quanvel {

// Where one remembered item stands (world frame, metres).
struct PlacementEntry
{
    math::Vec3 position;
    std::shared_ptr<Node> node;
};

// A kind's default size and the pattern its new items follow.
struct PlacementDefaults
{
    math::Vec3 footprint;
    math::Vec3 step;
    math::Vec3 start;
};

// Finds a free spot for new and pasted items so that they do not land on an
// item of their kind: it remembers where the items of each node kind stand,
// steps diagonally from the latest one and wraps around inside the plan view's
// visible box. Items are kept inside the venue limits; an item is never moved
// to a position that is not finite.
class PlacementTracker
{
public:
    using Entries = std::vector<PlacementEntry>;

    // Height modes of Place.
    static constexpr int kStartHeight = 1;
    static constexpr int kOwnHeightAfterCopy = 2;
    static constexpr int kOwnHeightAfterCut = 3;
    static constexpr int kMaxSearchSteps = 100000;

    // Records the node's current position: updates its entry, else inserts a
    // new one first in its kind's list. Null is ignored.
    void Remember(const Node::Ptr& node);
    void Forget(const Node::Ptr& node);
    void Clear();

    // Moves the first non-null node to a free spot of its kind and every later
    // one by the same horizontal offset, and records them all.
    void Place(const std::vector<Node::Ptr>& nodes, bool metric, const math::BBox& box, int mode, bool clamp);
    void Place(const Node::Ptr& node, bool metric, const math::BBox& box, int mode, bool clamp);

    static PlacementDefaults DefaultFootprint(const Node& node, bool metric);

    // The steps of Place.
    Entries& ListFor(const Node& node);
    static math::Vec3 InitialPosition(const Node& node, const math::BBox& box, int mode, Entries& list,
                                      const math::Vec3& start, const math::Vec3& current, bool clamp);
    static void FindFreeSpot(const math::BBox& box, const Entries& list, const math::Vec3& step, math::Vec3& p);
    static bool IsOccupied(const Entries& list, const math::Vec3& p);
    static void TranslateNode(Node& node, const math::Vec3& offset);

    // The translation of a physical node's transform; (0, 0, 0) for any other node.
    static math::Vec3 NodePosition(const Node& node);
    // The list of the node's kind, or null when none was made yet.
    const Entries* Find(const Node& node) const;

private:
    static void Record(Entries& list, const Node::Ptr& node, const math::Vec3& position);

    std::unordered_map<std::type_index, Entries> m_lists;
};

} // namespace quanvel
