/*
 * Checks how a loudspeaker module turns its faces into a centring transform and a bounding box,
 * and how copying a prototype links drivers to transformers and polars. quad gives a face 1 wide
 * in x and 2 deep in y, rising from z0 to z1. prototypeWithDriverAt sets the model first and the
 * faces second. Copying it is what produces the linked tree with moved drivers, while the
 * prototype itself stays unlinked.
 */
#include "acoustics/packages/LoudspeakerImpl.h"

#include "src/math/Transforms.h"

#include <gtest/gtest.h>

using namespace quanvel::acoustics;
using quanvel::math::Vec3;

namespace {
// The first point is (0, 0, z0), which for z0 = 0 sits on the origin and is left out of the box.
DXFFace quad(double z0, double z1)
{
    return DXFFace(0, {{0, 0, z0}, {1, 0, z0}, {1, 2, z1}, {0, 2, z1}});
}

/// A prototype with one polar, one transformer and one driver at z.
std::shared_ptr<LoudspeakerImpl> prototypeWithDriverAt(double z)
{
    auto m = std::make_shared<LoudspeakerImpl>();
    // The first argument is 90 degrees converted to radians.
    auto polar = std::make_shared<Polar>(90 * 0.017453292519943295, 28);
    polar->setId(1);
    auto driver = std::make_shared<Transducer>("D", 0, 7, 1);
    driver->setPosition({0.1, 0, z});
    EXPECT_TRUE(m->setModel({polar}, {driver}, {std::make_shared<Transformer>("T", 7, 100)}));
    m->setFaces({quad(0, 1.2)});
    return m;
}
} // namespace

TEST(HardwareComponent, FacesAreCentredAndGiveTheBox)
{
    struct Case { double z0, z1, translation, min, max; };
    // Both cases expect a z translation of minus half the height: 1.2 gives -0.6 and 1.0 gives
    // -0.5, so the second box runs from 0 to 1.
    for (const auto& c : {Case{0, 1.2, -0.6, -0.6, 0.6}, Case{0.5, 1.5, -0.5, 0.0, 1.0}})
    {
        LoudspeakerImpl m;
        m.setFaces({quad(c.z0, c.z1)});
        EXPECT_NEAR(m.getCentringMatrix()(2, 3), c.translation, 1e-12);
        EXPECT_NEAR(m.getBoundingBox().min.z, c.min, 1e-12);
        EXPECT_NEAR(m.getBoundingBox().max.z, c.max, 1e-12);
        EXPECT_NEAR(m.getHeight(), c.z1 - c.z0, 1e-12);
        EXPECT_NEAR(m.getWidth(), 1.0, 1e-12);
        EXPECT_NEAR(m.getDepth(), 2.0, 1e-12);
        // The stored faces are moved as well: the first corner goes from z0 to z0 plus the
        // translation.
        EXPECT_NEAR(m.getFaces()[0].points[0].z, c.z0 + c.translation, 1e-12);
    }
}

TEST(HardwareComponent, AFirstPointAtTheOriginDoesNotCount)
{
    // The origin as first point is ignored, so the box starts at (1, 1, 1); with it, the minimum x
    // would be 0.
    const auto b = boundingBoxOf({DXFFace(0, {{0, 0, 0}, {1, 1, 1}, {2, 3, 4}})});
    EXPECT_EQ(b.min.x, 1.0);
    EXPECT_EQ(b.max.z, 4.0);
}

TEST(HardwareComponent, BoundingBoxMapsOnlyTheTwoCorners)
{
    LoudspeakerImpl m;
    // Centred, the box runs from (0, 0, 0) to (1, 2, 1); the origin comes second so that it counts.
    m.setFaces({DXFFace(0, {{1, 2, 1.5}, {0, 0, 0.5}})});
    // Rotating by π/4 about z maps corner (1, 2) to (-0.70711, 2.12132) and leaves (0, 0) in
    // place. The box spans only those two, so max x stays 0, even though corner (1, 0) of the full
    // box would map to x 0.70711.
    m.setOrientation(Orientation(0, 0, 0.7853981633974483));
    const auto b = m.getBoundingBox();
    EXPECT_NEAR(b.min.x, -0.70711, 1e-5);
    EXPECT_NEAR(b.max.x, 0.0, 1e-12);
    EXPECT_NEAR(b.min.y, 0.0, 1e-12);
    EXPECT_NEAR(b.max.y, 2.12132, 1e-5);
}

TEST(LoudspeakerImpl, CopiesMoveTheirDriversByTheCentringOnce)
{
    auto proto = prototypeWithDriverAt(0.3);
    EXPECT_FALSE(proto->isLinked());
    LoudspeakerImpl copy(*proto);
    ASSERT_TRUE(copy.isLinked());
    const auto drivers = copy.getDescendants<Transducer>();
    ASSERT_EQ(drivers.size(), 1u);
    // The copy's driver is moved by the same -0.6 centring, so 0.3 becomes -0.3. The prototype's
    // driver keeps 0.3, so the copy holds its own driver objects.
    EXPECT_NEAR(drivers.front()->getPosition().z, -0.3, 1e-12);
    EXPECT_NEAR(proto->getTransducers()[0]->getPosition().z, 0.3, 1e-12);
}

TEST(LoudspeakerImpl, CopyKeepsSettingsButNotIndex)
{
    auto proto = prototypeWithDriverAt(0.3);
    proto->setIndex(2);
    proto->setMuted(true);
    proto->setMaxBeamSteers(2);
    proto->setSupportedAlgorithms({1, 3});
    LoudspeakerImpl copy(*proto);
    // The index resets to 0 on copy, while mute, beam steer count and algorithms carry over.
    EXPECT_EQ(copy.getIndex(), 0);
    EXPECT_TRUE(copy.isMuted());
    copy.toggleMuted();
    EXPECT_FALSE(copy.isMuted());
    EXPECT_EQ(copy.getMaxBeamSteers(), 2);
    EXPECT_EQ(copy.getSupportedAlgorithms(), (std::vector<int>{1, 3}));
    // Polars are shared between prototype and copy; transducers are not.
    EXPECT_EQ(copy.getPolars().front(), proto->getPolars().front());
    EXPECT_NE(copy.getTransducers().front(), proto->getTransducers().front());
}

TEST(LoudspeakerImpl, SetModelNeedsAllThreeLists)
{
    LoudspeakerImpl m;
    auto polar = std::make_shared<Polar>(90 * 0.017453292519943295, 28);
    // An empty transformer list refuses the model and leaves polars and transducers unset.
    EXPECT_FALSE(m.setModel({polar}, {std::make_shared<Transducer>("D", 0, 1, 0)}, {}));
    EXPECT_TRUE(m.getPolars().empty() && m.getTransducers().empty());
    EXPECT_FALSE(m.supportsBeamSteering());
}

TEST(LoudspeakerImpl, SetModelSortsByIdAndDropsEmptyEntries)
{
    LoudspeakerImpl m;
    auto p2 = std::make_shared<Polar>(90 * 0.017453292519943295, 28);
    auto p1 = std::make_shared<Polar>(90 * 0.017453292519943295, 28);
    p2->setId(2);
    p1->setId(1);
    // The null polar is dropped and each list comes back ordered by id: p1 before p2, A before B,
    // and Y (3) before X (5).
    ASSERT_TRUE(m.setModel({p2, nullptr, p1},
                           {std::make_shared<Transducer>("B", 1, 5, 1), std::make_shared<Transducer>("A", 0, 3, 2)},
                           {std::make_shared<Transformer>("X", 5, 0), std::make_shared<Transformer>("Y", 3, 0)}));
    EXPECT_EQ(m.getPolars().size(), 2u);
    EXPECT_EQ(m.getPolars()[0]->getId(), 1);
    EXPECT_EQ(m.getTransducers()[0]->getName(), "A");
    EXPECT_EQ(m.getTransformers()[0]->getName(), "Y");
    // Linked, the drivers come grouped by transformer in id order.
    LoudspeakerImpl copy(m);
    const auto drivers = copy.getDescendants<Transducer>();
    ASSERT_EQ(drivers.size(), 2u);
    EXPECT_EQ(drivers.front()->getName(), "A");
    // A names polar 2 as its last constructor argument and is linked to p2, not to the first polar
    // in the list.
    EXPECT_EQ(drivers.front()->getPolar().lock()->getId(), 2);
}

TEST(LoudspeakerImpl, LinkingStopsAtADriverWithAnUnknownId)
{
    LoudspeakerImpl m;
    auto polar = std::make_shared<Polar>(90 * 0.017453292519943295, 28);
    // "bad" names transformer 9, which does not exist.
    ASSERT_TRUE(m.setModel({polar},
                           {std::make_shared<Transducer>("ok", 0, 1, 0), std::make_shared<Transducer>("bad", 1, 9, 0)},
                           {std::make_shared<Transformer>("T", 1, 0)}));
    LoudspeakerImpl copy(m);
    EXPECT_TRUE(copy.isLinked());
    // The copy still links, but holds only the driver whose transformer was found.
    EXPECT_EQ(copy.getDescendants<Transducer>().size(), 1u);
}
