/*
 * drawIcon turns a glyph, theme, mode and on flag into one image. lookFor picks the glyph colour
 * and any backdrop, the painter is scaled to a 24-unit grid, the backdrop is filled, and drawGlyph
 * strokes the glyph with a round 2-unit pen. The helpers surfaceShape, plus, column and
 * curvedArrow draw shared pieces on that same grid. Glyphs with filled parts set the brush to the
 * glyph colour inside save and restore, so the strokes that follow stay unfilled.
 */
#include "tools/imagegen/IconArt.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace quanvel::imagegen {

namespace {

// Colours follow the application's own palette: the hovered look matches a
// hovered push button, the selected look stands out with the accent colour.
struct Look
{
    QColor glyph;
    QColor backdrop; // transparent for no backdrop
    // Chooses an ellipse rather than a rounded square when a backdrop is drawn.
    bool roundBackdrop;
};

Look lookFor(IconTheme theme, IconMode mode)
{
    // Only Active and Selected get a backdrop: Active a round grey one, Selected a square in the
    // accent colour. Normal and Disabled leave it transparent.
    const bool light = theme == IconTheme::Light;
    switch (mode)
    {
    case IconMode::Normal:
        return {light ? QColor("#242424") : QColor("#F8F8F8"), Qt::transparent, false};
    case IconMode::Disabled:
        return {light ? QColor("#bbbbbb") : QColor("#575757"), Qt::transparent, false};
    case IconMode::Active:
        return {light ? QColor("#F8F8F8") : QColor("#242424"), light ? QColor("#575757") : QColor("#cccccc"), true};
    case IconMode::Selected:
        return {light ? QColor("#FFFFFF") : QColor("#000000"), light ? QColor("#e0601a") : QColor("#ff8632"), false};
    }
    // Reached only for a value outside the four modes.
    return {};
}

QPolygonF surfaceShape(double dx, double dy)
{
    // A slanted parallelogram, closed by repeating its first point so that a polyline draws all
    // four sides; dx and dy shift the whole shape.
    return QPolygonF({QPointF(4 + dx, 17 + dy), QPointF(8 + dx, 7 + dy), QPointF(18 + dx, 7 + dy), QPointF(14 + dx, 17 + dy),
                      QPointF(4 + dx, 17 + dy)});
}

// A cross with arms 3 units long on each side of c.
void plus(QPainter& p, QPointF c)
{
    p.drawLine(c + QPointF(-3, 0), c + QPointF(3, 0));
    p.drawLine(c + QPointF(0, -3), c + QPointF(0, 3));
}

// A 6 x 15 body with three dots at y + 3.5, 7.5 and 11.5, each drawn as a point with the 2-unit
// pen.
void column(QPainter& p, double x, double y)
{
    p.drawRoundedRect(QRectF(x, y, 6, 15), 1.5, 1.5);
    for (int i = 0; i < 3; ++i)
        p.drawPoint(QPointF(x + 3, y + 3.5 + i * 4));
}

void curvedArrow(QPainter& p, bool mirrored)
{
    p.save();
    if (mirrored)
    {
        // Translating by 24 and then scaling x by -1 maps x to 24 - x, so the arrowhead at x 6
        // lands at 18; save and restore keep the flip from leaking into later drawing.
        p.translate(24, 0);
        p.scale(-1, 1);
    }
    QPainterPath arc;
    arc.moveTo(6, 10);
    arc.lineTo(14, 10);
    // The curve turns the path back on itself, from (14, 10) round to (14, 19).
    arc.cubicTo(22, 10, 22, 19, 14, 19);
    arc.lineTo(9, 19);
    p.drawPath(arc);
    // The two strokes meet at (6, 10) and make an arrowhead pointing left.
    p.drawLine(QPointF(6, 10), QPointF(10, 6));
    p.drawLine(QPointF(6, 10), QPointF(10, 14));
    p.restore();
}

void drawGlyph(QPainter& p, Glyph glyph, bool on, const QColor& colour)
{
    switch (glyph)
    {
    case Glyph::AddSurface:
        p.drawPolyline(surfaceShape(-1, 2));
        plus(p, QPointF(18, 6));
        break;
    case Glyph::DuplicateSurface:
        // Two copies of the surface, the second shifted by (-3, +5) from the first.
        p.drawPolyline(surfaceShape(1, -3));
        p.drawPolyline(surfaceShape(-2, 2));
        break;
    case Glyph::AddSpeaker:
        column(p, 5, 5);
        plus(p, QPointF(17, 7));
        break;
    case Glyph::DuplicateSpeaker:
        column(p, 4, 6);
        column(p, 13, 3);
        break;
    case Glyph::Undo:
        curvedArrow(p, false);
        break;
    case Glyph::Redo:
        curvedArrow(p, true);
        break;
    case Glyph::RemoveEntity:
        p.drawLine(QPointF(5, 7), QPointF(19, 7));
        p.drawLine(QPointF(10, 7), QPointF(10, 4.5));
        p.drawLine(QPointF(10, 4.5), QPointF(14, 4.5));
        p.drawLine(QPointF(14, 4.5), QPointF(14, 7));
        p.drawPolyline(QPolygonF({QPointF(7, 7), QPointF(8, 20), QPointF(16, 20), QPointF(17, 7)}));
        p.drawLine(QPointF(10.5, 10), QPointF(10.5, 17));
        p.drawLine(QPointF(13.5, 10), QPointF(13.5, 17));
        break;
    case Glyph::LinkViews:
        // On: two pills overlapping over x 11..13. Off: the pills are pulled apart with a gap from
        // 10 to 14, and ticks mark the gap above and below.
        if (on)
        {
            p.drawRoundedRect(QRectF(3, 9, 10, 6), 3, 3);
            p.drawRoundedRect(QRectF(11, 9, 10, 6), 3, 3);
        }
        else
        {
            p.drawRoundedRect(QRectF(2, 9, 8, 6), 3, 3);
            p.drawRoundedRect(QRectF(14, 9, 8, 6), 3, 3);
            p.drawLine(QPointF(12, 4), QPointF(12, 7));
            p.drawLine(QPointF(12, 17), QPointF(12, 20));
        }
        break;
    case Glyph::ZoomToFit:
        p.drawPolyline(QPolygonF({QPointF(4, 9), QPointF(4, 4), QPointF(9, 4)}));
        p.drawPolyline(QPolygonF({QPointF(15, 4), QPointF(20, 4), QPointF(20, 9)}));
        p.drawPolyline(QPolygonF({QPointF(20, 15), QPointF(20, 20), QPointF(15, 20)}));
        p.drawPolyline(QPolygonF({QPointF(9, 20), QPointF(4, 20), QPointF(4, 15)}));
        p.drawRect(QRectF(9, 9, 6, 6));
        break;
    case Glyph::ColorPicker:
    {
        // A pipette: a bulb at the top right, a thin tube down to the left and a drop.
        p.drawLine(QPointF(6, 18), QPointF(15, 9));
        p.save();
        // The bulb and the drop are filled with the glyph colour.
        p.setBrush(colour);
        p.drawEllipse(QPointF(17, 7), 3, 3);
        p.drawEllipse(QPointF(5, 20.5), 1.3, 1.3);
        p.restore();
        p.drawLine(QPointF(12, 8), QPointF(16, 12));
        break;
    }
    case Glyph::TransparentEntity:
        if (on)
        {
            // Transparent: a chequered square.
            p.drawRect(QRectF(5, 5, 14, 14));
            p.save();
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 2; ++col)
                    p.drawRect(QRectF(5 + col * 7 + row * 0, 5 + row * 7, 3.5, 3.5));
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 2; ++col)
                    p.drawRect(QRectF(8.5 + col * 7, 8.5 + row * 7, 3.5, 3.5));
            p.restore();
        }
        else
        {
            // Off draws the square solid.
            p.save();
            p.setBrush(colour);
            p.drawRect(QRectF(5, 5, 14, 14));
            p.restore();
        }
        break;
    case Glyph::VisibleEntity:
    {
        // Two quadratic curves between (3, 12) and (21, 12) make the eye outline.
        QPainterPath eye;
        eye.moveTo(3, 12);
        eye.quadTo(12, 3, 21, 12);
        eye.quadTo(12, 21, 3, 12);
        p.drawPath(eye);
        p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
        // Off crosses the eye with a diagonal slash.
        if (!on)
            p.drawLine(QPointF(4, 20), QPointF(20, 4));
        break;
    }
    case Glyph::MuteSpeaker:
        p.drawPolygon(QPolygonF({QPointF(3, 9), QPointF(7, 9), QPointF(12, 5), QPointF(12, 19), QPointF(7, 15), QPointF(3, 15)}));
        // On draws an X beside the speaker; off draws two arcs spanning -60° to +60° as sound
        // waves.
        if (on)
        {
            p.drawLine(QPointF(15, 9), QPointF(21, 15));
            p.drawLine(QPointF(21, 9), QPointF(15, 15));
        }
        else
        {
            p.drawArc(QRectF(11, 8, 6, 8), -60 * 16, 120 * 16);
            p.drawArc(QRectF(10, 5, 11, 14), -60 * 16, 120 * 16);
        }
        break;
    case Glyph::LockEntity:
        p.save();
        // The lock body is filled, and the shackle is the top half of an arc: centred over the
        // body when on, shifted right when off.
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 1.5, 1.5);
        p.restore();
        if (on)
            p.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
        else
            p.drawArc(QRectF(12, 2, 8, 12), 0, 180 * 16);
        // The arc's ends lie at its rectangle's mid height: y 10 when on and y 8 when off. These
        // legs join it to the body top at 11, or, when off, leave one leg at x 20 ending at 10.
        if (on)
        {
            p.drawLine(QPointF(8, 10), QPointF(8, 11));
            p.drawLine(QPointF(16, 10), QPointF(16, 11));
        }
        else
            p.drawLine(QPointF(20, 8), QPointF(20, 10));
        break;
    case Glyph::Hamburger:
        // Three bars at y 7, 12 and 17.
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(4, 7 + i * 5), QPointF(20, 7 + i * 5));
        break;
    }
}

} // namespace

QImage drawIcon(Glyph glyph, IconTheme theme, IconMode mode, bool on, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Cleared so the area outside any backdrop stays transparent.
    image.fill(Qt::transparent);
    const Look look = lookFor(theme, mode);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The glyphs are drawn in 24-unit coordinates; at a side of 32 the scale is 1.33, so the
    // 2-unit pen is about 2.7 pixels wide.
    p.scale(size.width() / 24.0, size.height() / 24.0);
    // A transparent backdrop colour means no backdrop is drawn.
    if (look.backdrop.alpha() != 0)
    {
        p.setPen(Qt::NoPen);
        p.setBrush(look.backdrop);
        if (look.roundBackdrop)
            p.drawEllipse(QRectF(0.5, 0.5, 23, 23));
        else
            p.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 4, 4);
    }
    QPen pen(look.glyph, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The colour is passed on so that filled parts use the glyph colour.
    drawGlyph(p, glyph, on, look.glyph);
    // Painting is ended before the image is returned.
    p.end();
    return image;
}

} // namespace quanvel::imagegen
