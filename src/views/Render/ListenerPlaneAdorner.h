#pragma once

#include "src/views/Render/AdornerEntity.h"

#include <QColor>

namespace quanvel::view {

// The listener (ear) plane of a selected surface, drawn as a dashed line at
// listener height where the surface is seen edge-on, as in a side view.
class ListenerPlaneAdorner : public AdornerEntity
{
    Q_OBJECT

public:
    ListenerPlaneAdorner(Viewport* viewport, EntityPtr adorned, double lift);

    math::BBox BoundingBox() override;
    bool RebuildGeometry() override;

    const QColor& color() const { return m_color; }
    void setColor(const QColor& colour);
    // The ends of the line drawn by the last rebuild, at listener height;
    // both zero when none was drawn.
    const math::Vec3& lineStart() const { return m_lineStart; }
    const math::Vec3& lineEnd() const { return m_lineEnd; }

private:
    QColor m_color{255, 0, 255, 255};
    math::Vec3 m_lineStart;
    math::Vec3 m_lineEnd;
};

} // namespace quanvel::view
