/*
 * Holds one loudspeaker module's outline as quads and places it with the entity transform, which
 * tracks the stored rotation and pitch. Angle changes go through turnTo, which turns the transform
 * from the stored angles to the new ones. Moves are applied with both angles undone first.
 * Geometry is one quad piece per module copy, coloured by selection. Hit testing and the bounding
 * box use the local box, not the drawn quads.
 */
#include "src/views/Render/SpeakerEntity.h"

#include "src/math/FloatCompare.h"
#include "src/math/RayTriangle.h"
#include "src/math/RotationDelta.h"
#include "src/math/Transforms.h"
#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/HitTestInverse.h"

namespace quanvel::view {

SpeakerEntity::SpeakerEntity(const std::string& name, const math::Vec3& centre, double rotation, double pitch,
                             int faceCount, const OutlineFunction& outline)
    : Entity(name)
{
    for (int i = 0; i < faceCount; ++i) {
        OutlineFace face;
        for (int j = 0; j < 4; ++j) {
            face.corners[static_cast<std::size_t>(j)] = outline(i, j);
            const math::Vec3& p = face.corners[static_cast<std::size_t>(j)];
            // The first corner seeds the box instead of expanding a default one.
            m_outlineBox = (i == 0 && j == 0) ? math::BBox(p, p) : m_outlineBox.Expanded(p);
        }
        m_outline.push_back(face);
    }
    m_localBox = m_outlineBox;
    // A zero centre is skipped by translateCenterPt; the angles are applied only after the centre.
    translateCenterPt(centre);
    setRotation(rotation);
    setPitch(pitch);
    setTransparent(false);
    markDirty();
}

void SpeakerEntity::setRotation(double r)
{
    // Near-equal angles skip the transform update and markDirty.
    if (!math::AlmostEqual(r, m_rotation))
        turnTo(m_pitch, r);
}

void SpeakerEntity::setPitch(double p)
{
    if (!math::AlmostEqual(p, m_pitch))
        turnTo(p, m_rotation);
}

void SpeakerEntity::turnTo(double p, double r)
{
    double roll = 0.0;
    double pitch = m_pitch;
    double yaw = m_rotation;
    // The stored angles are the starting point of the turn, so the members are overwritten only
    // after this call.
    const math::Mat4 turned = math::ApplyRotationDelta(roll, pitch, yaw, 0.0, p, r, transform());
    m_pitch = p;
    m_rotation = r;
    setTransform(turned);
    markDirty();
}

void SpeakerEntity::translateCenterPt(const math::Vec3& delta)
{
    if (math::IsNearlyZero(delta.length()))
        return;
    // Both angles are unwound to zero and the translation is multiplied on the right, so delta is
    // taken along the array's unturned axes. Pitch and rotation are then reapplied.
    const double rotation = m_rotation;
    const double pitch = m_pitch;
    setRotation(0.0);
    setPitch(0.0);
    setTransform(math::Multiply(transform(), math::MakeTranslation(delta.x, delta.y, delta.z)));
    setPitch(pitch);
    setRotation(rotation);
    markDirty();
}

void SpeakerEntity::setSelectedColor(const QColor& c)
{
    if (c == m_selectedColor)
        return;
    m_selectedColor = c;
    markDirty();
}

void SpeakerEntity::setUnselectedColor(const QColor& c)
{
    if (c == m_unselectedColor)
        return;
    m_unselectedColor = c;
    markDirty();
}

void SpeakerEntity::addModuleCopy(const math::Vec3& offset)
{
    auto piece = std::make_shared<opengl::GeometryGL>();
    geometryList().push_back(piece);
    // The colour and the half alpha of transparent copies are baked into the piece when it is
    // built.
    QColor colour = isSelected() ? m_selectedColor : m_unselectedColor;
    colour.setAlphaF(isTransparent() ? 0.5 : 1.0);
    piece->transparent = isTransparent();
    for (const OutlineFace& face : m_outline)
        piece->AddQuad(face.corners[0] + offset, face.corners[1] + offset, face.corners[2] + offset,
                       face.corners[3] + offset, colour, false);
}

bool SpeakerEntity::RebuildGeometry()
{
    // Drops all pieces and adds a single copy at zero offset; more copies can be added through
    // addModuleCopy.
    ReleaseGeometry();
    geometryList().clear();
    addModuleCopy({});
    return true;
}

std::shared_ptr<HitPoint> SpeakerEntity::HitTest(const math::Ray& ray, EntityPtr self, double)
{
    // Without built geometry there is nothing to hit.
    if (geometries().empty())
        return {};
    const std::optional<math::Mat4> inverse = InverseForHitTest(transform(), name(), m_singularReported);
    if (!inverse)
        return {};
    // The ray is moved into the module's frame, where the local box is axis-aligned, and tested
    // against the box's 12 triangles.
    const math::Ray local = ray.transformed(*inverse);
    const math::Vec3& o = local.getOrigin();
    const math::Vec3& d = local.getDirection();
    const double x0 = m_localBox.min.x, y0 = m_localBox.min.y, z0 = m_localBox.min.z;
    const double x1 = m_localBox.max.x, y1 = m_localBox.max.y, z1 = m_localBox.max.z;
    using V = math::Vec3;
    // Fixed face order: the first face crossed wins, not the nearest.
    const V triangles[12][3] = {
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}}, {{x1, y1, z0}, {x0, y1, z0}, {x0, y0, z0}},
        {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}}, {{x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}},
        {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}}, {{x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}},
        {{x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}}, {{x1, y1, z1}, {x1, y1, z0}, {x1, y0, z0}},
        {{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}}, {{x1, y1, z1}, {x0, y1, z1}, {x0, y1, z0}},
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}}, {{x1, y0, z1}, {x0, y0, z1}, {x0, y0, z0}},
    };
    for (const auto& t : triangles) {
        double distance = 0.0;
        // The hit carries the local ray, the distance along it and part 1.
        if (math::IntersectRayTriangle(o, d, t[0], t[1], t[2], nullptr, &distance))
            return std::make_shared<HitPoint>(self, geometries().front(), local, distance, 1);
    }
    return {};
}

math::BBox SpeakerEntity::BoundingBox()
{
    // Transforming all eight corners makes the world box contain the turned local box.
    const math::BBox& b = m_localBox;
    math::BBox box;
    for (int i = 0; i < 8; ++i) {
        const math::Vec3 corner{(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                                (i & 4) ? b.max.z : b.min.z};
        const math::Vec3 p = math::TransformPoint(transform(), corner);
        box = i == 0 ? math::BBox(p, p) : box.Expanded(p);
    }
    return box;
}

} // namespace quanvel::view
