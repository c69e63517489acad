#pragma once

#include "acoustics/engine/ISurface.h"

#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace quanvel {
namespace acoustics {

class SurfaceSnapshot;

// The venue surfaces that can block sound, held by weak pointer: their scene
// nodes own them. The user-interface thread adds and removes entries while a
// calculation takes its snapshot for the workers' line-of-sight tests.
class Surfaces
{
public:
    // Appends the surface; std::length_error ("list too long") at the list's
    // maximum size.
    void add(const std::weak_ptr<ISurface>& surface);

    // Removes every entry of the same surface, in a time that does not grow
    // with the list; an expired or empty pointer removes every expired entry.
    void remove(const std::weak_ptr<ISurface>& surface);

    void clear();

    // The live surfaces as they are now, for a calculation's line-of-sight
    // tests without this list's lock.
    std::shared_ptr<const SurfaceSnapshot> snapshot() const;

    std::size_t size() const;

private:
    struct Entry
    {
        std::weak_ptr<ISurface> surface;
        // The surface's address when it was added (null for one already
        // gone): the key under which m_index finds the entry.
        const ISurface* key;
    };
    using List = std::list<Entry>;

    void erase(List::iterator entry);

    mutable std::recursive_timed_mutex m_lock;
    List m_surfaces;
    // Every entry under its key. An address may come back for a new surface
    // once the old one is gone, so an entry found here is still compared.
    std::unordered_multimap<const ISurface*, List::iterator> m_index;
};

} // namespace acoustics
} // namespace quanvel
