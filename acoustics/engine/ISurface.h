#pragma once

namespace quanvel {
namespace math {
class Ray;
}

namespace acoustics {

// A venue surface that can block the sound between a field point and an array.
// Implemented outside the engine (the venue's quad surfaces); the engine holds
// surfaces only by weak pointer and never deletes one through this interface.
class ISurface
{
public:
    // True when the ray (world frame, unit direction) hits the surface at a
    // distance strictly below maxDistance (metres). Called on the engine's
    // worker threads while the user-interface thread may edit the surface.
    virtual bool intersects(const math::Ray& ray, double maxDistance) const = 0;

protected:
    ~ISurface() = default;
};

} // namespace acoustics
} // namespace quanvel
