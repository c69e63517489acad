/*
 * Draws a dashed rectangle in window pixels between a start point and an end point, as a QPainter
 * piece over the scene. Each setter marks the entity dirty, and the piece calls draw while
 * painting.
 */
#include "src/views/Render/SelectionBoxEntity.h"

#include "src/views/Render/GeometryQP.h"

#include <QPainter>
#include <QPen>

namespace quanvel::view {

SelectionBoxEntity::SelectionBoxEntity(const std::string& name) : Entity(name)
{
    auto piece = std::make_shared<qpainter::GeometryQP>();
    // As an overlay, the piece is painted after the OpenGL passes, on top of the scene.
    piece->overlay = true;
    // The callback holds this; the piece lives in this entity's own geometry list.
    piece->drawFunction = [this](QPainter& painter) { draw(painter); };
    geometryList().push_back(piece);
    markDirty();
}

void SelectionBoxEntity::setStartPt(const QPoint& p)
{
    m_start = p;
    markDirty();
}

void SelectionBoxEntity::setEndPt(const QPoint& p)
{
    m_end = p;
    markDirty();
}

void SelectionBoxEntity::setColor(const QColor& c)
{
    m_color = c;
    markDirty();
}

void SelectionBoxEntity::draw(QPainter& painter) const
{
    // No box is drawn while the end point is null, that is (0, 0).
    if (m_end.isNull())
        return;
    QPen pen(m_color, 1);
    // The dashes are 12 pen widths on and 4 off.
    pen.setDashPattern({12, 4});
    painter.setPen(pen);
    painter.drawLine(m_start.x(), m_start.y(), m_end.x(), m_start.y());
    painter.drawLine(m_end.x(), m_start.y(), m_end.x(), m_end.y());
    painter.drawLine(m_start.x(), m_end.y(), m_end.x(), m_end.y());
    painter.drawLine(m_start.x(), m_start.y(), m_start.x(), m_end.y());
}

} // namespace quanvel::view
