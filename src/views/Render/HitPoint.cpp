/*
 * Builds a pick result: the hit point is the ray origin plus distance times the ray direction,
 * carried into world coordinates only when an entity is given.
 */
#include "src/views/Render/HitPoint.h"

#include "src/views/Render/Entity.h"

namespace quanvel::view {

HitPoint::HitPoint(std::shared_ptr<Entity> entity_, GeometryPtr geometry_, const math::Ray& ray,
                   double distance_, int part_)
    : entity(std::move(entity_))
    , geometry(std::move(geometry_))
    , localPoint(ray.getOrigin() + ray.getDirection() * distance_)
    , distance(distance_)
    , part(part_)
{
    if (entity)
        worldPoint = math::TransformPoint(entity->transform(), localPoint);
}

} // namespace quanvel::view
