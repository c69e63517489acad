// Two small scenes rendered for real and compared with images kept beside the
// tests (data/*.png) by the shared control-image comparison. Text is masked:
// its placement is checked on the text items (see the grid tests), and fonts
// differ between machines.
#include "src/math/Transforms.h"
#include "src/views/Render/BeamSpeakerAdornerEntity.h"
#include "src/views/Render/BeamSpeakerBuilder.h"
#include "src/views/Render/GridEntity.h"
#include "src/views/Render/ListenerPlaneAdorner.h"
#include "src/views/Render/QuadAdornerEntity.h"
#include "src/views/Render/SelectionBoxEntity.h"
#include "src/views/Render/SpeakerAdornerTheme.h"
#include "src/views/Render/SpeakerLinesAdornerEntity.h"
#include "src/views/Render/tests/GlTestSupport.h"
#include "src/views/Render/tests/SceneFixtures.h"
#include "testing/ControlImage.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

using namespace quanvel;
using math::Vec3;
using test::PieceEntity;
using test::ShownView;
using test::compare;
using test::kMaxDifferingPixels;

namespace {

// Where the grid's texts are drawn, with a little room for antialiasing.
std::vector<QRect> textMasks(const view::VenueView3D& view)
{
    std::vector<QRect> masks;
    if (!view.grid()->labels())
        return masks;
    for (const auto& item : view.grid()->labels()->items()) {
        const QFontMetrics metrics(QFont(item.fontFamily, int(item.pointSize)));
        masks.emplace_back(item.x - 2, item.y - metrics.ascent() - 2, metrics.horizontalAdvance(item.text) + 4,
                           metrics.height() + 4);
    }
    return masks;
}

::testing::AssertionResult matchesControlImage(const QString& name, const QImage& actual,
                                               const std::vector<QRect>& masks)
{
    return test::matchesControlImage(QStringLiteral(QUANVEL_TEST_DATA_DIR), QStringLiteral(QUANVEL_TEST_OUTPUT_DIR), name,
                                     actual, masks);
}

struct SceneColours
{
    QColor opaque{200, 60, 40};
    QColor seeThrough{40, 120, 230, 140};
    QColor wideLine{240, 220, 60};
    QColor dashes{80, 220, 120};
    QColor disc{230, 130, 200};
    QColor ring{120, 200, 240};
};

// The base pieces of both scenes, in the entity's own x-y plane.
std::shared_ptr<PieceEntity> scene(const SceneColours& colours)
{
    auto e = std::make_shared<PieceEntity>("Control scene");
    e->add(test::quad(-1.6, -0.9, -0.2, 0.5, 0, colours.opaque));
    e->add(test::quad(-0.7, -0.4, 0.6, 0.9, 0.5, colours.seeThrough, true));
    auto lines = std::make_shared<opengl::GeometryGL>();
    lines->AddLine({-1.7, -1.1, 1}, {1.4, 0.2, 1}, colours.wideLine, 4.0, {0, 0, 0});
    e->add(lines);
    auto dashes = std::make_shared<opengl::GeometryGL>();
    dashes->AddDashedLine({-1.5, 1.0, 1}, {1.5, 1.0, 1}, colours.dashes, Qt::white, 0.08, {0, 0, 1}, {0.4, 0.2});
    e->add(dashes);
    auto round = std::make_shared<opengl::GeometryGL>();
    round->AddDisc({1.0, -0.6, 0.2}, {0.35, 0, 0}, {0, 0.35, 0}, colours.disc, 24);
    round->AddRing({1.0, -0.6, 0.3}, {0.55, 0, 0}, {0, 0.55, 0}, 0.08, colours.ring, 32);
    e->add(round);
    return e;
}

QImage renderPlan(ShownView& shown, const SceneColours& colours)
{
    shown.view.addEntity(scene(colours));
    shown.settle();
    return shown.frame();
}

// The same pieces stood up in the x-z plane, seen from the front at 70 pixels
// per metre, with a rubber band being dragged.
QImage renderSide(ShownView& shown)
{
    shown.view.setGridLabels("X", "Z", "SIDE VIEW");
    shown.view.viewport().camera().LookAt({0, -5000, 0}, {0, 0, 0}, {0, 0, 1});
    shown.view.viewport().setPixelsPerMeter(70);
    auto e = scene({});
    math::Mat4 standUp;
    math::RotateX(standUp, std::acos(0.0));
    e->setTransform(standUp);
    shown.view.addEntity(e);
    auto band = shown.view.selectionBox();
    band->setColor(Qt::white);
    band->setStartPt({150, 40});
    band->setEndPt({90, 120});
    shown.settle();
    return shown.frame();
}

// Takes everything but the view's own rubber band and grid out of the view
// and makes it 400 x 300 pixels at 40 pixels per metre.
void clearScene(view::VenueView3D& view)
{
    view.resize(400, 300);
    view.viewport().setPixelsPerMeter(40);
    for (const view::EntityPtr& e : view.entities())
        if (e != view.selectionBox() && e != view.grid())
            view.removeEntity(e);
    view.selectionBox()->setEndPt({0, 0});
}

std::shared_ptr<view::BeamSpeakerEntity> themedArray(const Vec3& position, bool selected)
{
    auto array = view::testing::makeArray(selected ? "Selected array" : "Other array", position);
    view::ApplySpeakerEntityTheme(array, false);
    array->setSelected(selected);
    return array;
}

// Seen from above: an opaque stage and a see-through
// floor overlapping it; a selected array with its rectangle and throw lines,
// and an unselected one with its thinner throw lines only.
QImage renderPlanAdorners(ShownView& shown)
{
    clearScene(shown.view);
    view::Viewport& viewport = shown.view.viewport();
    auto stage = std::make_shared<view::QuadEntity>("Stage", Vec3{-2.8, -2.6, 0}, Vec3{-0.4, -2.6, 0},
                                                    Vec3{-0.4, 0, 0}, Vec3{-2.8, 0, 0}, QColor(240, 140, 40),
                                                    1.0, 0.0);
    stage->setTransparent(false);
    auto floor = std::make_shared<view::QuadEntity>("Floor", Vec3{-1.2, -1.8, 0.1}, Vec3{3.8, -1.8, 0.1},
                                                    Vec3{3.8, 0.8, 0.1}, Vec3{-1.2, 0.8, 0.1}, QColor(60, 170, 240),
                                                    1.0, 0.0);
    auto selected = themedArray({-2.4, 1.8, 0.5}, true);
    auto other = themedArray({4.0, 2.2, 0.5}, false);
    other->setRotation(M_PI + 0.3);
    auto rectangle = std::make_shared<view::BeamSpeakerAdornerEntity>(&viewport, selected, 1000.0, false);
    auto lines = std::make_shared<view::SpeakerLinesAdornerEntity>(&viewport, other, 1000.0, false);
    view::ApplySpeakerAdornerTheme(rectangle, false);
    view::ApplySpeakerAdornerTheme(lines, false);
    for (const view::EntityPtr& e : {view::EntityPtr(stage), view::EntityPtr(floor), view::EntityPtr(selected),
                                     view::EntityPtr(other), view::EntityPtr(rectangle), view::EntityPtr(lines)})
        shown.view.addEntity(e);
    shown.settle();
    return shown.frame();
}

// Seen from the front: a selected raked floor with
// its corner handles and listener line, and a selected array with two beams,
// the second being edited: its throw handles in front and the outline of its
// "Raked Floor" bottom area; the first beam in the inactive colour with its
// aim line.
QImage renderSideAdorners(ShownView& shown)
{
    clearScene(shown.view);
    view::Viewport& viewport = shown.view.viewport();
    auto floor = std::make_shared<view::QuadEntity>("Raked floor", Vec3{0.3, -1, -2.6}, Vec3{4.2, -1, -1.0},
                                                    Vec3{4.2, 1, -1.0}, Vec3{0.3, 1, -2.6}, QColor(60, 170, 240),
                                                    1.2, 0.0);
    floor->setSelected(true);
    auto handles = std::make_shared<view::QuadAdornerEntity>(&viewport, floor, 1000.0, true);
    auto listener = std::make_shared<view::ListenerPlaneAdorner>(&viewport, floor, 1000.0);

    auto array = themedArray({-2.6, 0, 2.4}, true);
    array->setNumBeams(2);
    array->setActiveBeam(1);
    view::Beam& main = array->beam(0);
    main.setTopRearDistance(3.2);
    main.setTopRearAngle(-0.25);
    main.setBottomFrontDistance(2.0);
    main.setBottomFrontAngle(-0.75);
    main.setSteering(-0.4);
    view::Beam& second = array->beam(1);
    second.setAlgorithm(view::Beam::RakedFloor);
    second.setTopRearDistance(5.2);
    second.setTopRearAngle(-0.45);
    second.setBottomFrontDistance(2.6);
    second.setBottomFrontAngle(-1.0);
    second.setBottomBoundingArea({0.8, -1.2, 0}, {2.2, -2.4, 0}, {4.4, -3.0, 0}, {4.4, -2.2, 0}, {1.4, -0.7, 0});
    auto beams = std::make_shared<view::BeamSpeakerAdornerEntity>(&viewport, array, 1000.0, true);
    view::ApplySpeakerAdornerTheme(beams, false);
    for (const view::EntityPtr& e : {view::EntityPtr(floor), view::EntityPtr(array), view::EntityPtr(handles),
                                     view::EntityPtr(listener), view::EntityPtr(beams)})
        shown.view.addEntity(e);
    shown.settle();
    return shown.frame();
}

TEST(ViewControlImage, PlanScene)
{
    ShownView shown;
    ASSERT_TRUE(shown.ready());
    const QImage image = renderPlan(shown, {});
    EXPECT_TRUE(matchesControlImage(QStringLiteral("plan"), image, textMasks(shown.view)));
    // The same window, cleared, with surfaces and arrays adorned.
    const QImage adorned = renderPlanAdorners(shown);
    EXPECT_TRUE(matchesControlImage(QStringLiteral("plan-adorners"), adorned, textMasks(shown.view)));
}

TEST(ViewControlImage, SideScene)
{
    ShownView shown;
    ASSERT_TRUE(shown.ready());
    const QImage image = renderSide(shown);
    EXPECT_TRUE(matchesControlImage(QStringLiteral("side"), image, textMasks(shown.view)));
    const QImage adorned = renderSideAdorners(shown);
    EXPECT_TRUE(matchesControlImage(QStringLiteral("side-adorners"), adorned, textMasks(shown.view)));
}

TEST(ViewControlImage, AOnePixelShiftOrAWrongColourFails)
{
    const QImage expected = QImage(QStringLiteral(QUANVEL_TEST_DATA_DIR "/plan.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull());
    ShownView shown;
    ASSERT_TRUE(shown.ready());
    SceneColours colours;
    const QImage right = renderPlan(shown, colours);
    const std::vector<QRect> masks = textMasks(shown.view);
    EXPECT_LE(compare(right, expected, masks).differing, kMaxDifferingPixels);

    QImage shifted(expected.size(), QImage::Format_RGB32);
    shifted.fill(expected.pixel(0, 0));
    QPainter(&shifted).drawImage(1, 0, expected);
    EXPECT_GT(compare(shifted, expected, masks).differing, kMaxDifferingPixels);
    QImage down(expected.size(), QImage::Format_RGB32);
    down.fill(expected.pixel(0, 0));
    QPainter(&down).drawImage(0, 1, expected);
    EXPECT_GT(compare(down, expected, masks).differing, kMaxDifferingPixels);

    ShownView other;
    ASSERT_TRUE(other.ready());
    colours.disc = QColor(200, 130, 200); // one piece 30 steps less red
    const QImage wrong = renderPlan(other, colours);
    EXPECT_GT(compare(wrong, expected, textMasks(other.view)).differing, kMaxDifferingPixels);
}

} // namespace
