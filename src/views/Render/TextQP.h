#pragma once

#include "src/views/Render/GeometryQP.h"

#include <QColor>
#include <QString>

#include <vector>

namespace quanvel::qpainter {

// Positioned text labels; each position is the left end of the baseline.
class TextQP : public GeometryQP
{
public:
    struct Item
    {
        QString fontFamily;
        QString text;
        double pointSize = 10;
        double opacity = 1.0;
        QColor colour;
        int x = 0;
        int y = 0;
        bool debugBox = false;
    };

    // Settings for the texts added from now on.
    void setFont(const QString& family, double pointSize, const QColor& colour, double opacity, bool debugBoxes);
    void addText(int x, int y, const QString& text);
    void Draw(QPainter& painter) override;

    const std::vector<Item>& items() const { return m_items; }

private:
    QString m_fontFamily;
    double m_fontSize = 10;
    double m_opacity = 1.0;
    QColor m_colour;
    bool m_debugBoxes = false;
    std::vector<Item> m_items;
};

} // namespace quanvel::qpainter
