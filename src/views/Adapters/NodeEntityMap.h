#pragma once

#include "src/data/Scene/Node.h"
#include "src/views/Render/Entity.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace quanvel {

namespace view {
class VenueView3D;
}

// The objects linked with one identifier, each set ordered by address and
// holding each object once. The shared pointers keep what is linked alive.
struct LinkSets
{
    std::set<view::VenueView3D*> views;
    std::set<view::EntityPtr> adorners;
    std::set<view::EntityPtr> entities;
    std::set<Node::Ptr> nodes;
};

// Which node a view entity shows, in which views, and which adorners belong to
// it. A list row names a node, a mouse action an entity and a view, a command a
// node: every identifier finds itself and each of its partners here. Nodes,
// entities, adorners and views share one identifier counter, so the kinds
// never collide as keys.
class NodeEntityMap
{
public:
    using Identifier = std::uint64_t;

    // One entity drawn in one view for one node.
    void LinkEntityNodeView(const view::EntityPtr& entity, const Node::Ptr& node, view::VenueView3D* view);
    // An adorner of an entity in one view, for an entity without a node.
    void LinkAdorner(const view::EntityPtr& adorner, view::VenueView3D* view, const view::EntityPtr& entity);
    // The same, also linking all three with the entity's node.
    void LinkAdorner(const view::EntityPtr& adorner, view::VenueView3D* view, const view::EntityPtr& entity,
                     const Node::Ptr& node);

    // For a node's identifier its entity, for an entity's identifier the
    // entity itself; empty when none is linked. With several, the first by
    // address.
    view::EntityPtr EntityForId(Identifier id) const;
    // For an entity's identifier its node, for a node's identifier the node.
    Node::Ptr NodeForId(Identifier id) const;
    view::EntityPtr AdornerForId(Identifier id) const;
    Node::Ptr NodeForEntity(const view::EntityPtr& entity) const;
    view::EntityPtr EntityForNode(const Node::Ptr& node) const;
    // Every view linked with the identifier (empty when none).
    std::set<view::VenueView3D*> ViewsForId(Identifier id) const;
    // The adorners linked with the identifier (empty when none).
    std::set<view::EntityPtr> AdornersForId(Identifier id) const;

    // Erase the object from every record; the identifiers stay as keys.
    void UnlinkEntity(const view::EntityPtr& entity);
    void UnlinkNode(const Node::Ptr& node);
    void UnlinkAdorner(const view::EntityPtr& adorner);

    void Clear();

    // Everything linked anywhere.
    const LinkSets& All() const { return m_all; }
    bool HasRecord(Identifier id) const { return m_links.count(id) != 0; }

private:
    enum class Kind { View, Adorner, Entity, Node };
    struct Object
    {
        Kind kind;
        Identifier id;
        view::VenueView3D* view = nullptr;
        view::EntityPtr entity;
        Node::Ptr node;
        bool isNull() const;
    };
    static Object AsView(view::VenueView3D* view);
    static Object AsAdorner(const view::EntityPtr& adorner);
    static Object AsEntity(const view::EntityPtr& entity);
    static Object AsNode(const Node::Ptr& node);

    // Enters a and b under each other's identifier, under their own and in
    // the aggregate; nothing when either is null.
    void Link(const Object& a, const Object& b);
    // Enters the object in the record of the identifier and notes that the
    // record holds it.
    void InsertUnder(Identifier id, const Object& object);
    static void Insert(LinkSets& sets, const Object& object);
    const LinkSets* Find(Identifier id) const;
    // Erases the object of that kind from the records that hold it.
    template <typename Ptr>
    void Unlink(Kind kind, const Ptr& object, std::set<Ptr> LinkSets::*member);

    // Hashed: the records of removed objects stay, so an ordered map would
    // grow deeper with every edit of a session.
    std::unordered_map<Identifier, LinkSets> m_links;
    LinkSets m_all;
    // Per kind, for every linked object, the identifiers of the records that
    // hold it: unlinking visits those records only, not every record.
    std::unordered_map<const void*, std::vector<Identifier>> m_holders[4];
};

} // namespace quanvel
