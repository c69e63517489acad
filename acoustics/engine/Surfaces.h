#pragma once

#include "acoustics/engine/ISurface.h"

#include <list>
#include <memory>
#include <mutex>

namespace quanvel {
namespace acoustics {

// The venue surfaces that can block sound, held by weak pointer: their scene
// nodes own them. The user-interface thread adds and removes entries while the
// worker threads run the line-of-sight test.
class Surfaces
{
public:
    // Appends the surface; std::length_error ("list too long") at the list's
    // maximum size.
    void add(const std::weak_ptr<ISurface>& surface);

    // Removes every entry of the same surface; an expired or empty pointer
    // removes every expired entry.
    void remove(const std::weak_ptr<ISurface>& surface);

    void clear();

    // True when some live surface is hit by the ray strictly nearer than
    // maxDistance. A surface whose own test fails (for example a transform
    // that cannot be inverted) blocks nothing: the test runs on worker
    // threads, where an exception would end the calculation.
    bool intersects(const math::Ray& ray, double maxDistance) const;

    std::size_t size() const;

private:
    mutable std::recursive_timed_mutex m_lock;
    std::list<std::weak_ptr<ISurface>> m_surfaces;
};

} // namespace acoustics
} // namespace quanvel
