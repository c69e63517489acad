#pragma once

#include "src/math/BBoxT.h"
#include "src/math/Matrix4T.h"
#include "src/math/Ray.h"
#include "src/views/Render/Camera.h"
#include "src/views/Render/RenderMetaTypes.h"

#include <QObject>
#include <QPoint>

namespace quanvel::view {

// Zoom (pixels per metre) and window size of a view: its orthographic
// projection, the mapping between pixels and world rays, the visible box and
// the camera moves for panning and zooming about a fixed point.
class Viewport : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double pixelsPerMeter READ pixelsPerMeter WRITE setPixelsPerMeter NOTIFY pixelsPerMeterChanged)

public:
    // Ray origins lie this far behind the camera, so rays also meet what lies
    // behind the eye.
    static constexpr double kRayBacking = 5000.0;

    Viewport();

    void UpdateProjection();
    void UpdateScreenMatrix();
    const math::Mat4& ScreenToWorldMatrix();
    void SetWindowSize(int width, int height);
    math::Ray ScreenToRay(int x, int y);
    // Truncated toward zero, within plus or minus kPixelLimit (PixelRange.h).
    QPoint WorldToScreen(const math::Vec3& p);
    void UpdateBoundingBox();
    // The same, telling only when the box moved: every adorner listens, and
    // each new adorner asks for the box, so telling all of them of a box that
    // stayed where it was costs as much as there are adorners.
    void RefreshBoundingBox();
    void SetZoomAnchor(const math::Vec3& point, const math::Vec3& fractions);
    void ApplyZoomAnchor();
    void Pan(const math::Vec3& offset);
    void PanByViewFraction(double a, double b);

    double pixelsPerMeter() const { return m_pixelsPerMeter; }
    void setPixelsPerMeter(double ppm);
    int windowWidth() const { return m_windowWidth; }
    int windowHeight() const { return m_windowHeight; }
    const math::Mat4& projection() const { return m_projection; }
    const math::BBox& visibleBox() const { return m_visibleBox; }
    Camera& camera() { return m_camera; }
    const Camera& camera() const { return m_camera; }
    bool isDirty() const { return m_dirty; }
    void setDirty(bool d) { m_dirty = d; }
    bool hasZoomAnchor() const { return m_zoomAnchorFractions.x >= 0; }

signals:
    void pixelsPerMeterChanged(double ppm);
    void boundingBoxChanged(quanvel::math::BBox bbox);

private:
    void clearZoomAnchor() { m_zoomAnchorFractions = {-1, -1, -1}; }

    bool m_dirty = false;
    double m_pixelsPerMeter = 50;
    int m_windowWidth = 100;
    int m_windowHeight = 100;
    math::Mat4 m_screenToWorld;
    math::Mat4 m_projection;
    Camera m_camera;
    math::BBox ComputeVisibleBox();

    math::BBox m_visibleBox;
    math::Vec3 m_zoomAnchorPoint;
    math::Vec3 m_zoomAnchorFractions{-1, -1, -1};
};

} // namespace quanvel::view
