/*
 * Exercises the four-cornered surface node. The checks cover its defaults, the thirteen-key
 * property map and its round trip through the node factory, and reader failure on a missing or
 * malformed key. They also cover ray hit and occlusion tests under its local transform, agreement
 * between the node and the engine's snapshot copy, and registration with whichever acoustics
 * engine the application object holds. Every test starts from the same 10 by 10 square in the z =
 * 0 plane. Most rays point straight down from z = 10, so each expected distance follows from the
 * transform's z offset alone.
 */
#include "acoustics/engine/SurfaceSnapshot.h"
#include "src/data/Scene/CurrentAcousticsEngine.h"
#include "src/data/Scene/NodeFactory.h"
#include "src/data/Scene/QuadNode.h"
#include "src/data/tests/FakeEngine.h"
#include "src/math/Transforms.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

using namespace quanvel;

namespace {

// Corners (0,0,0), (10,0,0), (10,10,0), (0,10,0) put the surface over x and y from 0 to 10 at z =
// 0. The trailing 1.2 and 0.25 come back as listener height and rotation Z in the round-trip test.
std::shared_ptr<QuadNode> square()
{
    return QuadNode::create("Floor", {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, QColor(255, 128, 0), 1.2, 0.25);
}

// Starts from a default-constructed matrix, which the defaults test equates with the node's
// initial transform. The offset lands in the last column, as the check that element (1, 3) reads 2
// after translation(1, 2, 3) shows.
math::Matrix4T translation(double x, double y, double z)
{
    math::Matrix4T m;
    math::Translate(m, x, y, z);
    return m;
}

// A unit direction along -z, so a ray from height h meets the plane z = c after h - c units.
const math::Vec3 down(0, 0, -1);

} // namespace

TEST(QuadNode, NewSurfaceDefaults)
{
    auto q = square();
    EXPECT_FALSE(q->isLocked());
    EXPECT_TRUE(q->isVisible());
    EXPECT_FALSE(q->isTransparent());
    EXPECT_TRUE(q->isListenerHeightEnabled());
    EXPECT_EQ(q->localTransform().elements(), math::Matrix4T().elements());
    EXPECT_EQ(q->typeName(), "QuadNode");
    EXPECT_EQ(q->self(), q);
}

TEST(QuadNode, PropertyMapHasItsThirteenKeysAndReadsBack)
{
    auto q = square();
    q->setLocked(true);
    q->setTransparent(true);
    q->setListenerHeightEnabled(false);
    q->setP3({10, 10, 1.0 / 3.0});
    q->setTransform(translation(1, 2, 3));
    PropertyMap map;
    q->getProperties(map);
    std::vector<std::string> keys;
    for (const auto& entry : map)
        keys.push_back(entry.first);
    // The expected keys are in alphabetical order, so the test also fixes the map's iteration
    // order, not just its contents.
    EXPECT_EQ(keys, (std::vector<std::string>{"Color", "ListenerHeight", "ListenerHeightEnabled", "Locked", "Name",
                                              "P1", "P2", "P3", "P4", "RotationZ", "Transform", "Transparent",
                                              "Visible"}));
    EXPECT_EQ(map.at("Color"), "(255,128,0,255)");
    // One third is written with six significant digits, so what is read back is 0.333333 rather
    // than the exact value.
    EXPECT_EQ(map.at("P3"), "(10,10,0.333333)");

    auto read = std::dynamic_pointer_cast<QuadNode>(NodeFactory::create("QuadNode", map));
    ASSERT_TRUE(read);
    // The reader builds a new node with its own identifier; only the stored properties carry over.
    EXPECT_NE(read->id(), q->id());
    EXPECT_EQ(read->name(), "Floor");
    EXPECT_TRUE(read->isLocked());
    EXPECT_TRUE(read->isVisible());
    EXPECT_TRUE(read->isTransparent());
    EXPECT_FALSE(read->isListenerHeightEnabled());
    EXPECT_EQ(read->color(), QColor(255, 128, 0));
    EXPECT_DOUBLE_EQ(read->listenerHeight(), 1.2);
    EXPECT_DOUBLE_EQ(read->rotationZ(), 0.25);
    EXPECT_DOUBLE_EQ(read->p3().z, 0.333333);  // six significant digits
    EXPECT_DOUBLE_EQ(read->localTransform()(1, 3), 2.0);
    PropertyMap again;
    read->getProperties(again);
    // Writing the read node again must give the identical map, so the text form is stable after
    // one round trip.
    EXPECT_EQ(again, map);
}

TEST(QuadNode, ReaderFailsAtTheFirstMissingKey)
{
    auto q = square();
    PropertyMap map;
    q->getProperties(map);

    // A null value erases the key, any other value overwrites it with that text. made says whether
    // a node must still come back, and logged names the message that must appear.
    struct Case { const char* key; const char* value; bool made; const char* logged; };
    const Case cases[] = {
        {"P3", nullptr, false, "Unable to read property P3"},
        {"Color", "(1, 2, 3, 4)", false, "Unable to read property Color"},
        {"ListenerHeight", "high", false, "Unable to read property ListenerHeight"},
        {"Transform", nullptr, false, "Unable to read property Transform"},
        {"Name", nullptr, false, "Unable to read property Name"},
        {"Visible", nullptr, false, "Unable to read property Visible"},
        {"Locked", "yes", true, nullptr},
    };
    for (const auto& c : cases) {
        quanvel::test::LogCapture log;
        // Each case starts from an untouched copy, so only one key is damaged at a time.
        PropertyMap damaged = map;
        if (c.value)
            damaged[c.key] = c.value;
        else
            damaged.erase(c.key);
        auto node = std::dynamic_pointer_cast<QuadNode>(QuadNode::read(damaged));
        EXPECT_EQ(static_cast<bool>(node), c.made) << c.key;
        const auto texts = log.texts();
        if (c.logged) {
            EXPECT_NE(std::find(texts.begin(), texts.end(), c.logged), texts.end()) << c.key;
        } else {
            EXPECT_TRUE(texts.empty()) << c.key;
        }
        if (node) {
            // Locked set to "yes" still yields a node with no log, and the node reads as not
            // locked.
            EXPECT_FALSE(node->isLocked());
        }
    }
}

TEST(QuadNode, HitTestFindsEitherTriangle)
{
    auto q = square();
    const math::Matrix4T identity;
    // The points (7,3) and (3,7) lie on opposite sides of the line x = y across the square, and
    // (12,5) lies outside it.
    auto hit = q->hitTest(math::Ray({7, 3, 10}, down), identity, identity);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, q);
    // The distance is 10 because the ray starts at z = 10 and, under the identity, the surface
    // sits at z = 0.
    EXPECT_DOUBLE_EQ(hit->distance, 10.0);
    EXPECT_DOUBLE_EQ(hit->worldPoint.x, 7.0);
    EXPECT_DOUBLE_EQ(hit->worldPoint.z, 0.0);
    EXPECT_TRUE(q->hitTest(math::Ray({3, 7, 10}, down), identity, identity));
    EXPECT_FALSE(q->hitTest(math::Ray({12, 5, 10}, down), identity, identity));

    // The screen point is the world point through the world-to-screen matrix.
    hit = q->hitTest(math::Ray({7, 3, 10}, down), translation(100, 0, 0), identity);
    ASSERT_TRUE(hit);
    EXPECT_DOUBLE_EQ(hit->screenPoint.x, 107.0);
}

TEST(QuadNode, OcclusionUsesTheSurfaceTransform)
{
    auto q = square();
    q->setTransform(translation(0, 0, 3));
    const math::Ray ray({7, 3, 10}, down);
    // With the surface lifted to z = 3 the hit lies 7 units down the ray: a limit of exactly 7 is
    // not enough, 7.5 is, and 0 never is.
    EXPECT_FALSE(q->intersects(ray, 7.0));  // strictly nearer only
    EXPECT_TRUE(q->intersects(ray, 7.5));
    EXPECT_FALSE(q->intersects(ray, 0.0));
    EXPECT_FALSE(q->intersects(math::Ray({12, 5, 10}, down), 100.0));
    // Given the inverse of the local transform as third argument, the hit test reports the same
    // 7-unit distance the occlusion test used.
    auto hit = q->hitTest(ray, math::Matrix4T(), math::Inverse(q->localTransform()));
    ASSERT_TRUE(hit);
    EXPECT_DOUBLE_EQ(hit->distance, 7.0);
}

TEST(QuadNode, OcclusionFollowsEveryTransformChange)
{
    auto q = square();
    const math::Ray ray({7, 3, 10}, down);
    EXPECT_TRUE(q->intersects(ray, 10.5));
    // At z = -1 the hit is 11 away, so 10.5 now falls short and 11.5 reaches it.
    q->setTransform(translation(0, 0, -1));
    EXPECT_FALSE(q->intersects(ray, 10.5));
    EXPECT_TRUE(q->intersects(ray, 11.5));

    PropertyMap map;
    q->getProperties(map);
    // A transform set through setProperties must reach the occlusion test as setTransform does. At
    // z = 2 the hit is 8 away, between 7.5 and 8.5.
    setProperty(map, PhysicalNode::kTransform, translation(0, 0, 2));
    ASSERT_TRUE(q->setProperties(map));
    EXPECT_TRUE(q->intersects(ray, 8.5));
    EXPECT_FALSE(q->intersects(ray, 7.5));

    // A singular transform fails every test until it is replaced.
    math::Matrix4T flat;
    // Zeroing the z scale makes the matrix non-invertible. The test throws domain_error on each
    // call, not only the first, and setting a regular transform restores normal answers.
    flat(2, 2) = 0.0;
    q->setTransform(flat);
    EXPECT_THROW(q->intersects(ray, 100.0), std::domain_error);
    EXPECT_THROW(q->intersects(ray, 100.0), std::domain_error);
    q->setTransform(math::Matrix4T());
    EXPECT_TRUE(q->intersects(ray, 10.5));
}

// The engine takes the surface's corners and transform once per calculation
// and tests its copy: every ray must get the surface's own answer.
TEST(QuadNode, TheEnginesCopyAnswersAsTheSurface)
{
    auto q = square();
    // A translation with rotations about both Z and X, so any difference in how the copy applies
    // the transform shows up on some ray.
    math::Matrix4T turned = translation(3, -2, 4);
    math::RotateZ(turned, 0.7);
    math::RotateX(turned, 0.3);
    q->setTransform(turned);
    const std::vector<std::weak_ptr<acoustics::ISurface>> list{q};
    const acoustics::SurfaceSnapshot copy(list);
    ASSERT_EQ(copy.quadCount(), 1u);
    int hits = 0;
    // Every ray aims from a grid of origins at z = 12 toward (6, 4, -2), with four distance limits
    // each. More than 100 hits are required so the agreement does not rest on misses alone.
    for (double x = -4.0; x <= 16.0; x += 0.37)
        for (double y = -6.0; y <= 14.0; y += 0.41)
        {
            const math::Vec3 origin(x, y, 12.0);
            const math::Vec3 target(6.0, 4.0, -2.0);
            const math::Ray ray(origin, target - origin);
            for (const double maxDistance : {5.0, 9.0, 12.0, 40.0})
            {
                const bool own = q->intersects(ray, maxDistance);
                hits += own ? 1 : 0;
                ASSERT_EQ(copy.intersects(ray, maxDistance), own) << x << ", " << y << " up to " << maxDistance;
            }
        }
    EXPECT_GT(hits, 100);

    // A surface that cannot be placed fails its own test and blocks nothing.
    math::Matrix4T flat;
    flat(2, 2) = 0.0;
    q->setTransform(flat);
    // The snapshot is taken after the singular transform is set, and it must report no occlusion
    // instead of throwing.
    const acoustics::SurfaceSnapshot flattened(list);
    EXPECT_FALSE(flattened.intersects(math::Ray({7, 3, 10}, down), 100.0));
}

TEST(QuadNode, RegistersWithTheEngineWhileInTheTree)
{
    auto root = makeNode<Node>();
    auto other = makeNode<Node>();
    {
        // Without an application object nothing registers, and nothing fails.
        auto q = square();
        root->addChild(q);
        root->removeChild(0);
    }
    // From here the application object holds an engine that counts surface adds and removes.
    quanvel::test::AppWithFakeEngine app;
    auto q = square();
    root->addChild(q);
    EXPECT_EQ(app.engine->surfaceAdds, 1);
    ASSERT_EQ(app.engine->surfaces.size(), 1u);
    EXPECT_EQ(app.engine->surfaces[0], static_cast<const acoustics::ISurface*>(q.get()));
    // Moving the surface to another parent detaches and re-attaches it, giving one remove and a
    // second add.
    other->addChild(q);
    EXPECT_EQ(app.engine->surfaceRemoves, 1);
    EXPECT_EQ(app.engine->surfaceAdds, 2);
    // Removing it from its last parent leaves the engine holding no surfaces.
    other->removeChild(0);
    EXPECT_EQ(app.engine->surfaceRemoves, 2);
    EXPECT_TRUE(app.engine->surfaces.empty());
}

// The shell replaces the engine on New and Open: nodes attached afterwards
// register with the new one, and without an application object there is none.
TEST(QuadNode, RegistersWithTheEngineTheApplicationHoldsNow)
{
    // Before any application object exists, there is no current engine.
    EXPECT_EQ(CurrentAcousticsEngine(), nullptr);
    quanvel::test::AppWithFakeEngine app;
    EXPECT_EQ(CurrentAcousticsEngine(), app.engine);
    auto root = makeNode<Node>();
    root->addChild(square());
    auto replacement = std::make_shared<quanvel::test::FakeEngine>();
    // Only surfaces attached after setEngine reach the replacement; the first square stays counted
    // by the old engine alone.
    app.app.setEngine(replacement);
    EXPECT_EQ(CurrentAcousticsEngine(), replacement);
    auto q = square();
    root->addChild(q);
    EXPECT_EQ(app.engine->surfaceAdds, 1);
    EXPECT_EQ(replacement->surfaceAdds, 1);
    ASSERT_EQ(replacement->surfaces.size(), 1u);
    EXPECT_EQ(replacement->surfaces[0], static_cast<const acoustics::ISurface*>(q.get()));
}
