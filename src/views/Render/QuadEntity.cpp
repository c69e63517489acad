/*
 * Holds one four-cornered surface in its local space and turns it into two drawn pieces: a grey
 * face, then an outline in the surface colour. Each setter that changes something marks the entity
 * dirty, so the renderer calls RebuildGeometry before the next draw. HitTest and BoundingBox read
 * the same corners through the entity transform, which setRotation builds up step by step. HitTest
 * returns the face piece, so the face must stay first in the geometry list.
 */
#include "src/views/Render/QuadEntity.h"

#include "src/math/FloatCompare.h"
#include "src/math/RayTriangle.h"
#include "src/math/SegmentDistance.h"
#include "src/math/Transforms.h"
#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/HitTestInverse.h"

#include <algorithm>
#include <cmath>

namespace quanvel::view {

namespace {

constexpr double kAbsoluteTolerance = 5.551115123125783e-15;

// A moved corner counts as unchanged when its squared distance or its distance is within the
// tolerance.
bool sameCorner(const math::Vec3& a, const math::Vec3& b)
{
    const double squared = (a - b).squaredLength();
    if (squared <= kAbsoluteTolerance || math::IsNearlyZero(squared))
        return true;
    const double distance = std::sqrt(squared);
    return distance <= kAbsoluteTolerance || math::IsNearlyZero(distance);
}

} // namespace

QuadEntity::QuadEntity(const std::string& name, const math::Vec3& p1, const math::Vec3& p2, const math::Vec3& p3,
                       const math::Vec3& p4, const QColor& color, double listenerHeight, double rotation)
    : Entity(name), m_p{p1, p2, p3, p4}, m_color(color)
{
    // Only a height other than the default 1.0 is stored and marks the entity dirty.
    if (!math::AlmostEqual(listenerHeight, 1.0)) {
        m_listenerHeight = listenerHeight;
        markDirty();
    }
    setRotation(rotation);
}

void QuadEntity::setCorner(int index, const math::Vec3& p)
{
    // A move within the tolerance is dropped: no dirty mark and no signal.
    if (sameCorner(m_p[index], p))
        return;
    m_p[index] = p;
    markDirty();
    // Indices 0-3 are p1-p4, the order the setters use.
    switch (index) {
    case 0: emit p1Changed(); break;
    case 1: emit p2Changed(); break;
    case 2: emit p3Changed(); break;
    default: emit p4Changed(); break;
    }
}

void QuadEntity::setColor(const QColor& c)
{
    if (c == m_color)
        return;
    m_color = c;
    markDirty();
    emit colorChanged(m_color);
}

void QuadEntity::setRotation(double angle)
{
    // The turn applied is the change from the stored angle. Example: stored 30, asked 45, so the
    // transform turns by 15.
    const double delta = angle - m_rotation;
    const math::Vec3 pivot = (m_p[0] + m_p[3]) * 0.5;
    math::Mat4 spin;
    math::RotateZ(spin, delta);
    // The turn is translate(pivot) * RotateZ * translate(-pivot), so the front-edge midpoint stays
    // fixed. It is multiplied after the current transform, so it acts in local space.
    const math::Mat4 turn = math::Multiply(math::Multiply(math::MakeTranslation(pivot.x, pivot.y, pivot.z), spin),
                                           math::MakeTranslation(-pivot.x, -pivot.y, -pivot.z));
    setTransform(math::Multiply(transform(), turn));
    m_rotation = angle;
    markDirty();
}

void QuadEntity::setListenerHeight(double metres)
{
    if (math::AlmostEqual(metres, m_listenerHeight))
        return;
    m_listenerHeight = metres;
    markDirty();
}

void QuadEntity::setListenerHeightEnabled(bool enabled)
{
    if (enabled == m_listenerHeightEnabled)
        return;
    m_listenerHeightEnabled = enabled;
    markDirty();
}

bool QuadEntity::RebuildGeometry()
{
    ReleaseGeometry();
    geometryList().clear();

    auto face = std::make_shared<opengl::GeometryGL>();
    QColor grey(128, 128, 128);
    // The face takes its alpha from m_opacity only while transparent.
    grey.setAlphaF(isTransparent() ? m_opacity : 1.0);
    face->AddQuad(m_p[0], m_p[1], m_p[2], m_p[3], grey, true);
    face->transparent = isTransparent();
    geometryList().push_back(face);

    auto outline = std::make_shared<opengl::GeometryGL>();
    for (int i = 0; i < 4; ++i)
        outline->AddLine(m_p[i], m_p[(i + 1) % 4], m_color, 0.9, math::Vec3());
    geometryList().push_back(outline);
    return true;
}

std::shared_ptr<HitPoint> QuadEntity::HitTest(const math::Ray& ray, EntityPtr self, double pixelsPerMeter)
{
    const std::optional<math::Mat4> inverse = InverseForHitTest(transform(), name(), m_singularReported);
    if (!inverse || geometries().empty())
        return {};
    // The ray is taken into local space, where the corners are stored.
    const math::Ray local = ray.transformed(*inverse);
    const math::Vec3& o = local.getOrigin();
    const math::Vec3& d = local.getDirection();

    double t = 0.0;
    // The triangles p1-p2-p3 and p3-p1-p4 together cover the quad, split along its p1-p3 diagonal.
    if (math::IntersectRayTriangle(o, d, m_p[0], m_p[1], m_p[2], nullptr, &t)
        || math::IntersectRayTriangle(o, d, m_p[2], m_p[0], m_p[3], nullptr, &t))
        return std::make_shared<HitPoint>(self, geometries().front(), local, t, 1);

    // Example: 50 pixels per metre gives 5 / 50 = 0.1 m around each edge. With no scale known, the
    // reach is 0.125 m.
    const double tolerance = pixelsPerMeter == 0.0 ? 0.125 : kEdgePickPixels / pixelsPerMeter;
    for (int i = 0; i < 4; ++i) {
        const math::Vec3& a = m_p[i];
        const math::Vec3& b = m_p[(i + 1) % 4];
        // Ten times the farther corner's distance along d makes the ray segment run well past the
        // edge being tested.
        const double reach = 10.0 * std::max((o - a).length(), (o - b).length());
        math::Vec3 onRay;
        const double gap = math::ClosestPointsBetweenSegments(o, o + d * reach, a, b, &onRay, nullptr);
        if (gap <= tolerance)
            return std::make_shared<HitPoint>(self, geometries().front(), local, (onRay - o).length(), 1);
    }
    return {};
}

math::BBox QuadEntity::BoundingBox()
{
    // The box is seeded with the first world corner, then grown by the other three.
    math::BBox box(math::TransformPoint(transform(), m_p[0]), math::TransformPoint(transform(), m_p[0]));
    for (int i = 1; i < 4; ++i)
        box = box.Expanded(math::TransformPoint(transform(), m_p[i]));
    return box;
}

} // namespace quanvel::view
