/*
 * Tests of NodeEntityMap, which ties scene nodes, their view entities, the adorners drawn for them
 * and the views that show them, so that an identifier of any of these finds its partners. A helper
 * links one item the way the venue tab links a surface, and each test builds its own map from it.
 * The tests check lookups from each kind of identifier, that the map's shared pointers keep linked
 * objects alive, that ties between several partners go to the lowest address, and that unlinking
 * in any order the adapters use removes the object from every record. Records keyed by an unlinked
 * identifier stay until Clear.
 */
#include "src/data/SelectionSet.h"
#include "src/views/Adapters/NodeEntityMap.h"
#include "src/views/Render/Entity.h"
#include "src/views/Render/VenueView3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace quanvel;

namespace {

Node::Ptr makePlainNode()
{
    return makeNode<Node>();
}

// A node with its entity in both views and its handles in the plan, linked as
// the venue tab links a surface.
struct LinkedItem
{
    Node::Ptr node;
    std::shared_ptr<view::Entity> entity;
    std::shared_ptr<view::Entity> adorner;
};

// The entity is linked once per view, so the node's views set holds both plan and side; the
// adorner is linked in the plan only, which is why its own views set later holds just the plan.
LinkedItem linkItem(NodeEntityMap& links, view::VenueView3D& plan, view::VenueView3D& side, const std::string& name)
{
    LinkedItem item{makePlainNode(), std::make_shared<view::Entity>(name),
                    std::make_shared<view::Entity>(name + " handles")};
    links.LinkEntityNodeView(item.entity, item.node, &plan);
    links.LinkEntityNodeView(item.entity, item.node, &side);
    links.LinkAdorner(item.adorner, &plan, item.entity, item.node);
    return item;
}

} // namespace

// Every identifier finds itself and its partners; unlinking leaves the keys.
TEST(AdapterLinks, LookupsFromEveryKindOfIdentifier)
{
    NodeEntityMap links;
    view::VenueView3D plan;
    view::VenueView3D side;
    const auto [node, entity, adorner] = linkItem(links, plan, side, "surface");
    auto unlinked = std::make_shared<view::Entity>("never linked");

    EXPECT_EQ(links.EntityForId(node->id()), entity);
    EXPECT_EQ(links.EntityForId(entity->uniqueId()), entity);
    EXPECT_EQ(links.NodeForId(entity->uniqueId()), node);
    EXPECT_EQ(links.NodeForId(node->id()), node);
    EXPECT_EQ(links.NodeForId(adorner->uniqueId()), node);
    EXPECT_EQ(links.NodeForEntity(entity), node);
    EXPECT_EQ(links.EntityForNode(node), entity);
    EXPECT_EQ(links.AdornerForId(entity->uniqueId()), adorner);
    EXPECT_EQ(links.AdornerForId(node->id()), adorner);
    EXPECT_EQ(links.ViewsForId(node->id()), (std::set<view::VenueView3D*>{&plan, &side}));
    EXPECT_EQ(links.ViewsForId(adorner->uniqueId()), (std::set<view::VenueView3D*>{&plan}));
    // A view's own identifier resolves through the entities linked in it; with a single item that
    // entity is the only candidate.
    EXPECT_EQ(links.EntityForId(plan.uniqueId()), entity);

    EXPECT_EQ(links.NodeForId(unlinked->uniqueId()), nullptr);
    EXPECT_EQ(links.NodeForEntity(nullptr), nullptr);
    EXPECT_EQ(links.EntityForNode(nullptr), nullptr);
    // One item gives one entity and one adorner, but two views, because the same entity was linked
    // in both.
    EXPECT_EQ(links.All().entities.size(), 1u);
    EXPECT_EQ(links.All().adorners.size(), 1u);
    EXPECT_EQ(links.All().views.size(), 2u);

    // A null partner links nothing.
    auto lonely = makePlainNode();
    // Without an entity nothing is recorded, not even an empty record for the node.
    links.LinkEntityNodeView(nullptr, lonely, nullptr);
    EXPECT_FALSE(links.HasRecord(lonely->id()));

    links.UnlinkAdorner(adorner);
    links.UnlinkEntity(entity);
    links.UnlinkNode(node);
    // After all three unlinks the node's record still exists, but every lookup through it comes
    // back null.
    EXPECT_TRUE(links.HasRecord(node->id()));
    EXPECT_EQ(links.EntityForId(node->id()), nullptr);
    EXPECT_EQ(links.NodeForId(entity->uniqueId()), nullptr);
    EXPECT_EQ(links.AdornerForId(entity->uniqueId()), nullptr);
    EXPECT_TRUE(links.All().entities.empty());
    EXPECT_TRUE(links.All().nodes.empty());
    EXPECT_TRUE(links.All().adorners.empty());

    // Clear drops the records and views that unlinking leaves behind.
    links.Clear();
    EXPECT_FALSE(links.HasRecord(node->id()));
    EXPECT_TRUE(links.All().views.empty());
}

// Linked objects stay alive while linked, and die once unlinked.
TEST(AdapterLinks, LinksKeepTheirObjectsAlive)
{
    NodeEntityMap links;
    std::weak_ptr<view::Entity> entityAlive;
    std::weak_ptr<Node> nodeAlive;
    {
        auto node = makePlainNode();
        auto entity = std::make_shared<view::Entity>("surface");
        // A null view still links entity and node; the map's shared pointers are then the only
        // owners once the block ends.
        links.LinkEntityNodeView(entity, node, nullptr);
        entityAlive = entity;
        nodeAlive = node;
    }
    ASSERT_FALSE(entityAlive.expired());
    ASSERT_FALSE(nodeAlive.expired());
    // The lock() results are temporaries, so after each call the map held the last share and
    // dropping it frees the object.
    links.UnlinkEntity(entityAlive.lock());
    links.UnlinkNode(nodeAlive.lock());
    EXPECT_TRUE(entityAlive.expired());
    EXPECT_TRUE(nodeAlive.expired());
}

// With several entities under one identifier the first by address is returned.
TEST(AdapterLinks, SeveralPartnersGiveTheFirstByAddress)
{
    NodeEntityMap links;
    auto node = makePlainNode();
    auto a = std::make_shared<view::Entity>("a");
    auto b = std::make_shared<view::Entity>("b");
    links.LinkEntityNodeView(a, node, nullptr);
    links.LinkEntityNodeView(b, node, nullptr);
    // std::min on shared pointers compares the stored addresses, matching the map's tie rule.
    EXPECT_EQ(links.EntityForId(node->id()), std::min(a, b));

    // A second Add of an identifier already in the set leaves it counted as unselected.
    SelectionSet selection;
    selection.Add(a->uniqueId());
    selection.SetSelected(a->uniqueId(), true);
    selection.Add(a->uniqueId());
    EXPECT_EQ(selection.CountSelected(), 0);
}

// Unlinking in each order the adapters use, with a second item sharing the
// views: what was unlinked is gone from every record that held it (its own,
// its partners', the views'), the other item keeps all its links, and the
// same node linked again afterwards (the undo of a delete) is found again.
TEST(AdapterLinks, UnlinkingLeavesNoRecordHoldingTheObject)
{
    enum Step { Adorner, Entity, Node };
    const struct
    {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"entity then node, as a removal", {Adorner, Entity, Node}},
        {"node then entity", {Node, Entity}},
        {"adorner alone, as a deselection", {Adorner}},
        {"entity alone", {Entity}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NodeEntityMap links;
        view::VenueView3D plan;
        view::VenueView3D side;
        const auto [node, entity, adorner] = linkItem(links, plan, side, "a");
        const auto [otherNode, otherEntity, otherAdorner] = linkItem(links, plan, side, "b");

        bool adornerGone = false, entityGone = false, nodeGone = false;
        // Steps run in the case's order; the flags record which objects must then be absent
        // everywhere.
        for (Step step : c.steps) {
            if (step == Adorner)
                links.UnlinkAdorner(adorner), adornerGone = true;
            if (step == Entity)
                links.UnlinkEntity(entity), entityGone = true;
            if (step == Node)
                links.UnlinkNode(node), nodeGone = true;
        }

        // Both views and the other item's identifiers are included, so a stale link left in a
        // partner's or a view's record would be caught.
        const std::vector<std::uint64_t> ids{node->id(),        entity->uniqueId(), adorner->uniqueId(),
                                             plan.uniqueId(),   side.uniqueId(),    otherNode->id(),
                                             otherEntity->uniqueId()};
        for (std::uint64_t id : ids) {
            if (entityGone) {
                EXPECT_NE(links.EntityForId(id), entity) << id;
            }
            if (nodeGone) {
                EXPECT_NE(links.NodeForId(id), node) << id;
            }
            if (adornerGone) {
                // AdornersForId gives a set, so membership is checked rather than a single result.
                EXPECT_EQ(links.AdornersForId(id).count(adorner), 0u) << id;
            }
        }
        EXPECT_EQ(links.EntityForId(node->id()), entityGone ? nullptr : entity);
        EXPECT_EQ(links.NodeForId(entity->uniqueId()), nodeGone ? nullptr : node);
        EXPECT_EQ(links.AdornerForId(entity->uniqueId()), adornerGone ? nullptr : adorner);
        EXPECT_EQ(links.All().entities.count(entity), entityGone ? 0u : 1u);
        EXPECT_EQ(links.All().nodes.count(node), nodeGone ? 0u : 1u);
        EXPECT_EQ(links.All().adorners.count(adorner), adornerGone ? 0u : 1u);
        // Unlinking never removes the records keyed by the item's own identifiers.
        EXPECT_TRUE(links.HasRecord(node->id()));
        EXPECT_TRUE(links.HasRecord(entity->uniqueId()));

        // The other item is untouched.
        EXPECT_EQ(links.EntityForId(otherNode->id()), otherEntity);
        EXPECT_EQ(links.NodeForId(otherEntity->uniqueId()), otherNode);
        EXPECT_EQ(links.AdornerForId(otherNode->id()), otherAdorner);
        EXPECT_EQ(links.ViewsForId(otherNode->id()), (std::set<view::VenueView3D*>{&plan, &side}));

        // Linked again with a new entity, the node is found through it, and
        // unlinking the new entity does not take the node's new links along.
        auto again = std::make_shared<view::Entity>("a again");
        // When the old entity is still linked, the node has two entities and the lookup gives the
        // lower address of the two.
        links.LinkEntityNodeView(again, node, &plan);
        EXPECT_EQ(links.EntityForId(node->id()), entityGone ? again : std::min(entity, again));
        EXPECT_EQ(links.NodeForId(again->uniqueId()), node);
        links.UnlinkEntity(again);
        // The node's new link to the plan survives unlinking the new entity, so the plan still
        // resolves to the lower address of the two nodes linked through it, even in the cases that
        // had unlinked the node.
        EXPECT_EQ(links.NodeForId(plan.uniqueId()), std::min(node, otherNode));
        EXPECT_EQ(links.EntityForId(node->id()), entityGone ? nullptr : entity);
    }
}
