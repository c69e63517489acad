#pragma once

#include "src/views/Render/AdornerEntity.h"

#include <QColor>

#include <array>

namespace quanvel::view {

// The mark of a selected loudspeaker array: a rectangle 10 pixels wider than
// the array on every side, turned to follow its longest outline edge on the
// screen, and in plan views the dashed throw lines. A click inside the
// rectangle is a click on the array.
class SpeakerAdornerEntity : public AdornerEntity
{
    Q_OBJECT

public:
    SpeakerAdornerEntity(Viewport* viewport, EntityPtr adorned, double lift, bool sideView);

    std::shared_ptr<HitPoint> HitTest(const math::Ray& ray, EntityPtr self, double pixelsPerMeter) override;
    bool RebuildGeometry() override;

    const QColor& color() const { return m_color; }
    // Marks dirty even when unchanged.
    void setColor(const QColor& colour);
    bool isSideView() const { return m_sideView; }
    // The rectangle in world coordinates, lifted towards the viewer.
    const std::array<math::Vec3, 4>& corners() const { return m_corners; }

private:
    bool m_sideView = false;
    QColor m_color{128, 128, 128, 255};
    std::array<math::Vec3, 4> m_corners{};
};

} // namespace quanvel::view
