#pragma once

#include "acoustics/engine/QuadGeometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quanvel {
namespace math {
class Ray;
}

namespace acoustics {

class ISurface;

// The venue's surfaces as one calculation sees them, taken once when its plan
// takes the scene: the quads' geometry as plain data, indexed by their boxes,
// so that the line-of-sight test of every field point and array takes no lock
// and looks only at the surfaces near its ray. It answers as the surfaces'
// own tests did when it was taken; a later change of the scene plans a new
// calculation with a new snapshot. Immutable, so any number of workers use it
// at once.
class SurfaceSnapshot
{
public:
    // The live ones of the surfaces, in their order. A quad whose placement
    // cannot be inverted is left out: its own test fails on every ray, and a
    // surface that cannot be tested blocks nothing. A surface that gives no
    // plain form is kept by weak pointer and asked for every ray.
    explicit SurfaceSnapshot(const std::vector<std::weak_ptr<ISurface>>& surfaces);

    // True when some surface is hit by the ray strictly nearer than
    // maxDistance: the answer of the surfaces' own tests.
    bool intersects(const math::Ray& ray, double maxDistance) const;

    // Surfaces that take part, with a plain form or without.
    std::size_t quadCount() const { return quads_.size(); }
    std::size_t otherCount() const { return others_.size(); }

private:
    struct Box
    {
        double low[3];
        double high[3];
    };

    struct Quad
    {
        math::Vec3 corners[4];
        bool placed = false;
        math::Matrix4T toLocal;
        Box box;
    };

    // A node of the bounding-volume tree: a leaf holds count quads from
    // first in order_, an inner node (count 0) its two children at first and
    // first + 1.
    struct Node
    {
        Box box;
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    void addQuad(const QuadGeometry& geometry);
    void build(std::uint32_t self, std::uint32_t first, std::uint32_t count);
    bool testQuad(const Quad& quad, const math::Ray& ray, double maxDistance) const;

    std::vector<Quad> quads_;
    // Quads whose placement stretches or skews: distances in their own frame
    // are not those of the venue, so their boxes do not bound their hits.
    // Tested on every ray, as plain data all the same.
    std::vector<std::uint32_t> unbounded_;
    // The other quads, in the order of the tree's leaves.
    std::vector<std::uint32_t> order_;
    std::vector<Node> nodes_;
    std::vector<std::weak_ptr<ISurface>> others_;
};

} // namespace acoustics
} // namespace quanvel
