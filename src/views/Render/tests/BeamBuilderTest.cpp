#include "acoustics/beams/BeamConstraintsSpiral.h"
#include "src/data/Scene/QuadNode.h"
#include "src/views/Render/BeamSpeakerAdornerEntity.h"
#include "src/views/Render/BeamSpeakerBuilder.h"
#include "testing/LogCapture.h"
#include "testing/Loudspeakers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace quanvel;
using math::Vec3;
using test::LogCapture;

namespace {

bool sameVec(const Vec3& a, const Vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST(ViewBeamBuilder, DualBeamArrayWithARakedFloorBeam)
{
    REQUIRE_STANDARD_PACKAGE();
    auto node = test::makeArray(3, 2, 1);
    node->setAlgorithm(1, 3);
    node->setUserNote("stage left");
    node->setLocked(true);
    ASSERT_EQ(node->getBeamCount(), 2u);

    auto entity = view::MakeBeamSpeakerEntity(node);
    ASSERT_TRUE(entity);
    EXPECT_EQ(entity->name(), node->name());
    EXPECT_EQ(entity->numModules(), 3);
    EXPECT_EQ(entity->numBeams(), 2);
    EXPECT_EQ(entity->comments(), QByteArray("stage left"));
    EXPECT_TRUE(entity->isLocked());
    EXPECT_FALSE(entity->isTransparent());

    // The outline is the first module's model outline, face by face.
    auto module = std::dynamic_pointer_cast<LoudspeakerNode>(node->children().front());
    const auto& faces = module->getDXFFaces();
    ASSERT_EQ(entity->outline().size(), faces.size());
    for (std::size_t f = 0; f < faces.size(); ++f)
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_TRUE(sameVec(entity->outline()[f].corners[c], faces[f].points[c])) << f << " " << c;

    // Three modules are drawn stacked downwards. Their box is known before the
    // first drawing and stays the same through it: the scene's extent, and the
    // SPL map planes sized from it, must not depend on what a view has drawn.
    const double h = entity->outlineBox().max.z - entity->outlineBox().min.z;
    EXPECT_GT(h, 0.0);
    EXPECT_NEAR(entity->localBox().min.z, entity->outlineBox().min.z - 2 * h, 1e-9);
    const math::BBox undrawn = entity->BoundingBox();
    entity->setDirty(false);
    EXPECT_EQ(entity->geometries().size(), 3u);
    EXPECT_NEAR(entity->localBox().min.z, entity->outlineBox().min.z - 2 * h, 1e-9);
    EXPECT_TRUE(sameVec(entity->BoundingBox().min, undrawn.min));
    EXPECT_TRUE(sameVec(entity->BoundingBox().max, undrawn.max));
    entity->setNumModules(1);
    EXPECT_TRUE(sameVec(entity->localBox().min, entity->outlineBox().min));
    EXPECT_TRUE(sameVec(entity->localBox().max, entity->outlineBox().max));
    entity->setNumModules(3);

    view::Beam& first = entity->beam(0);
    view::Beam& second = entity->beam(1);
    EXPECT_EQ(first.algorithm(), view::Beam::SteerSpread);
    EXPECT_EQ(second.algorithm(), view::Beam::RakedFloor);
    // The array node answers false for both, whatever a fresh record says.
    EXPECT_FALSE(second.automatic());
    EXPECT_FALSE(second.evenness());
    EXPECT_DOUBLE_EQ(second.topRearDistance(), node->getTopRearDistance(1));
    EXPECT_DOUBLE_EQ(second.bottomFrontAngle(), node->getBottomFrontAngle(1));

    // The raked-floor beam carries the engine's five area points.
    auto spiral = std::dynamic_pointer_cast<acoustics::BeamConstraintsSpiral>(node->getBeamConstraints(1));
    ASSERT_TRUE(spiral);
    Vec3 expected[5];
    spiral->computeRegion(second.topRearAngle(), second.topRearDistance(), expected[0], expected[1], expected[2],
                          expected[3], expected[4]);
    Vec3 got[5];
    second.bottomBoundingArea(got[0], got[1], got[2], got[3], got[4]);
    bool anySet = false;
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(sameVec(got[i], expected[i])) << i;
        anySet = anySet || !Vec3::IsZero(got[i]);
    }
    EXPECT_TRUE(anySet);

    // Back to one beam: the second record keeps what was last copied.
    node->setAlgorithm(1, 1);
    node->setBeamCount(1);
    view::UpdateBeamSpeakerEntity(node, entity);
    EXPECT_EQ(entity->numBeams(), 1);
    EXPECT_EQ(second.algorithm(), view::Beam::RakedFloor);
    EXPECT_TRUE(entity->isDirty());
}

TEST(ViewBeamBuilder, NodesThatAreNoDrawableArray)
{
    REQUIRE_STANDARD_PACKAGE();
    EXPECT_FALSE(view::MakeBeamSpeakerEntity(nullptr));
    EXPECT_FALSE(view::MakeBeamSpeakerEntity(
        QuadNode::create("Floor", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, Qt::red, 1.0, 0.0)));
    EXPECT_FALSE(view::MakeBeamSpeakerEntity(test::makeArray(0)));
    // Nothing happens with an empty side.
    view::UpdateBeamSpeakerEntity(nullptr, nullptr);
    view::UpdateBeamSpeakerEntity(test::makeArray(1), nullptr);
}

TEST(ViewBeamBuilder, ThemeColours)
{
    REQUIRE_STANDARD_PACKAGE();
    auto entity = view::MakeBeamSpeakerEntity(test::makeArray(1));
    ASSERT_TRUE(entity);
    view::ApplySpeakerEntityTheme(entity, true);
    EXPECT_EQ(entity->selectedColor(), QColor("#242424"));
    EXPECT_EQ(entity->unselectedColor(), QColor("#777777"));
    view::ApplySpeakerEntityTheme(entity, false);
    EXPECT_EQ(entity->selectedColor(), QColor("#F8F8F8"));
    EXPECT_EQ(entity->unselectedColor(), QColor("#777777"));
    // Not a loudspeaker: left alone, nothing thrown.
    auto plain = std::make_shared<view::Entity>("plain");
    view::ApplySpeakerEntityTheme(plain, true);
}

// A package may let the engine steer three beams. The entity has records for
// two: updating must neither throw nor claim a third beam, and says so once.
TEST(ViewBeamBuilder, ThreeBeamsFromAPackageThatAllowsThem)
{
    REQUIRE_STANDARD_PACKAGE();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUANVEL_LPK_FAULTS_DIR "/Pyxo10-three-beams.lpk"),
                            QDir(folder.path()).filePath(QStringLiteral("Pyxo10.lpk"))));
    acoustics::LoudspeakerRegistry::getInstance().loadFolder(folder.path().toStdString());

    auto node = test::makeArray(1, 3, 1);
    ASSERT_EQ(node->getBeamCount(), 3u);
    node->setTopRear(1, 0.2, 12.0);

    LogCapture log(LogLevel::Debug);
    std::shared_ptr<view::BeamSpeakerEntity> entity;
    ASSERT_NO_THROW(entity = view::MakeBeamSpeakerEntity(node));
    ASSERT_TRUE(entity);
    ASSERT_NO_THROW(view::UpdateBeamSpeakerEntity(node, entity));
    EXPECT_EQ(entity->numBeams(), 2);
    EXPECT_DOUBLE_EQ(entity->beam(1).topRearDistance(), node->getTopRearDistance(1));
    EXPECT_NO_THROW(entity->setDirty(false));

    // Its beam adorner in a side view draws the two records, with the edited
    // beam's handles.
    view::Viewport side;
    side.camera().LookAt({0, -100, 0}, {0, 0, 0}, {0, 0, 1});
    side.SetWindowSize(400, 300);
    entity->setActiveBeam(1);
    auto adorner = std::make_shared<view::BeamSpeakerAdornerEntity>(&side, entity, 1000.0, true);
    EXPECT_NO_THROW(entity->setDirty(false));
    EXPECT_FALSE(adorner->isDirty());
    ASSERT_EQ(adorner->handles().size(), 2u);
    EXPECT_EQ(adorner->handles()[0].part, view::BeamSpeakerAdornerEntity::TopRearHandle1);
    const Vec3 throwLine = adorner->topHandlePoint(1) - adorner->topAnchor();
    EXPECT_NEAR(std::hypot(throwLine.x, throwLine.z), 12.0, 1e-4);

    int reports = 0;
    int beamErrors = 0;
    for (const std::string& line : log.texts()) {
        reports += line.find("has 3 beams") != std::string::npos;
        beamErrors += line.find("Invalid beam index") != std::string::npos;
    }
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(beamErrors, 0);
}

} // namespace
