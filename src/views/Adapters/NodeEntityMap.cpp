/*
 * Records, under the identifier of each linked view, entity, adorner or node, every object linked
 * with it, and keeps an aggregate of all linked objects. Link writes both partners into each
 * other's record and each into its own, so a lookup by any identifier also finds that object
 * itself. A per-kind holders index lists the records that contain each object, which lets Unlink
 * erase it from those records alone. Records stay after unlinking and go only on Clear. Lookups
 * take the first object of a set, the one with the lowest address.
 */
#include "src/views/Adapters/NodeEntityMap.h"

#include "src/views/Render/VenueView3D.h"

namespace quanvel {

bool NodeEntityMap::Object::isNull() const
{
    switch (kind) {
    case Kind::View: return view == nullptr;
    case Kind::Adorner:
    case Kind::Entity: return entity == nullptr;
    case Kind::Node: return node == nullptr;
    }
    // Reached only for a value outside the enumerators; such an object counts as null and is never
    // linked.
    return true;
}

NodeEntityMap::Object NodeEntityMap::AsView(view::VenueView3D* view)
{
    // A null view gets identifier 0, but isNull makes Link reject it, so 0 never becomes a key
    // through these helpers.
    return Object{Kind::View, view ? view->uniqueId() : 0, view, nullptr, nullptr};
}

NodeEntityMap::Object NodeEntityMap::AsAdorner(const view::EntityPtr& adorner)
{
    return Object{Kind::Adorner, adorner ? adorner->uniqueId() : 0, nullptr, adorner, nullptr};
}

NodeEntityMap::Object NodeEntityMap::AsEntity(const view::EntityPtr& entity)
{
    return Object{Kind::Entity, entity ? entity->uniqueId() : 0, nullptr, entity, nullptr};
}

NodeEntityMap::Object NodeEntityMap::AsNode(const Node::Ptr& node)
{
    return Object{Kind::Node, node ? node->id() : 0, nullptr, nullptr, node};
}

// Used only for the aggregate. It keeps no holders entry, so the Unlink methods erase from m_all
// themselves.
void NodeEntityMap::Insert(LinkSets& sets, const Object& object)
{
    switch (object.kind) {
    case Kind::View: sets.views.insert(object.view); break;
    case Kind::Adorner: sets.adorners.insert(object.entity); break;
    case Kind::Entity: sets.entities.insert(object.entity); break;
    case Kind::Node: sets.nodes.insert(object.node); break;
    }
}

void NodeEntityMap::InsertUnder(Identifier id, const Object& object)
{
    // operator[] creates an empty record on first use.
    LinkSets& sets = m_links[id];
    bool inserted = false;
    const void* key = nullptr;
    switch (object.kind) {
    case Kind::View:
        inserted = sets.views.insert(object.view).second;
        key = object.view;
        break;
    case Kind::Adorner:
        inserted = sets.adorners.insert(object.entity).second;
        key = object.entity.get();
        break;
    case Kind::Entity:
        inserted = sets.entities.insert(object.entity).second;
        key = object.entity.get();
        break;
    case Kind::Node:
        inserted = sets.nodes.insert(object.node).second;
        key = object.node.get();
        break;
    }
    // Only a new insertion adds the identifier, so linking the same pair twice does not repeat it
    // in the holders list. Entities and adorners are both EntityPtr, but they go to separate
    // holder maps through the kind index.
    if (inserted)
        m_holders[static_cast<int>(object.kind)][key].push_back(id);
}

void NodeEntityMap::Link(const Object& a, const Object& b)
{
    if (a.isNull() || b.isNull())
        return;
    // Example: entity 5 and node 9 give record 5 the objects entity 5 and node 9, and record 9 the
    // same two objects.
    InsertUnder(a.id, b);
    InsertUnder(b.id, a);
    InsertUnder(a.id, a);
    InsertUnder(b.id, b);
    Insert(m_all, a);
    Insert(m_all, b);
}

void NodeEntityMap::LinkEntityNodeView(const view::EntityPtr& entity, const Node::Ptr& node, view::VenueView3D* view)
{
    // Three pairwise links. A null view skips only the links that involve it, so entity and node
    // are still linked to each other.
    Link(AsEntity(entity), AsNode(node));
    Link(AsEntity(entity), AsView(view));
    Link(AsNode(node), AsView(view));
}

void NodeEntityMap::LinkAdorner(const view::EntityPtr& adorner, view::VenueView3D* view, const view::EntityPtr& entity)
{
    Link(AsAdorner(adorner), AsView(view));
    Link(AsAdorner(adorner), AsEntity(entity));
    Link(AsEntity(entity), AsView(view));
}

void NodeEntityMap::LinkAdorner(const view::EntityPtr& adorner, view::VenueView3D* view, const view::EntityPtr& entity,
                                const Node::Ptr& node)
{
    // After these links every pair of adorner, view, entity and node is linked.
    LinkAdorner(adorner, view, entity);
    Link(AsAdorner(adorner), AsNode(node));
    Link(AsView(view), AsNode(node));
    Link(AsEntity(entity), AsNode(node));
}

const LinkSets* NodeEntityMap::Find(Identifier id) const
{
    const auto it = m_links.find(id);
    return it == m_links.end() ? nullptr : &it->second;
}

view::EntityPtr NodeEntityMap::EntityForId(Identifier id) const
{
    const LinkSets* sets = Find(id);
    // A std::set of shared pointers orders by address, so begin() is the lowest-addressed entity.
    return sets && !sets->entities.empty() ? *sets->entities.begin() : nullptr;
}

Node::Ptr NodeEntityMap::NodeForId(Identifier id) const
{
    const LinkSets* sets = Find(id);
    return sets && !sets->nodes.empty() ? *sets->nodes.begin() : nullptr;
}

view::EntityPtr NodeEntityMap::AdornerForId(Identifier id) const
{
    const LinkSets* sets = Find(id);
    return sets && !sets->adorners.empty() ? *sets->adorners.begin() : nullptr;
}

Node::Ptr NodeEntityMap::NodeForEntity(const view::EntityPtr& entity) const
{
    return entity ? NodeForId(entity->uniqueId()) : nullptr;
}

view::EntityPtr NodeEntityMap::EntityForNode(const Node::Ptr& node) const
{
    return node ? EntityForId(node->id()) : nullptr;
}

std::set<view::VenueView3D*> NodeEntityMap::ViewsForId(Identifier id) const
{
    const LinkSets* sets = Find(id);
    return sets ? sets->views : std::set<view::VenueView3D*>{};
}

std::set<view::EntityPtr> NodeEntityMap::AdornersForId(Identifier id) const
{
    const LinkSets* sets = Find(id);
    return sets ? sets->adorners : std::set<view::EntityPtr>{};
}

template <typename Ptr>
void NodeEntityMap::Unlink(Kind kind, const Ptr& object, std::set<Ptr> LinkSets::*member)
{
    auto& holders = m_holders[static_cast<int>(kind)];
    // Holders are keyed by raw address, the same key InsertUnder used.
    const auto found = holders.find(object.get());
    if (found == holders.end())
        return;
    for (Identifier id : found->second) {
        const auto record = m_links.find(id);
        if (record != m_links.end())
            (record->second.*member).erase(object);
    }
    // The emptied records stay in m_links, so HasRecord still reports them.
    holders.erase(found);
}

void NodeEntityMap::UnlinkEntity(const view::EntityPtr& entity)
{
    m_all.entities.erase(entity);
    Unlink(Kind::Entity, entity, &LinkSets::entities);
}

void NodeEntityMap::UnlinkNode(const Node::Ptr& node)
{
    m_all.nodes.erase(node);
    Unlink(Kind::Node, node, &LinkSets::nodes);
}

void NodeEntityMap::UnlinkAdorner(const view::EntityPtr& adorner)
{
    m_all.adorners.erase(adorner);
    Unlink(Kind::Adorner, adorner, &LinkSets::adorners);
}

void NodeEntityMap::Clear()
{
    m_links.clear();
    // All three containers are emptied together, so no holders entry names a record that is gone.
    m_all = LinkSets{};
    for (auto& holders : m_holders)
        holders.clear();
}

} // namespace quanvel
