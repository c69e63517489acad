/*
 * Collects text labels, each with the font settings current at its addText, and paints them all in
 * Draw without changing the list. setFont affects only labels added later.
 */
#include "src/views/Render/TextQP.h"

#include <QFontMetrics>
#include <QPainter>

namespace quanvel::qpainter {

void TextQP::setFont(const QString& family, double pointSize, const QColor& colour, double opacity,
                     bool debugBoxes)
{
    m_fontFamily = family;
    m_fontSize = pointSize;
    m_colour = colour;
    m_opacity = opacity;
    m_debugBoxes = debugBoxes;
}

void TextQP::addText(int x, int y, const QString& text)
{
    m_items.push_back({m_fontFamily, text, m_fontSize, m_opacity, m_colour, x, y, m_debugBoxes});
}

void TextQP::Draw(QPainter& painter)
{
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Item& item : m_items) {
        // The point size is truncated to an int, so 10.7 draws at 10.
        const QFont font(item.fontFamily, int(item.pointSize));
        if (item.debugBox) {
            const QFontMetrics metrics(font);
            const int w = metrics.horizontalAdvance(item.text), h = metrics.height();
            const QColor c = item.colour;
            // The debug box shifts each channel by 128 modulo 256 to contrast with the text: red
            // 200 gives 72.
            painter.setPen(QColor((c.red() + 128) % 256, (c.green() + 128) % 256, (c.blue() + 128) % 256, 255));
            painter.drawRect(item.x, item.y - h, w, h);
        }
        painter.setPen(item.colour);
        painter.setFont(font);
        // Opacity is set on the painter per item and stays at the last item's value after Draw.
        painter.setOpacity(item.opacity);
        painter.drawText(item.x, item.y, item.text);
    }
}

} // namespace quanvel::qpainter
