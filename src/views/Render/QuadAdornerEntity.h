#pragma once

#include "src/views/Render/AdornerEntity.h"
#include "src/views/Render/PickShapes.h"
#include "src/views/Render/TooltipQP.h"

#include <QColor>
#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace quanvel::opengl {
class GeometryGL;
}

namespace quanvel::view {

// The editing handles of a selected surface: its outline, the corner handles
// (parts 2-5) and, in a plan view, the edge handles (6-9) and the rotate
// handle (10). The handles of the surface property being edited are ringed,
// and while a corner is dragged a tooltip shows its coordinates. A press on
// the surface's area inside the adorner is reported as a hit on the surface.
class QuadAdornerEntity : public AdornerEntity
{
    Q_OBJECT

public:
    QuadAdornerEntity(Viewport* viewport, EntityPtr adorned, double lift, bool sideView);

    std::shared_ptr<HitPoint> HitTest(const math::Ray& ray, EntityPtr self, double pixelsPerMeter) override;
    bool RebuildGeometry() override;
    // The vertices the next rebuild makes, so that the frames after a zoom
    // rebuild the adorners of a large selection within their budget (an
    // adorner whose surface is rebuilt is rebuilt with it). None while
    // hidden: the rebuild is what shows the adorner again with its surface.
    std::size_t RebuildWork() const override;
    virtual int Mode() const { return m_mode; }

    // The bound property being edited (0 for none); marks dirty even when unchanged.
    void setMode(int propertyId);
    // Shows the tooltip for handle 0 (the front-edge midpoint) or 1-4 (the
    // corners); inactive hides it.
    void setActiveHandle(bool active, bool metric, int handle);
    void setTooltip(const QString& fontFamily, int pointSize, const QColor& textColour,
                    const QColor& backgroundColour);

    int activeHandle() const { return m_activeHandle; }
    bool isMetric() const { return m_metric; }
    bool isSideView() const { return m_sideView; }
    const std::vector<PickSphere>& handles() const { return m_handles; }
    const std::array<math::Vec3, 4>& corners() const { return m_corners; }
    const std::shared_ptr<qpainter::TooltipQP>& tooltip() const { return m_tooltip; }

private:
    // The vertices of the handle discs and at most those of their rings.
    std::size_t handleVertices() const;
    void addHandle(opengl::GeometryGL& piece, const math::Vec3& point, const math::Vec3& offset, double size,
                   const QColor& colour, int part, int key);
    void placeTooltip(const math::Vec3& worldPoint);

    int m_activeHandle = -1;
    std::shared_ptr<qpainter::TooltipQP> m_tooltip;
    bool m_metric = true;
    std::vector<PickSphere> m_handles;
    bool m_sideView = false;
    std::array<math::Vec3, 4> m_corners{};
    int m_mode = 0;
    bool m_singularReported = false;
};

} // namespace quanvel::view
