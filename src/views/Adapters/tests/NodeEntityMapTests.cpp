#include "src/data/SelectionSet.h"
#include "src/views/Adapters/NodeEntityMap.h"
#include "src/views/Render/Entity.h"
#include "src/views/Render/VenueView3D.h"

#include <gtest/gtest.h>

using namespace quanvel;

namespace {

Node::Ptr makePlainNode()
{
    return makeNode<Node>();
}

} // namespace

// Every identifier finds itself and its partners; unlinking leaves the keys.
TEST(AdapterLinks, LookupsFromEveryKindOfIdentifier)
{
    NodeEntityMap links;
    view::VenueView3D plan;
    view::VenueView3D side;
    auto node = makePlainNode();
    auto entity = std::make_shared<view::Entity>("surface");
    auto adorner = std::make_shared<view::Entity>("handles");
    auto unlinked = std::make_shared<view::Entity>("never linked");

    links.LinkEntityNodeView(entity, node, &plan);
    links.LinkEntityNodeView(entity, node, &side);
    links.LinkAdorner(adorner, &plan, entity, node);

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
    EXPECT_EQ(links.EntityForId(plan.uniqueId()), entity);

    EXPECT_EQ(links.NodeForId(unlinked->uniqueId()), nullptr);
    EXPECT_EQ(links.NodeForEntity(nullptr), nullptr);
    EXPECT_EQ(links.EntityForNode(nullptr), nullptr);
    EXPECT_EQ(links.All().entities.size(), 1u);
    EXPECT_EQ(links.All().adorners.size(), 1u);
    EXPECT_EQ(links.All().views.size(), 2u);

    // A null partner links nothing.
    auto lonely = makePlainNode();
    links.LinkEntityNodeView(nullptr, lonely, nullptr);
    EXPECT_FALSE(links.HasRecord(lonely->id()));

    links.UnlinkAdorner(adorner);
    links.UnlinkEntity(entity);
    links.UnlinkNode(node);
    EXPECT_TRUE(links.HasRecord(node->id()));
    EXPECT_EQ(links.EntityForId(node->id()), nullptr);
    EXPECT_EQ(links.NodeForId(entity->uniqueId()), nullptr);
    EXPECT_EQ(links.AdornerForId(entity->uniqueId()), nullptr);
    EXPECT_TRUE(links.All().entities.empty());
    EXPECT_TRUE(links.All().nodes.empty());
    EXPECT_TRUE(links.All().adorners.empty());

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
        links.LinkEntityNodeView(entity, node, nullptr);
        entityAlive = entity;
        nodeAlive = node;
    }
    ASSERT_FALSE(entityAlive.expired());
    ASSERT_FALSE(nodeAlive.expired());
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
    EXPECT_EQ(links.EntityForId(node->id()), std::min(a, b));

    SelectionSet selection;
    selection.Add(a->uniqueId());
    selection.SetSelected(a->uniqueId(), true);
    selection.Add(a->uniqueId());
    EXPECT_EQ(selection.CountSelected(), 0);
}
