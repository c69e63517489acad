/*
 * Chooses positions for new or pasted scene nodes so they do not sit on earlier nodes of the same
 * dynamic type. Place takes the first non-null node as lead and starts from the latest remembered
 * position of its kind, or from the kind's default start. It then steps by the kind's default step
 * until no entry shares its x and y, wrapping inside the given box, and clamps the result to the
 * venue limits. Later nodes follow the lead's horizontal offset, and surfaces are shifted so their
 * whole box stays inside the limits. Every moved node is recorded in the lead's list, with the
 * lead first.
 */
#include "src/views/Adapters/PlacementTracker.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/data/Scene/PhysicalNode.h"
#include "src/data/Scene/QuadNode.h"
#include "src/math/Transforms.h"
#include "src/data/Scene/VenueLimits.h"

#include <algorithm>
#include <cmath>

namespace quanvel {
namespace {

bool isFinite(const math::Vec3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool outside(double v, double low, double high)
{
    // Written as a negated range test so that a NaN value counts as outside.
    return !(v >= low && v <= high);
}

// One axis of the wrap about the box centre. An axis without a usable extent
// (zero, negative or not finite) is not wrapped: the period would be zero.
double wrap(double v, double centre, double extent)
{
    if (!(extent > 0) || !std::isfinite(extent) || !std::isfinite(centre))
        return v;
    // Example: centre 0, extent 10, v 7. fmod gives 7, which is over 5, so the result is -3, the
    // same spot one period back.
    double offset = std::fmod(v - centre, extent);
    if (offset > extent / 2)
        offset -= extent;
    return centre + offset;
}

// How far a surface must move for all of it to lie inside the venue limits:
// placing its position inside is not enough, its corners reach 15 m beyond.
// Other items are points.
math::Vec3 intoVenue(const Node& node)
{
    const auto* quad = dynamic_cast<const QuadNode*>(&node);
    if (!quad)
        return {};
    const math::BBox box = quad->worldBox();
    const math::Vec3& low = box.min;
    const math::Vec3& high = box.max;
    // Per axis: a top beyond the limit shifts the box down. If its bottom would then lie below the
    // negative limit, the bottom is set on that limit instead, so the lower bound wins for a box
    // wider than the range.
    auto axis = [](double lo, double hi) {
        double shift = 0.0;
        if (hi > kVenueLimit)
            shift = kVenueLimit - hi;
        if (lo + shift < -kVenueLimit)
            shift = -kVenueLimit - lo;
        return shift;
    };
    const math::Vec3 shift{axis(low.x, high.x), axis(low.y, high.y), axis(low.z, high.z)};
    // A non-finite box gives no shift rather than moving the node to an unusable position.
    return isFinite(shift) ? shift : math::Vec3();
}

} // namespace

math::Vec3 PlacementTracker::NodePosition(const Node& node)
{
    const auto* physical = dynamic_cast<const PhysicalNode*>(&node);
    if (!physical)
        return {};
    const math::Matrix4T& m = physical->localTransform();
    // Elements 3, 7 and 11 of the local transform, divided by element 15 as the homogeneous
    // weight.
    return math::Vec3{m[3], m[7], m[11]} / m[15];
}

void PlacementTracker::Record(Entries& list, const Node::Ptr& node, const math::Vec3& position)
{
    auto it = std::find_if(list.begin(), list.end(), [&](const PlacementEntry& e) { return e.node == node; });
    // An existing entry keeps its place and a new one goes first, so the front of a list is the
    // most recently added node.
    if (it != list.end())
        it->position = position;
    else
        list.insert(list.begin(), PlacementEntry{position, node});
}

void PlacementTracker::Remember(const Node::Ptr& node)
{
    if (!node)
        return;
    Record(ListFor(*node), node, NodePosition(*node));
}

void PlacementTracker::Forget(const Node::Ptr& node)
{
    if (!node)
        return;
    // Lists are keyed by the dynamic type, so a node of a subclass has a list separate from its
    // base's.
    auto found = m_lists.find(std::type_index(typeid(*node)));
    if (found == m_lists.end())
        return;
    Entries& list = found->second;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const PlacementEntry& e) { return e.node == node; }),
               list.end());
}

void PlacementTracker::Clear()
{
    m_lists.clear();
}

PlacementTracker::Entries& PlacementTracker::ListFor(const Node& node)
{
    return m_lists[std::type_index(typeid(node))];
}

const PlacementTracker::Entries* PlacementTracker::Find(const Node& node) const
{
    auto found = m_lists.find(std::type_index(typeid(node)));
    return found == m_lists.end() ? nullptr : &found->second;
}

PlacementDefaults PlacementTracker::DefaultFootprint(const Node& node, bool metric)
{
    if (dynamic_cast<const BeamSpeakerClusterNode*>(&node)) {
        if (metric)
            return {{0, 0, 0}, {1.0, 1.0, 0}, {0.206, 0, 3.0}};
        return {{0, 0, 0}, {0.9144, 0.9144, 0}, {0.206, 0, 3.048}};
    }
    if (dynamic_cast<const QuadNode*>(&node)) {
        // Imperial: 50 by 35 feet, starting 3 feet out.
        const math::Vec3 footprint = metric ? math::Vec3{15.0, 10.0, 0} : math::Vec3{15.24, 10.668, 0};
        const math::Vec3 start = metric ? math::Vec3{1.0, 0, 0} : math::Vec3{0.9144, 0, 0};
        // Example: metric gives a 15 by 10 footprint, a step of 3 by 2, and a start 1 along x.
        return {footprint, footprint / 5.0, start};
    }
    return {{3.0, 3.0, 0}, {1.5, 1.5, 0}, {0, 0, 0}};
}

math::Vec3 PlacementTracker::InitialPosition(const Node& /*node*/, const math::BBox& box, int mode, Entries& list,
                                             const math::Vec3& start, const math::Vec3& current, bool clamp)
{
    math::Vec3 q = start;
    if (!list.empty()) {
        PlacementEntry& latest = list.front();
        // The latest node may have moved since it was recorded, so its entry is refreshed from its
        // transform before it serves as the base.
        if (latest.node)
            latest.position = NodePosition(*latest.node);
        q = latest.position;
    }
    // Any other mode keeps the height of the latest entry, or of the start when the list is empty.
    if (mode == kStartHeight)
        q.z = start.z;
    else if (mode == kOwnHeightAfterCopy || mode == kOwnHeightAfterCut)
        q.z = current.z;

    // Only x and y are tested. A point outside the box moves to the box's centre and keeps its
    // height.
    if (clamp && (outside(q.x, box.min.x, box.max.x) || outside(q.y, box.min.y, box.max.y))) {
        const math::Vec3 centre = (box.min + box.max) / 2.0;
        // A box without a finite centre cannot take the point in.
        if (std::isfinite(centre.x) && std::isfinite(centre.y)) {
            q.x = centre.x;
            q.y = centre.y;
        }
    }
    return q;
}

bool PlacementTracker::IsOccupied(const Entries& list, const math::Vec3& p)
{
    // Exact equality on x and y only; heights are ignored.
    return std::any_of(list.begin(), list.end(),
                       [&](const PlacementEntry& e) { return e.position.x == p.x && e.position.y == p.y; });
}

void PlacementTracker::FindFreeSpot(const math::BBox& box, const Entries& list, const math::Vec3& step,
                                    math::Vec3& p)
{
    const math::Vec3 centre = (box.min + box.max) / 2.0;
    const double width = box.max.x - box.min.x;
    const double depth = box.max.y - box.min.y;
    // Stops after kMaxSearchSteps even if the spot is still taken, so a full box cannot loop
    // forever. A zero width or depth leaves that axis unwrapped.
    for (int i = 0; i < kMaxSearchSteps && IsOccupied(list, p); ++i) {
        p += step;
        p = {wrap(p.x, centre.x, width), wrap(p.y, centre.y, depth), p.z};
    }
}

void PlacementTracker::TranslateNode(Node& node, const math::Vec3& offset)
{
    auto* physical = dynamic_cast<PhysicalNode*>(&node);
    if (!physical)
        return;
    // A non-physical node is left unchanged. The offset is applied to a copy of the local
    // transform, which then replaces it.
    math::Matrix4T m = physical->localTransform();
    math::Translate(m, offset.x, offset.y, offset.z);
    physical->setTransform(m);
}

void PlacementTracker::Place(const std::vector<Node::Ptr>& nodes, bool metric, const math::BBox& box, int mode,
                             bool clamp)
{
    auto first = std::find_if(nodes.begin(), nodes.end(), [](const Node::Ptr& n) { return n != nullptr; });
    if (first == nodes.end())
        return;
    const Node::Ptr& lead = *first;
    const PlacementDefaults defaults = DefaultFootprint(*lead, metric);
    Entries& list = ListFor(*lead);
    const math::Vec3 current = NodePosition(*lead);
    math::Vec3 p = InitialPosition(*lead, box, mode, list, defaults.start, current, clamp);
    FindFreeSpot(box, list, defaults.step, p);
    p = ClampToVenueLimits(p);
    // A non-finite result is logged, and the lead stays where it was.
    if (!isFinite(p)) {
        TidewellLogger::instance().log(LogLevel::Warning,
                                       QStringLiteral("No finite free spot for %1: it keeps its position")
                                           .arg(QString::fromStdString(lead->name())));
        p = current;
    }

    // The lead moves on all three axes; the followers below take only delta's x and y.
    const math::Vec3 delta = p - current;
    TranslateNode(*lead, delta);
    const math::Vec3 leadShift = intoVenue(*lead);
    TranslateNode(*lead, leadShift);
    // p follows the lead's shift, so the lead's recorded entry matches where the lead ended up.
    p += leadShift;
    for (auto it = std::next(first); it != nodes.end(); ++it) {
        const Node::Ptr& node = *it;
        if (!node)
            continue;
        const math::Vec3 from = NodePosition(*node);
        const math::Vec3 to = ClampToVenueLimits(from + math::Vec3{delta.x, delta.y, 0});
        // A follower whose clamped target is not finite keeps its position but is still pushed
        // inside the venue.
        if (isFinite(to))
            TranslateNode(*node, to - from);
        TranslateNode(*node, intoVenue(*node));
        // Followers go into the lead's list, whatever their own type.
        Record(list, node, NodePosition(*node));
    }
    // Recorded last, the lead ends at the front of the list and becomes the base of the next
    // placement.
    Record(list, lead, p);
}

void PlacementTracker::Place(const Node::Ptr& node, bool metric, const math::BBox& box, int mode, bool clamp)
{
    Place(std::vector<Node::Ptr>{node}, metric, box, mode, clamp);
}

} // namespace quanvel
