#pragma once

#include "src/views/Render/Entity.h"
#include "src/views/Render/Viewport.h"

#include <QPointer>

#include <array>
#include <memory>

namespace quanvel::view {

// An entity drawn around another one to edit it. Adorners are sized in screen
// pixels and lifted towards the camera so that they lie in front of the
// scene; they become dirty with the entity they adorn, with every zoom change
// of their view and with every change of its visible box, so that they are
// rebuilt at the current pixel size and clipping.
class AdornerEntity : public Entity
{
    Q_OBJECT

public:
    // The adapters lift adorners by this many metres.
    static constexpr double kDefaultLift = 1000.0;

    AdornerEntity(const std::string& name, Viewport* viewport, EntityPtr adorned, double lift);
    ~AdornerEntity() override;

    // The view's zoom, never below 0.1; 1.0 until the view reports one.
    double pixelsPerMeter() const { return m_pixelsPerMeter; }
    // The adorning view's viewport; null once it is gone.
    Viewport* viewport() const { return m_viewport.data(); }
    const EntityPtr& adornedEntity() const { return m_adorned; }
    double lift() const { return m_lift; }
    const math::BBox& visibleBox() const { return m_visibleBox; }

    // Appends a piece and marks the adorner dirty.
    void AddGeometry(GeometryPtr piece);

protected:
    // The camera's forward vector; straight down when the view is gone.
    math::Vec3 cameraForward() const;
    // The name of the adorned entity, or "nullptr" when there is none.
    static std::string adornedName(const EntityPtr& adorned);
    // A ray through the quadrilateral is a hit on the adorned entity itself
    // (part 1), for adorners whose inside picks what they adorn; nothing when
    // it misses or the adorned entity is not of the given kind.
    template <class Adorned>
    std::shared_ptr<HitPoint> HitInside(const math::Ray& ray, const std::array<math::Vec3, 4>& corners) const
    {
        return HitInsideAs(std::dynamic_pointer_cast<Adorned>(adornedEntity()), ray, corners);
    }

private:
    std::shared_ptr<HitPoint> HitInsideAs(EntityPtr adorned, const math::Ray& ray,
                                          const std::array<math::Vec3, 4>& corners) const;
    void onPixelsPerMeterChanged(double ppm);
    void onBoundingBoxChanged(const math::BBox& box);

    double m_pixelsPerMeter = 1.0;
    QPointer<Viewport> m_viewport;
    EntityPtr m_adorned;
    double m_lift = 0.0;
    math::BBox m_visibleBox;
};

} // namespace quanvel::view
