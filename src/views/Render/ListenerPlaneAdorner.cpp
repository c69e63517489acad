/*
 * Draws a dashed line at a quad entity's listener height when its surface is seen edge-on.
 * RebuildGeometry takes the quad's world corners, checks that the view direction lies in their
 * plane, picks the leftmost and rightmost corners on screen, raises them by the listener height
 * and draws a one-pixel dash pattern between them. BoundingBox reads the line ends that
 * RebuildGeometry stored.
 */
#include "src/views/Render/ListenerPlaneAdorner.h"

#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/Normalized.h"
#include "src/views/Render/QuadEntity.h"

#include <cmath>

namespace quanvel::view {

namespace {

bool sameCorner(const math::Vec3& a, const math::Vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The normal of the surface's outline from its first three distinct corners;
// zero when the corners do not span a plane.
math::Vec3 outlineNormal(const math::Vec3 (&w)[4])
{
    math::Vec3 kept[3];
    int count = 0;
    for (const math::Vec3& corner : w) {
        if (count == 3)
            break;
        // Only a corner equal to the one kept just before is skipped: A, A, B, C keeps A, B, C.
        if (count == 0 || !sameCorner(corner, kept[count - 1]))
            kept[count++] = corner;
    }
    if (count < 3 || sameCorner(kept[0], kept[2]))
        return {};
    return Normalized((kept[0] - kept[1]).cross(kept[1] - kept[2]));
}

} // namespace

ListenerPlaneAdorner::ListenerPlaneAdorner(Viewport* viewport, EntityPtr adorned, double lift)
    : AdornerEntity("ListenerPlaneAdorner<" + adornedName(adorned) + ">", viewport, adorned, lift)
{
}

void ListenerPlaneAdorner::setColor(const QColor& colour)
{
    if (colour == m_color)
        return;
    m_color = colour;
    markDirty();
}

bool ListenerPlaneAdorner::RebuildGeometry()
{
    // Reset first so that BoundingBox reports empty whenever no line is drawn.
    m_lineStart = m_lineEnd = math::Vec3();
    auto quad = std::dynamic_pointer_cast<QuadEntity>(adornedEntity());
    if (!quad)
        return false;
    ReleaseGeometry();
    geometryList().clear();

    const math::Vec3 p[4] = {quad->p1(), quad->p2(), quad->p3(), quad->p4()};
    math::Vec3 w[4];
    for (int i = 0; i < 4; ++i)
        w[i] = math::TransformPoint(quad->transform(), p[i]);
    const math::Vec3 f = cameraForward();
    const math::Vec3 n = outlineNormal(w);
    Viewport* view = viewport();
    // The line is drawn only for a visible quad with listener height that the camera sees edge-on;
    // otherwise the pieces stay cleared.
    if (!view || !quad->isListenerHeightEnabled() || !quad->isVisible() || std::fabs(f.dot(n)) >= 0.001)
        return true;

    int left = 0, right = 0;
    int leftX = view->WorldToScreen(w[0]).x(), rightX = leftX;
    for (int i = 1; i < 4; ++i) {
        const int x = view->WorldToScreen(w[i]).x();
        // On equal x, left keeps the first such corner and right takes the last.
        if (x < leftX) {
            leftX = x;
            left = i;
        }
        if (x >= rightX) {
            rightX = x;
            right = i;
        }
    }
    const math::Vec3 up(0, 0, quad->listenerHeight());
    m_lineStart = w[left] + up;
    m_lineEnd = w[right] + up;

    // Both ends at their mean depth, so that the line lies parallel to the screen.
    math::Vec3 a = m_lineStart + f * -lift();
    math::Vec3 b = m_lineEnd + f * -lift();
    const double depth = (a.dot(f) + b.dot(f)) / 2;
    a += f * (depth - a.dot(f));
    b += f * (depth - b.dot(f));

    // One pixel in metres: at 20 pixels per metre, 0.05 m. The dashes are then 10 pixels on and 10
    // off, in a ribbon facing the camera.
    const double m = 50.0 / pixelsPerMeter() * 0.02;
    auto line = std::make_shared<opengl::GeometryGL>();
    line->AddDashedLine(a, b, m_color, m, -f, {10 * m, 10 * m});
    AddGeometry(line);
    return true;
}

math::BBox ListenerPlaneAdorner::BoundingBox()
{
    const math::Vec3 zero;
    // Zero at both ends is the reset state, meaning no line.
    if (sameCorner(m_lineStart, zero) && sameCorner(m_lineEnd, zero))
        return {};
    return math::BBox(math::TransformPoint(transform(), m_lineStart), math::TransformPoint(transform(), m_lineEnd));
}

} // namespace quanvel::view
