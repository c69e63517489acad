#pragma once

#include "src/views/Render/AdornerEntity.h"

#include <QColor>

#include <array>

namespace quanvel::view {

// The throw lines of a loudspeaker array that is not selected, shown in plan
// views while the project's throw lines are on. Its footprint, 3 pixels
// wider than the array, is not drawn but picks the array.
class SpeakerLinesAdornerEntity : public AdornerEntity
{
    Q_OBJECT

public:
    SpeakerLinesAdornerEntity(Viewport* viewport, EntityPtr adorned, double lift, bool sideView);

    std::shared_ptr<HitPoint> HitTest(const math::Ray& ray, EntityPtr self, double pixelsPerMeter) override;
    bool RebuildGeometry() override;

    const QColor& color() const { return m_color; }
    // Marks dirty even when unchanged.
    void setColor(const QColor& colour);
    bool isSideView() const { return m_sideView; }
    const std::array<math::Vec3, 4>& corners() const { return m_corners; }

private:
    bool m_sideView = false;
    QColor m_color{64, 64, 64, 255};
    std::array<math::Vec3, 4> m_corners{};
};

} // namespace quanvel::view
