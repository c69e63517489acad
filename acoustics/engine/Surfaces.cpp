/*
 * Keeps the blocking surfaces in a list under a recursive lock, with a multimap from each
 * surface's address at add time to its list node, so that removal looks at candidates by key
 * instead of scanning. add and erase keep list and index in step; snapshot copies the weak
 * pointers under the lock.
 */
#include "acoustics/engine/Surfaces.h"

#include "acoustics/engine/SurfaceSnapshot.h"

#include <iterator>
#include <stdexcept>
#include <vector>

namespace quanvel {
namespace acoustics {

void Surfaces::add(const std::weak_ptr<ISurface>& surface)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_lock);
    if (m_surfaces.size() >= m_surfaces.max_size())
        throw std::length_error("list too long");
    const auto live = surface.lock();
    // The key is null when the surface has already expired.
    const auto entry = m_surfaces.insert(m_surfaces.end(), Entry{surface, live.get()});
    try
    {
        m_index.emplace(live.get(), entry);
    }
    catch (...)
    {
        // Undoes the append if indexing throws, so that no list entry lacks its index entry.
        m_surfaces.erase(entry);
        throw;
    }
}

void Surfaces::erase(List::iterator entry)
{
    // Only the index entry pointing at this node goes; others under the same key stay.
    auto [first, last] = m_index.equal_range(entry->key);
    for (; first != last; ++first)
        if (first->second == entry)
        {
            m_index.erase(first);
            break;
        }
    m_surfaces.erase(entry);
}

void Surfaces::remove(const std::weak_ptr<ISurface>& surface)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_lock);
    const auto wanted = surface.lock();
    if (!wanted)
    {
        for (auto entry = m_surfaces.begin(); entry != m_surfaces.end();)
        {
            // Taken before erase, which invalidates entry.
            const auto next = std::next(entry);
            if (!entry->surface.lock())
                erase(entry);
            entry = next;
        }
        return;
    }
    auto [first, last] = m_index.equal_range(wanted.get());
    while (first != last)
    {
        const auto entry = first->second;
        // An address reused by a newer surface: not this one.
        if (entry->surface.lock() != wanted)
        {
            ++first;
            continue;
        }
        first = m_index.erase(first);
        m_surfaces.erase(entry);
    }
}

void Surfaces::clear()
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_lock);
    m_index.clear();
    m_surfaces.clear();
}

std::shared_ptr<const SurfaceSnapshot> Surfaces::snapshot() const
{
    std::vector<std::weak_ptr<ISurface>> surfaces;
    {
        std::lock_guard<std::recursive_timed_mutex> guard(m_lock);
        surfaces.reserve(m_surfaces.size());
        for (const auto& entry : m_surfaces)
            surfaces.push_back(entry.surface);
    }
    // Built outside the lock, so adds and removes do not wait for it.
    return std::make_shared<const SurfaceSnapshot>(surfaces);
}

std::size_t Surfaces::size() const
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_lock);
    return m_surfaces.size();
}

} // namespace acoustics
} // namespace quanvel
