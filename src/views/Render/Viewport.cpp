/*
 * Keeps a view's orthographic projection and its pixel-to-world mapping in step with the window
 * size, the pixels-per-metre zoom and the camera, and derives from them the visible box that
 * listeners hear about through boundingBoxChanged. Every change of size or zoom goes through
 * UpdateProjection, which rebuilds the screen matrix before the box, since the box is traced from
 * rays through that matrix. Camera moves (Pan, ApplyZoomAnchor) recompute only the box. A zoom
 * anchor, stored until cleared by zooming or panning, is reapplied after each resize.
 */
#include "src/views/Render/Viewport.h"

#include "src/math/Ortho.h"
#include "src/math/Transforms.h"
#include "src/views/Render/Normalized.h"
#include "src/views/Render/PixelRange.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quanvel::view {

using math::Mat4;
using math::Vec3;

Viewport::Viewport()
{
    UpdateProjection();
    UpdateBoundingBox();
}

void Viewport::UpdateProjection()
{
    // Half-extents in metres: 100 px at 50 px/m gives a view from -1 to 1 m.
    const double w = m_windowWidth / m_pixelsPerMeter, h = m_windowHeight / m_pixelsPerMeter;
    m_projection = math::MakeOrtho(-w / 2, w / 2, -h / 2, h / 2, 0.001, 10000);
    UpdateScreenMatrix();
    UpdateBoundingBox();
    m_dirty = true;
    m_camera.setDirty(true);
}

void Viewport::UpdateScreenMatrix()
{
    const Vec3 back = m_camera.Forward() * -kRayBacking;
    const Mat4 inverseView = math::Inverse(m_camera.ViewMatrix());
    const double f = 1.0 / m_pixelsPerMeter;
    // Flips y because pixel rows grow downwards while view-space y grows upwards.
    const Mat4 scale({f, 0, 0, 0, 0, -f, 0, 0, 0, 0, f, 0, 0, 0, 0, 1});
    // Pixels are first centred, then scaled to metres, taken to world space, then pushed back
    // along the view: in a 100x100 window at 50 px/m, pixel (100, 0) becomes (1, 1) m before the
    // camera transforms.
    m_screenToWorld = math::Multiply(
        math::Multiply(math::MakeTranslation(back.x, back.y, back.z), inverseView),
        math::Multiply(scale, math::MakeTranslation(-m_windowWidth / 2.0, -m_windowHeight / 2.0, 0)));
}

// Rebuilt on every call, as the camera may have moved since the last one.
const Mat4& Viewport::ScreenToWorldMatrix()
{
    UpdateScreenMatrix();
    return m_screenToWorld;
}

void Viewport::SetWindowSize(int width, int height)
{
    m_windowWidth = width;
    m_windowHeight = height;
    UpdateProjection();
    if (hasZoomAnchor())
        ApplyZoomAnchor();
}

math::Ray Viewport::ScreenToRay(int x, int y)
{
    const Vec3 forward = m_camera.Forward();
    UpdateScreenMatrix();
    // Orthographic, so every ray shares the camera's forward direction and only its origin depends
    // on the pixel.
    return math::Ray(math::TransformPoint(m_screenToWorld, {double(x), double(y), 0}), forward);
}

QPoint Viewport::WorldToScreen(const Vec3& p)
{
    UpdateScreenMatrix();
    const Mat4 toScreen = math::Inverse(m_screenToWorld);
    auto row = [&](int r) { return toScreen(r, 0) * p.x + toScreen(r, 1) * p.y + toScreen(r, 2) * p.z + toScreen(r, 3); };
    const double w = row(3);
    // Divides by the homogeneous w before clamping, so results stay within the pixel limit even
    // for far-off points.
    return {int(std::trunc(ClampToPixelRange(row(0) / w))), int(std::trunc(ClampToPixelRange(row(1) / w)))};
}

void Viewport::UpdateBoundingBox()
{
    m_visibleBox = ComputeVisibleBox();
    emit boundingBoxChanged(m_visibleBox);
}

void Viewport::RefreshBoundingBox()
{
    const math::BBox box = ComputeVisibleBox();
    const auto same = [](const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    if (same(box.min, m_visibleBox.min) && same(box.max, m_visibleBox.max))
        return;
    m_visibleBox = box;
    emit boundingBoxChanged(m_visibleBox);
}

math::BBox Viewport::ComputeVisibleBox()
{
    math::BBox box;
    bool first = true;
    const std::pair<int, int> corners[] = {{0, 0}, {m_windowWidth, 0}, {0, m_windowHeight},
                                           {m_windowWidth, m_windowHeight}};
    for (const auto& [x, y] : corners) {
        const math::Ray ray = ScreenToRay(x, y);
        // Each corner contributes its ray origin and a point 20000 m along the ray, so the box
        // spans all eight points, from behind the camera to far in front.
        for (const Vec3& p : {ray.getOrigin(), ray.getOrigin() + ray.getDirection() * 20000.0}) {
            box = first ? math::BBox(p, p) : box.Expanded(p);
            first = false;
        }
    }
    return box;
}

void Viewport::setPixelsPerMeter(double ppm)
{
    // Zero is ignored outright; any other value below 0.001, negatives included, becomes 0.001.
    if (ppm == 0)
        return;
    clearZoomAnchor();
    m_pixelsPerMeter = std::max(ppm, 0.001);
    UpdateProjection();
    emit pixelsPerMeterChanged(m_pixelsPerMeter);
}

void Viewport::SetZoomAnchor(const Vec3& point, const Vec3& fractions)
{
    m_zoomAnchorPoint = point;
    m_zoomAnchorFractions = fractions;
    // With the window still 1 px wide or less, the anchor is only stored and SetWindowSize applies
    // it later.
    if (m_windowWidth > 1)
        ApplyZoomAnchor();
}

void Viewport::ApplyZoomAnchor()
{
    const Vec3 e = m_visibleBox.max - m_visibleBox.min;
    const Vec3 p = m_camera.position();
    const Vec3& a = m_zoomAnchorPoint;
    const Vec3& f = m_zoomAnchorFractions;
    const Vec3 r = m_camera.Right(), u = m_camera.Up();
    // Each axis is weighted by the sum of right and up, so in a plan view (right x, up y) z never
    // moves; with fraction 0.5 the camera centres on the anchor, with 0 the anchor sits at the
    // box's low edge.
    const Vec3 delta((e.x * (0.5 - f.x) + a.x - p.x) * (r.x + u.x), (e.y * (0.5 - f.y) + a.y - p.y) * (r.y + u.y),
                     (e.z * (0.5 - f.z) + a.z - p.z) * (r.z + u.z));
    // No move means no box update and no signal.
    if (delta.x == 0 && delta.y == 0 && delta.z == 0)
        return;
    m_camera.setPosition(p + delta);
    UpdateBoundingBox();
}

void Viewport::Pan(const Vec3& offset)
{
    clearZoomAnchor();
    if (offset.x == 0 && offset.y == 0 && offset.z == 0)
        return;
    m_camera.setPosition(m_camera.position() + offset);
    UpdateBoundingBox();
}

void Viewport::PanByViewFraction(double a, double b)
{
    clearZoomAnchor();
    m_camera.ViewMatrix();
    if (m_dirty || m_camera.isDirty())
        UpdateProjection();
    const Vec3 o1 = ScreenToRay(m_windowWidth, 0).getOrigin();
    const Vec3 o2 = ScreenToRay(0, m_windowHeight).getOrigin();
    // Half the window's span across x-y and half its span in z: a 400x300 side view at 50 px/m
    // gives h = 4 and v = 3.
    const double h = std::sqrt(std::pow((o1.x - o2.x) / 2, 2) + std::pow((o1.y - o2.y) / 2, 2));
    const double v = (o1.z - o2.z) / 2;
    m_camera.setPosition(m_camera.position() + m_camera.Right() * (a * h) + m_camera.Up() * (b * v));
}

} // namespace quanvel::view
