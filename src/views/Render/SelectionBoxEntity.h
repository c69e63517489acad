#pragma once

#include "src/views/Render/Entity.h"

#include <QColor>
#include <QPoint>

class QPainter;

namespace quanvel::view {

// The dashed rubber-band rectangle of a view, in widget pixels; an end point
// of (0, 0) means no box.
class SelectionBoxEntity : public Entity
{
    Q_OBJECT
    Q_PROPERTY(QPoint startPt READ startPt WRITE setStartPt)
    Q_PROPERTY(QPoint endPt READ endPt WRITE setEndPt)
    Q_PROPERTY(QColor color READ color WRITE setColor)

public:
    explicit SelectionBoxEntity(const std::string& name);

    QPoint startPt() const { return m_start; }
    void setStartPt(const QPoint& p);
    QPoint endPt() const { return m_end; }
    void setEndPt(const QPoint& p);
    QColor color() const { return m_color; }
    void setColor(const QColor& c);

private:
    void draw(QPainter& painter) const;

    QPoint m_start;
    QPoint m_end;
    QColor m_color;
};

} // namespace quanvel::view
