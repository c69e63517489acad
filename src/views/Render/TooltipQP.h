#pragma once

#include "src/views/Render/GeometryQP.h"

#include <QColor>
#include <QSize>
#include <QString>

namespace quanvel::qpainter {

// A filled, outlined box with lines of text; (x, y) is the top left of the
// first line's tight box and the frame lies 3 pixels outside it.
class TooltipQP : public GeometryQP
{
public:
    void setStyle(const QString& family, int pointSize, const QColor& textColour, const QColor& fillColour);
    // Stores the text and makes the piece an overlay.
    void setText(const QString& text);
    const QString& text() const { return m_text; }
    void setPosition(int x, int y);
    int x() const { return m_x; }
    int y() const { return m_y; }
    // With keepWidth the box never gets narrower.
    void setOptions(bool keepWidth, int width);
    // Widest line and summed tight line heights, in pixels.
    QSize TextSize();
    void Draw(QPainter& painter) override;

private:
    QString m_fontFamily;
    QString m_text;
    double m_fontSize = 10;
    QColor m_textColour;
    QColor m_fillColour;
    int m_x = 0;
    int m_y = 0;
    bool m_keepWidth = false;
    int m_width = 0;
};

} // namespace quanvel::qpainter
