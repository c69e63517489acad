#include "acoustics/engine/Surfaces.h"

#include <exception>
#include <stdexcept>

namespace quanvel {
namespace acoustics {

void Surfaces::add(const std::weak_ptr<ISurface>& surface)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_lock);
    if (m_surfaces.size() >= m_surfaces.max_size())
        throw std::length_error("list too long");
    m_surfaces.push_back(surface);
}

void Surfaces::remove(const std::weak_ptr<ISurface>& surface)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_lock);
    const auto wanted = surface.lock();
    m_surfaces.remove_if([&wanted](const std::weak_ptr<ISurface>& entry) {
        return entry.lock() == wanted;
    });
}

void Surfaces::clear()
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_lock);
    m_surfaces.clear();
}

bool Surfaces::intersects(const math::Ray& ray, double maxDistance) const
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_lock);
    for (const auto& entry : m_surfaces)
    {
        const auto surface = entry.lock();
        if (!surface)
            continue;
        try
        {
            if (surface->intersects(ray, maxDistance))
                return true;
        }
        catch (const std::exception&)
        {
            // An unusable surface (singular transform) is treated as absent.
        }
    }
    return false;
}

std::size_t Surfaces::size() const
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_lock);
    return m_surfaces.size();
}

} // namespace acoustics
} // namespace quanvel
