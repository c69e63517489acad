/*
 * Tests the view painters by drawing them into small images and checking the pixels. paint runs a
 * drawing callback on a fresh 120 x 80 black image, and litPixels bounds every pixel that is not
 * black. Each test compares a painter's output against such bounds or against text drawn directly
 * with QPainter. Text items must keep the font settings in force when they were added, tooltip
 * sizes come from each line's tight bounding rectangle, and the selection box draws only once it
 * has an end point.
 */
#include "src/views/Render/GeometryQP.h"
#include "src/views/Render/SelectionBoxEntity.h"
#include "src/views/Render/TextQP.h"
#include "src/views/Render/TooltipQP.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

using namespace quanvel;

namespace {

// The same family goes to the painters and to the reference QFontMetrics, so sizes computed here
// match what is drawn.
const QString kPainterFamily = QStringLiteral("DejaVu Sans");

QImage paint(const std::function<void(QPainter&)>& draw)
{
    QImage image(120, 80, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    // end() must run before the image is returned. The painter is destroyed only after the return
    // value has been built.
    draw(painter);
    painter.end();
    return image;
}

QRect litPixels(const QImage& image)
{
    // A null QRect united with a 1 x 1 pixel becomes that pixel. It stays null when nothing is
    // lit, which the tests read as nothing drawn.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(0, 0, 0))
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(ViewPainters, TextItemsTakeTheSettingsOfTheirTimeAndDrawAtWholePoints)
{
    qpainter::TextQP text;
    text.setFont(kPainterFamily, 9.7, Qt::white, 1.0, false);
    text.addText(5, 30, QStringLiteral("12.5"));
    text.setFont(kPainterFamily, 14, Qt::red, 0.5, true);
    text.addText(5, 60, QStringLiteral("m"));
    ASSERT_EQ(text.items().size(), 2u);
    EXPECT_EQ(text.items()[0].pointSize, 9.7);
    EXPECT_EQ(text.items()[0].colour, QColor(Qt::white));
    EXPECT_EQ(text.items()[1].opacity, 0.5);
    EXPECT_TRUE(text.items()[1].debugBox);

    qpainter::TextQP nine;
    nine.setFont(kPainterFamily, 9.7, Qt::white, 1.0, false);
    nine.addText(5, 30, QStringLiteral("12.5"));
    const QImage drawn = paint([&](QPainter& p) { nine.Draw(p); });
    // The reference uses a whole 9-point font. The stored 9.7 must be drawn at whole points, so
    // the two images match exactly.
    const QImage atNine = paint([](QPainter& p) {
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setPen(Qt::white);
        p.setFont(QFont(kPainterFamily, 9));
        p.drawText(5, 30, QStringLiteral("12.5"));
    });
    EXPECT_EQ(drawn, atNine);
}

TEST(ViewPainters, DebugBoxesUseTheComplementOfTheTextColour)
{
    qpainter::TextQP text;
    text.setFont(kPainterFamily, 10, QColor(255, 0, 0), 1.0, true);
    text.addText(10, 40, QStringLiteral("W"));
    const QImage image = paint([&](QPainter& p) { text.Draw(p); });
    const QFontMetrics metrics(QFont(kPainterFamily, 10));
    // The box's top-left corner: (x, y - line height).
    EXPECT_EQ(QColor(image.pixel(10, 40 - metrics.height())), QColor(127, 128, 128));
}

TEST(ViewPainters, TooltipSizeCountsEveryLineAndCanKeepItsWidth)
{
    qpainter::TooltipQP tip;
    tip.setStyle(kPainterFamily, 10, Qt::white, Qt::darkGray);
    EXPECT_FALSE(tip.overlay);
    tip.setText(QStringLiteral("A\n\nB"));
    EXPECT_TRUE(tip.overlay);
    const QFontMetrics metrics(QFont(kPainterFamily, 10));
    // Each line is measured on its own, so the empty middle line of "A\n\nB" adds its own height
    // to the sum.
    auto tight = [&](const char* s) { return metrics.tightBoundingRect(QString::fromLatin1(s)); };
    const QSize size = tip.TextSize();
    EXPECT_EQ(size.height(), tight("A").height() + tight("").height() + tight("B").height());
    EXPECT_EQ(size.width(), std::max(tight("A").width(), tight("B").width()));

    // While kept, the width is the largest seen so far. Turning keeping off returns to the current
    // text's width.
    tip.setOptions(true, 0);
    tip.setText(QStringLiteral("x = 12.345 m"));
    const int wide = tip.TextSize().width();
    tip.setText(QStringLiteral("x = 1 m"));
    EXPECT_EQ(tip.TextSize().width(), wide); // never narrower while kept
    tip.setOptions(false, 0);
    EXPECT_EQ(tip.TextSize().width(), tight("x = 1 m").width());

    // The box: 3 pixels outside the text, one more per line.
    tip.setText(QStringLiteral("A\nB"));
    tip.setPosition(20, 20);
    const QSize two = tip.TextSize();
    const QImage image = paint([&](QPainter& p) { tip.Draw(p); });
    // For "A\nB" at (20,20) the box starts at (17,17). Its height is the text plus 2 (one per
    // line) plus 6.
    EXPECT_EQ(litPixels(image), QRect(17, 17, two.width() + 7, two.height() + 2 + 6));
}

TEST(ViewPainters, SelectionBoxDrawsOnlyWithAnEndPoint)
{
    view::SelectionBoxEntity box("Selection box");
    EXPECT_EQ(box.name(), "Selection box");
    ASSERT_EQ(box.geometries().size(), 1u);
    // The box's only geometry must be a QPainter piece; the box keeps owning it.
    auto* piece = dynamic_cast<qpainter::GeometryQP*>(box.geometries()[0].get());
    ASSERT_TRUE(piece);
    EXPECT_TRUE(piece->overlay);
    EXPECT_TRUE(box.RebuildGeometry());
    box.setColor(Qt::white);
    // Cleared first, so the check below sees only the effect of setStartPt.
    box.setDirty(false);
    box.setStartPt({10, 10});
    EXPECT_TRUE(box.isDirty()); // every write marks it dirty

    auto draw = [&] { return paint([&](QPainter& p) { piece->Draw(p); }); };
    EXPECT_TRUE(litPixels(draw()).isNull());
    // Any end point at all, even a degenerate one, makes the box draw.
    box.setEndPt({0, 1});
    EXPECT_FALSE(litPixels(draw()).isNull());

    box.setStartPt({10, 10});
    box.setEndPt({60, 50});
    const QRect right = litPixels(draw());
    box.setStartPt({60, 10});
    box.setEndPt({10, 50});
    EXPECT_EQ(litPixels(draw()), right); // dragged to the left: the same rectangle
    // From (10,10) to (60,50) lights 51 x 41 pixels, because both corner rows and columns are
    // drawn.
    EXPECT_EQ(right, QRect(10, 10, 51, 41));
}

} // namespace
