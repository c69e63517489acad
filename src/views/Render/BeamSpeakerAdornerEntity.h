#pragma once

#include "src/views/Render/PickShapes.h"
#include "src/views/Render/SpeakerAdornerEntity.h"

#include <vector>

namespace quanvel::opengl {
class GeometryGL;
}

namespace quanvel::view {

// The adorner of the one selected array. In a plan view it is a
// SpeakerAdornerEntity; in a side view it also draws each beam's coverage:
// dashed lines to the top/rear and bottom/front throw points, the aim line to
// the listening line, the bottom area of an active "Raked Floor" beam, and
// drag handles on the active beam's throw points. Its hit test names the
// handle (11-14) or the beam whose lines were hit (15 "Main", 16 "2nd").
class BeamSpeakerAdornerEntity : public SpeakerAdornerEntity
{
    Q_OBJECT

public:
    enum Part {
        TopRearHandle0 = 11,
        BottomFrontHandle0 = 12,
        TopRearHandle1 = 13,
        BottomFrontHandle1 = 14,
        BeamLines0 = 15,
        BeamLines1 = 16,
    };
    // The views draw at most this many beams of an array.
    static constexpr int kDrawnBeams = 2;

    BeamSpeakerAdornerEntity(Viewport* viewport, EntityPtr adorned, double lift, bool sideView);

    std::shared_ptr<HitPoint> HitTest(const math::Ray& ray, EntityPtr self, double pixelsPerMeter) override;
    bool RebuildGeometry() override;

    const QColor& lineColor() const { return m_lineColor; }
    void setLineColor(const QColor& colour);
    const QColor& inactiveBeamColor() const { return m_inactiveBeamColor; }
    void setInactiveBeamColor(const QColor& colour);
    int highlightedProperty() const { return m_highlightedProperty; }
    // The bound property whose handle is ringed (0 for none); marks dirty even when unchanged.
    void setHighlightedProperty(int propertyId);

    // The throw points of the last rebuild; zero for a beam without that
    // throw and for any index other than 0 and 1.
    math::Vec3 topHandlePoint(int beam) const;
    math::Vec3 bottomHandlePoint(int beam) const;
    math::Vec3 aimPoint(int beam) const;
    const math::Vec3& topAnchor() const { return m_topAnchor; }
    const math::Vec3& centreAnchor() const { return m_centreAnchor; }
    const math::Vec3& bottomAnchor() const { return m_bottomAnchor; }
    const std::vector<PickSphere>& handles() const { return m_handles; }

    // A disc of radius r facing the viewer at point + offset, ringed when
    // the highlighted property names key; a part other than 0 makes it a
    // handle.
    void AddHandle(opengl::GeometryGL& piece, const math::Vec3& point, const math::Vec3& offset, double r,
                   const QColor& colour, int part, int key);
    // Cuts the segment to the view's visible box; false when none of it is inside.
    bool ClipToVisibleBox(math::Vec3& p0, math::Vec3& p1) const;

private:
    // How many beam records to draw: the entity's count, at most two. A
    // larger count is reported once, not thrown from inside a paint.
    int drawnBeamCount(int numBeams);

    std::vector<PickSphere> m_handles;
    math::Vec3 m_topRearPoints[kDrawnBeams];
    math::Vec3 m_bottomFrontPoints[kDrawnBeams];
    math::Vec3 m_aimPoints[kDrawnBeams];
    math::Vec3 m_topAnchor;
    math::Vec3 m_centreAnchor;
    math::Vec3 m_bottomAnchor;
    QColor m_lineColor;
    QColor m_inactiveBeamColor;
    int m_highlightedProperty = 0;
    bool m_extraBeamsReported = false;
};

} // namespace quanvel::view
