/*
 * Draws a text tooltip with QPainter. The setters only store values, TextSize measures the text
 * with the stored font, and Draw measures again, paints the frame and then each line below the
 * previous one.
 */
#include "src/views/Render/TooltipQP.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

namespace quanvel::qpainter {

void TooltipQP::setStyle(const QString& family, int pointSize, const QColor& textColour, const QColor& fillColour)
{
    m_fontFamily = family;
    m_fontSize = pointSize;
    m_textColour = textColour;
    m_fillColour = fillColour;
}

void TooltipQP::setText(const QString& text)
{
    m_text = text;
    overlay = true;
}

void TooltipQP::setPosition(int x, int y)
{
    m_x = x;
    m_y = y;
}

void TooltipQP::setOptions(bool keepWidth, int width)
{
    m_keepWidth = keepWidth;
    m_width = width;
}

QSize TooltipQP::TextSize()
{
    const QFontMetrics metrics(QFont(m_fontFamily, int(m_fontSize)));
    int width = 0, height = 0;
    // Each line counts by its tight bounding rectangle, so sizes follow the drawn glyphs rather
    // than the font's line spacing.
    for (const QString& line : m_text.split(QLatin1Char('\n'))) {
        const QRect box = metrics.tightBoundingRect(line);
        width = std::max(width, box.width());
        height += box.height();
    }
    // With keepWidth, m_width keeps the widest width seen so far and narrower text is widened to
    // it, so calling TextSize changes state.
    if (m_keepWidth) {
        if (m_width < width)
            m_width = width;
        else
            width = m_width;
    }
    return {width, height};
}

void TooltipQP::Draw(QPainter& painter)
{
    const QFont font(m_fontFamily, int(m_fontSize));
    const QFontMetrics metrics(font);
    const QSize size = TextSize();
    const QStringList lines = m_text.split(QLatin1Char('\n'));
    const int n = lines.size();
    painter.setFont(font);
    painter.setPen(m_textColour);
    painter.setBrush(m_fillColour);
    // The frame reaches 3 pixels past the text on each side. Its height adds one pixel per line
    // for the gap the loop leaves after each line, plus 5.
    painter.drawRect(m_x - 3, m_y - 3, size.width() + 6, size.height() + n + 5);
    int y0 = m_y;
    for (const QString& line : lines) {
        y0 += metrics.tightBoundingRect(line).height();
        painter.drawText(m_x, y0, line);
        y0 += 1;
    }
}

} // namespace quanvel::qpainter
