/*
 * Keeps an adorner in step with its view and with the entity it adorns. The constructor copies the
 * viewport's zoom and visible box and subscribes to their change signals; each real change then
 * stores the new value and marks the adorner dirty, so its subclass rebuilds at the new scale and
 * clipping. The adorned entity's dirty signal is forwarded to setDirty. Subclasses reuse
 * cameraForward, adornedName and the quad hit helper.
 */
#include "src/views/Render/AdornerEntity.h"

#include "src/math/FloatCompare.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/PickShapes.h"

#include <algorithm>

namespace quanvel::view {

namespace {

// Floor for every stored zoom, so sizes computed as pixels divided by it stay bounded: a zoom of
// 0.05 is kept as 0.1.
constexpr double kMinimumPixelsPerMeter = 0.1;

bool sameVector(const math::Vec3& a, const math::Vec3& b)
{
    return math::AlmostEqual(a.x, b.x) && math::AlmostEqual(a.y, b.y) && math::AlmostEqual(a.z, b.z);
}

} // namespace

AdornerEntity::AdornerEntity(const std::string& name, Viewport* viewport, EntityPtr adorned, double lift)
    : Entity(name), m_viewport(viewport), m_adorned(std::move(adorned)), m_lift(lift)
{
    // Without a viewport the adorner keeps zoom 1.0 and a default visible box, and it gets no zoom
    // or box updates.
    if (viewport) {
        // Refreshed before it is read, so the stored box is the view's current one.
        viewport->RefreshBoundingBox();
        m_visibleBox = viewport->visibleBox();
        // The 0.001 floor applies before the test. A value near 1.0 leaves the default untouched;
        // anything else is stored at 0.1 or more, e.g. 0.02 becomes 0.1.
        const double ppm = std::max(viewport->pixelsPerMeter(), 0.001);
        if (!math::AlmostEqual(ppm, 1.0))
            m_pixelsPerMeter = std::max(kMinimumPixelsPerMeter, ppm);
        connect(viewport, &Viewport::pixelsPerMeterChanged, this, &AdornerEntity::onPixelsPerMeterChanged);
        connect(viewport, &Viewport::boundingBoxChanged, this, &AdornerEntity::onBoundingBoxChanged);
    }
    // Rebuilt whenever the adorned entity is: the adorner follows its shape.
    if (m_adorned)
        connect(m_adorned.get(), &Entity::dirtyChanged, this, &Entity::setDirty);
}

AdornerEntity::~AdornerEntity()
{
    // Drops the connection made in the constructor before the shared reference is released.
    if (m_adorned)
        disconnect(m_adorned.get(), nullptr, this, nullptr);
    m_adorned.reset();
}

void AdornerEntity::AddGeometry(GeometryPtr piece)
{
    geometryList().push_back(std::move(piece));
    markDirty();
}

math::Vec3 AdornerEntity::cameraForward() const
{
    if (!m_viewport)
        return {0, 0, -1};
    return m_viewport->camera().Forward();
}

std::string AdornerEntity::adornedName(const EntityPtr& adorned)
{
    return adorned ? adorned->name() : std::string("nullptr");
}

void AdornerEntity::onPixelsPerMeterChanged(double ppm)
{
    // Compared with the stored, already floored value, so only a real change triggers a rebuild.
    if (math::AlmostEqual(ppm, m_pixelsPerMeter))
        return;
    m_pixelsPerMeter = std::max(kMinimumPixelsPerMeter, ppm);
    markDirty();
}

void AdornerEntity::onBoundingBoxChanged(const math::BBox& box)
{
    // Both corners are compared with tolerance; an unchanged box causes no rebuild.
    if (sameVector(box.min, m_visibleBox.min) && sameVector(box.max, m_visibleBox.max))
        return;
    m_visibleBox = box;
    markDirty();
}

std::shared_ptr<HitPoint> AdornerEntity::HitInsideAs(EntityPtr adorned, const math::Ray& ray,
                                                    const std::array<math::Vec3, 4>& corners) const
{
    if (!adorned)
        return {};
    // The geometry given to HitPoint is the adorner's first piece, or null when it has none.
    const GeometryPtr first = geometries().empty() ? GeometryPtr() : geometries().front();
    if (const auto t = RayHitsQuad(ray, corners[0], corners[1], corners[2], corners[3]))
        return std::make_shared<HitPoint>(std::move(adorned), first, ray, *t, 1);
    return {};
}

} // namespace quanvel::view
