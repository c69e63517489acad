/*
 * Draws the pictures that are not tool-bar icons into images of a requested size. Most start from
 * blank's transparent image, while drawSplash paints every pixel with its gradient and needs no
 * clearing. drawMark is shared by the splash and the logo and places everything as fractions of
 * the rectangle it gets, so it scales with that rectangle. The tile and cursor pictures are drawn
 * on fixed design grids of 26 x 32 and 32 x 32, and the painter's scale maps those grids onto the
 * size asked for.
 */
#include "tools/imagegen/Artwork.h"

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <cmath>

namespace quanvel::imagegen {

namespace {

// Premultiplied ARGB filled with transparent, so every pixel left unpainted stays fully
// see-through in the written file.
QImage blank(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The product mark: a column of drivers with two beams fanning out to the right,
// drawn into the given rectangle.
void drawMark(QPainter& p, const QRectF& r, const QColor& column, const QColor& beam)
{
    const double w = r.width();
    const double h = r.height();
    // The column is inset 12% from the top left, 16% of the width wide and 76% of the height tall;
    // in a 100 x 100 rectangle it spans x 12..28 and y 12..88.
    const QRectF body(r.left() + 0.12 * w, r.top() + 0.12 * h, 0.16 * w, 0.76 * h);

    // Only x matters for this gradient: the beams fade from 0.85 alpha at the column's right edge
    // to 0.05 at the rectangle's right edge.
    QLinearGradient fade(body.right(), 0, r.right(), 0);
    QColor strong = beam;
    QColor faint = beam;
    strong.setAlphaF(0.85);
    faint.setAlphaF(0.05);
    fade.setColorAt(0, strong);
    fade.setColorAt(1, faint);
    p.setPen(Qt::NoPen);
    p.setBrush(fade);
    const double x0 = body.right();
    // Each beam is a triangle from one point on the column's edge to two points on the right edge,
    // with heights given as fractions of h.
    const auto beamPath = [&](double yStart, double yEnd1, double yEnd2) {
        QPainterPath path;
        path.moveTo(x0, r.top() + yStart * h);
        path.lineTo(r.right(), r.top() + yEnd1 * h);
        path.lineTo(r.right(), r.top() + yEnd2 * h);
        path.closeSubpath();
        return path;
    };
    // The beams are drawn before the column, so the column covers their pointed ends.
    p.drawPath(beamPath(0.35, 0.10, 0.42));
    p.drawPath(beamPath(0.65, 0.58, 0.90));

    p.setBrush(column);
    p.drawRoundedRect(body, 0.04 * w, 0.04 * w);
    p.setBrush(beam);
    for (int i = 0; i < 6; ++i)
    {
        // Centre of the i-th of six equal slots; for a body 76 tall starting at 12, the first
        // driver sits at 12 + 76 * 0.5 / 6 ≈ 18.3.
        const double cy = body.top() + body.height() * (i + 0.5) / 6.0;
        p.drawEllipse(QPointF(body.center().x(), cy), body.width() * 0.28, body.width() * 0.28);
    }
}

} // namespace

QImage drawSplitterGrip(bool vertical, bool light, const QSize& size)
{
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(light ? QColor("#aaaaaa") : QColor("#575757"));
    // A row of dots along the handle: across a vertical splitter's handle, along
    // a horizontal one's.
    const int length = vertical ? size.width() : size.height();
    const double thick = vertical ? size.height() : size.width();
    const int dots = 5;
    // The length is cut into five equal steps with a dot centred in each, and the dot's radius is
    // half the thickness; for a 23 x 2 vertical grip the step is 4.6, the centres are 2.3, 6.9 …
    // 20.7 and the radius is 1.
    const double step = length / double(dots);
    for (int i = 0; i < dots; ++i)
    {
        const double along = step * (i + 0.5);
        const QPointF c = vertical ? QPointF(along, thick / 2.0) : QPointF(thick / 2.0, along);
        p.drawEllipse(c, thick / 2.0, thick / 2.0);
    }
    return image;
}

QImage drawComboArrow(const QSize& size)
{
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Mid grey reads on the light and the dark combo-box background alike.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#808080"));
    // Triangle pointing down, with the full width along the top and the apex at the bottom middle.
    p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(size.width(), 0), QPointF(size.width() / 2.0, size.height())}));
    return image;
}

QImage drawSplash(const QSize& size)
{
    // Not cleared, because the gradient fill below covers the whole image.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient back(0, 0, size.width(), size.height());
    back.setColorAt(0, QColor("#141414"));
    back.setColorAt(1, QColor("#3b3b3b"));
    p.fillRect(image.rect(), back);

    const double h = size.height();
    // The mark sits in a square of side 0.7h; at 300 pixels high that is 210 x 210 at (18, 45).
    drawMark(p, QRectF(0.06 * h, 0.15 * h, 0.7 * h, 0.7 * h), QColor("#242424"), QColor("#ff8632"));

    QFont title;
    // The pixel size follows the height and is truncated to an int: 0.11 * 300 gives 33.
    title.setPixelSize(int(0.11 * h));
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor("#F8F8F8"));
    // The text starts at 0.8h, just right of the mark, which ends at 0.76h, and stops 0.05h before
    // the right edge; for 480 x 300 that is x 240, width 225, y 90, height 60.
    const QRectF textArea(0.8 * h, 0.3 * h, size.width() - 0.85 * h, 0.2 * h);
    p.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Pyxo Design Tool"));

    QFont sub;
    sub.setPixelSize(int(0.05 * h));
    p.setFont(sub);
    p.setPen(QColor("#aaaaaa"));
    // The same area moved down by 0.16h, 48 pixels at a height of 300.
    p.drawText(textArea.translated(0, 0.16 * h), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Beam-steering array design"));
    return image;
}

QImage drawLogo(const QSize& size)
{
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#242424"));
    // The 1-pixel inset keeps the antialiased edge inside the image, and the corner radius is 18%
    // of each side.
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 0.18 * r.width(), 0.18 * r.height());
    drawMark(p, r.adjusted(0.08 * r.width(), 0.08 * r.height(), -0.08 * r.width(), -0.08 * r.height()),
             QColor("#575757"), QColor("#ff8632"));
    return image;
}

QImage drawTilePicture(TileKind kind, bool light, bool hovered, const QSize& size)
{
    // The tile's own text colour, so that the picture matches the name line.
    QColor colour;
    // A light theme uses a dark grey that turns near white on hover, and a dark theme uses a light
    // grey that darkens on hover.
    if (light)
        colour = hovered ? QColor("#F8F8F8") : QColor("#575757");
    else
        colour = hovered ? QColor("#777777") : QColor("#aaaaaa");

    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 26 x 32 design grid onto the requested size, so the scale is 1 at the listed size.
    p.scale(size.width() / 26.0, size.height() / 32.0);
    p.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Any kind other than OpenFile gets the page with the clock.
    if (kind == TileKind::OpenFile)
    {
        // An open folder.
        p.drawPolyline(QPolygonF({QPointF(2, 26), QPointF(2, 8), QPointF(9, 8), QPointF(11, 11), QPointF(21, 11),
                                  QPointF(21, 15)}));
        p.drawPolygon(QPolygonF({QPointF(2, 26), QPointF(6, 15), QPointF(25, 15), QPointF(21, 26)}));
    }
    else
    {
        // A page with a clock face.
        p.drawPolygon(QPolygonF({QPointF(3, 3), QPointF(16, 3), QPointF(22, 9), QPointF(22, 29), QPointF(3, 29)}));
        p.drawPolyline(QPolygonF({QPointF(16, 3), QPointF(16, 9), QPointF(22, 9)}));
        p.drawEllipse(QPointF(12.5, 19), 5.5, 5.5);
        p.drawPolyline(QPolygonF({QPointF(12.5, 15.5), QPointF(12.5, 19), QPointF(15, 20.5)}));
    }
    return image;
}

QImage drawRotateCursor(const QSize& size)
{
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A 32-unit grid; at 56 x 56 the scale is 1.75.
    p.scale(size.width() / 32.0, size.height() / 32.0);
    // A white outline under a black arrow keeps the cursor visible on any background.
    for (const auto& [colour, width] : {std::pair{QColor(Qt::white), 5.0}, std::pair{QColor(Qt::black), 2.5}})
    {
        // The loop draws the wide white pass first and then the narrow black pass over it, so the
        // white shows only as a rim.
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: the arc starts at 30° and runs 280°
        // counterclockwise around (16, 16) with radius 9, leaving an 80° gap.
        p.drawArc(QRectF(7, 7, 18, 18), 30 * 16, 280 * 16);
        const double a = 30.0 * M_PI / 180.0;
        // The arc's start point; y is subtracted because screen y grows downward, giving about
        // (23.8, 11.5).
        const QPointF tip(16 + 9 * std::cos(a), 16 - 9 * std::sin(a));
        // Two short strokes from the tip form the arrowhead.
        p.drawLine(tip, tip + QPointF(-5, -1));
        p.drawLine(tip, tip + QPointF(1, -5));
    }
    return image;
}

} // namespace quanvel::imagegen
