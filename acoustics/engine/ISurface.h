#pragma once

#include <memory>

namespace quanvel {
namespace math {
class Ray;
}

namespace acoustics {

struct QuadGeometry;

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

    // The surface as a quad of plain data, whose test (intersectsQuad) answers
    // every ray as intersects does, for a calculation that takes it once
    // instead of asking the surface for each ray. False when the surface has
    // no such form: intersects is then asked, possibly from several worker
    // threads at once. May throw where intersects would throw on every ray.
    virtual bool getQuad(QuadGeometry& quad) const
    {
        (void)quad;
        return false;
    }

protected:
    ~ISurface() = default;
};

// Whether a surface still alive blocks the ray, as its own test says. A
// surface whose test fails (a transform that cannot be inverted) blocks
// nothing: the test runs on worker threads, where an exception would end the
// calculation.
bool blocksRay(const std::weak_ptr<ISurface>& surface, const math::Ray& ray, double maxDistance);

} // namespace acoustics
} // namespace quanvel
