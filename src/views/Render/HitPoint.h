#pragma once

#include "src/math/Ray.h"
#include "src/math/Vector3T.h"
#include "src/views/Render/Geometry.h"

#include <memory>

namespace quanvel::view {

class Entity;

// Where a pick ray met an entity, and which part of it.
struct HitPoint
{
    HitPoint(std::shared_ptr<Entity> entity, GeometryPtr geometry, const math::Ray& ray, double distance,
             int part);

    std::shared_ptr<Entity> entity;
    GeometryPtr geometry;
    math::Vec3 localPoint; // in the frame the ray was given in
    math::Vec3 worldPoint; // localPoint through the entity's transform; zero without entity
    double distance = 0.0;
    int part = 0;
};

} // namespace quanvel::view
