/*
 * Answers whether a surface that may already be destroyed blocks a ray, without ever letting its
 * test throw.
 */
#include "acoustics/engine/ISurface.h"

#include <exception>

namespace quanvel {
namespace acoustics {

bool blocksRay(const std::weak_ptr<ISurface>& surface, const math::Ray& ray, double maxDistance)
{
    // Holding the locked pointer keeps the surface alive until its test returns.
    const auto live = surface.lock();
    if (!live)
        return false;
    try
    {
        return live->intersects(ray, maxDistance);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

} // namespace acoustics
} // namespace quanvel
