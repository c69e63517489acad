// Two small scenes rendered for real and compared with images kept beside the
// tests (data/*.png). Text is masked: its placement is checked on the text
// items (see the grid tests), and fonts differ between machines.
//
// Tolerance: a pixel differs when one of its channels is more than
// kChannelTolerance off; a scene fails when more than kMaxDifferingPixels of
// its unmasked pixels differ. That absorbs rounding differences of the
// rasteriser and nothing larger: a one-pixel shift or a wrong colour fails.
//
// A failure writes "<scene>-actual.png" and "<scene>-diff.png" into the
// test's build folder. To accept new images, run with
// QUANVEL_REGENERATE_CONTROL_IMAGES=1 and look at every image before
// committing it.
#include "src/math/Transforms.h"
#include "src/views/Render/GridEntity.h"
#include "src/views/Render/SelectionBoxEntity.h"
#include "src/views/Render/tests/GlTestSupport.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

using namespace quanvel;
using math::Vec3;
using test::PieceEntity;
using test::ShownView;

namespace {

constexpr int kChannelTolerance = 24;
constexpr int kMaxDifferingPixels = 20;

struct Comparison
{
    int differing = 0;
    int compared = 0;
    QImage diff;
};

Comparison compare(const QImage& actual, const QImage& expected, const std::vector<QRect>& masks)
{
    Comparison c;
    c.diff = QImage(actual.size(), QImage::Format_RGB32);
    c.diff.fill(Qt::black);
    if (actual.size() != expected.size()) {
        c.differing = actual.width() * actual.height();
        return c;
    }
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const bool masked = std::any_of(masks.begin(), masks.end(), [&](const QRect& r) { return r.contains(x, y); });
            if (masked) {
                c.diff.setPixel(x, y, qRgb(0, 0, 96));
                continue;
            }
            ++c.compared;
            const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                                    std::abs(qBlue(a) - qBlue(e))});
            if (d > kChannelTolerance) {
                ++c.differing;
                c.diff.setPixel(x, y, qRgb(255, 255, 255));
            } else if (d > 0) {
                c.diff.setPixel(x, y, qRgb(96, 0, 0));
            }
        }
    return c;
}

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
    const QString expectedPath = QStringLiteral(QUANVEL_CONTROL_IMAGE_DIR "/%1.png").arg(name);
    if (qEnvironmentVariableIntValue("QUANVEL_REGENERATE_CONTROL_IMAGES") == 1) {
        QDir().mkpath(QStringLiteral(QUANVEL_CONTROL_IMAGE_DIR));
        if (!actual.save(expectedPath))
            return ::testing::AssertionFailure() << "cannot write " << expectedPath.toStdString();
        std::printf("Wrote %s: look at it before committing it.\n", qPrintable(expectedPath));
    }
    const QImage expected(expectedPath);
    if (expected.isNull())
        return ::testing::AssertionFailure() << "no control image " << expectedPath.toStdString();
    const Comparison c = compare(actual, expected.convertToFormat(QImage::Format_RGB32), masks);
    if (c.differing <= kMaxDifferingPixels)
        return ::testing::AssertionSuccess();
    const QString out = QStringLiteral(QUANVEL_TEST_OUTPUT_DIR "/%1").arg(name);
    actual.save(out + QStringLiteral("-actual.png"));
    c.diff.save(out + QStringLiteral("-diff.png"));
    return ::testing::AssertionFailure() << c.differing << " of " << c.compared << " pixels differ from "
                                         << expectedPath.toStdString() << "; see " << out.toStdString()
                                         << "-actual.png and -diff.png";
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

TEST(ViewControlImage, PlanScene)
{
    ShownView shown;
    ASSERT_TRUE(shown.ready());
    const QImage image = renderPlan(shown, {});
    EXPECT_TRUE(matchesControlImage(QStringLiteral("plan"), image, textMasks(shown.view)));
}

TEST(ViewControlImage, SideScene)
{
    ShownView shown;
    ASSERT_TRUE(shown.ready());
    const QImage image = renderSide(shown);
    EXPECT_TRUE(matchesControlImage(QStringLiteral("side"), image, textMasks(shown.view)));
}

TEST(ViewControlImage, AOnePixelShiftOrAWrongColourFails)
{
    const QImage expected = QImage(QStringLiteral(QUANVEL_CONTROL_IMAGE_DIR "/plan.png")).convertToFormat(QImage::Format_RGB32);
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
