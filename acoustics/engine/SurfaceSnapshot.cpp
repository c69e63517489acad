#include "acoustics/engine/SurfaceSnapshot.h"

#include "acoustics/engine/ISurface.h"
#include "src/math/ClipSegmentToBox.h"
#include "src/math/Ray.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace quanvel {
namespace acoustics {

namespace {

// Quads per leaf of the tree: a few exact tests cost less than another level.
constexpr std::uint32_t kLeafQuads = 4;
// How far past its corners a quad's box reaches: far more than the rounding
// of the ray into the quad's frame and of the box test, so that no ray the
// quad's own test finds a hit for is turned away by its box. (A ray within
// about 1e-11 rad of a quad's plane is answered by the rounding of that test
// and may land anywhere along the plane; such a ray passing more than this
// beside the quad is the one case where the box could turn it away.)
constexpr double kBoxMargin = 1e-3;
constexpr double kRelativeMargin = 1e-9;
// How far a placement's columns may be from unit length and square to each
// other for distances in the quad's frame to be those of the venue.
constexpr double kRigidTolerance = 1e-9;

// Whether the placement moves and turns without stretching, skewing or
// projecting: then a hit at t in the quad's frame is the venue point at t
// along the ray, within rounding.
bool isRigid(const math::Matrix4T& m)
{
    if (m(3, 0) != 0.0 || m(3, 1) != 0.0 || m(3, 2) != 0.0 || m(3, 3) != 1.0)
        return false;
    for (int a = 0; a < 3; ++a)
        for (int b = a; b < 3; ++b)
        {
            const double dot = m(0, a) * m(0, b) + m(1, a) * m(1, b) + m(2, a) * m(2, b);
            if (!(std::fabs(dot - (a == b ? 1.0 : 0.0)) <= kRigidTolerance))
                return false;
        }
    for (int r = 0; r < 3; ++r)
        if (!std::isfinite(m(r, 3)))
            return false;
    return true;
}

double axis(const math::Vec3& v, int a)
{
    return a == 0 ? v.x : a == 1 ? v.y : v.z;
}

} // namespace

SurfaceSnapshot::SurfaceSnapshot(const std::vector<std::weak_ptr<ISurface>>& surfaces)
{
    for (const auto& entry : surfaces)
    {
        const auto surface = entry.lock();
        if (!surface)
            continue;
        QuadGeometry geometry;
        bool plain = false;
        try
        {
            plain = surface->getQuad(geometry);
            if (plain)
                addQuad(geometry);
        }
        catch (const std::exception&)
        {
            // A placement that cannot be inverted (or a surface that cannot
            // give its form): its own test would fail on every ray.
            continue;
        }
        if (!plain)
            others_.push_back(entry);
    }

    if (order_.empty())
        return;
    nodes_.reserve(2 * order_.size());
    nodes_.emplace_back();
    build(0, 0, static_cast<std::uint32_t>(order_.size()));
}

void SurfaceSnapshot::addQuad(const QuadGeometry& geometry)
{
    Quad quad;
    std::copy(std::begin(geometry.corners), std::end(geometry.corners), std::begin(quad.corners));
    quad.placed = geometry.placed;
    // The same inverse the surface's own test takes; one that cannot be made
    // throws, and the quad is left out.
    if (quad.placed)
        quad.toLocal = math::Inverse(geometry.toWorld);

    bool bounded = !quad.placed || isRigid(geometry.toWorld);
    for (int a = 0; a < 3; ++a)
    {
        quad.box.low[a] = std::numeric_limits<double>::infinity();
        quad.box.high[a] = -std::numeric_limits<double>::infinity();
    }
    for (const auto& corner : quad.corners)
    {
        const math::Vec3 world = quad.placed ? math::TransformPoint(geometry.toWorld, corner) : corner;
        for (int a = 0; a < 3; ++a)
        {
            const double v = axis(world, a);
            if (!std::isfinite(v))
                bounded = false;
            quad.box.low[a] = std::min(quad.box.low[a], v);
            quad.box.high[a] = std::max(quad.box.high[a], v);
        }
    }
    for (int a = 0; a < 3; ++a)
    {
        const double size = std::max(std::fabs(quad.box.low[a]), std::fabs(quad.box.high[a]));
        const double margin = kBoxMargin + kRelativeMargin * size;
        quad.box.low[a] -= margin;
        quad.box.high[a] += margin;
    }
    const auto index = static_cast<std::uint32_t>(quads_.size());
    quads_.push_back(quad);
    (bounded ? order_ : unbounded_).push_back(index);
}

// Fills node self with the quads order_[first, first + count), splitting
// them at the median of their boxes' centres along their widest spread.
void SurfaceSnapshot::build(std::uint32_t self, std::uint32_t first, std::uint32_t count)
{
    Box box;
    double low[3], high[3];
    for (int a = 0; a < 3; ++a)
    {
        box.low[a] = low[a] = std::numeric_limits<double>::infinity();
        box.high[a] = high[a] = -std::numeric_limits<double>::infinity();
    }
    for (std::uint32_t i = first; i < first + count; ++i)
    {
        const Box& b = quads_[order_[i]].box;
        for (int a = 0; a < 3; ++a)
        {
            box.low[a] = std::min(box.low[a], b.low[a]);
            box.high[a] = std::max(box.high[a], b.high[a]);
            const double centre = 0.5 * (b.low[a] + b.high[a]);
            low[a] = std::min(low[a], centre);
            high[a] = std::max(high[a], centre);
        }
    }
    nodes_[self].box = box;
    if (count <= kLeafQuads)
    {
        nodes_[self].first = first;
        nodes_[self].count = count;
        return;
    }
    int widest = 0;
    for (int a = 1; a < 3; ++a)
        if (high[a] - low[a] > high[widest] - low[widest])
            widest = a;
    const auto begin = order_.begin() + first;
    const std::uint32_t half = count / 2;
    std::nth_element(begin, begin + half, begin + count, [this, widest](std::uint32_t p, std::uint32_t q) {
        const Box& a = quads_[p].box;
        const Box& b = quads_[q].box;
        return a.low[widest] + a.high[widest] < b.low[widest] + b.high[widest];
    });
    const auto children = static_cast<std::uint32_t>(nodes_.size());
    nodes_[self].first = children;
    nodes_[self].count = 0;
    nodes_.resize(nodes_.size() + 2);
    build(children, first, half);
    build(children + 1, first + half, count - half);
}

bool SurfaceSnapshot::testQuad(const Quad& quad, const math::Ray& ray, double maxDistance) const
{
    return intersectsQuad(quad.corners, quad.placed ? &quad.toLocal : nullptr, ray, maxDistance);
}

bool SurfaceSnapshot::intersects(const math::Ray& ray, double maxDistance) const
{
    for (const auto q : unbounded_)
        if (testQuad(quads_[q], ray, maxDistance))
            return true;

    if (!nodes_.empty())
    {
        // A hit counts only nearer than maxDistance; rounding of the ray into
        // a quad's frame may move it a little.
        const double tMax = maxDistance * (1.0 + 1e-6) + kBoxMargin;
        const math::Vec3 start = ray.getOrigin();
        const math::Vec3 end = start + ray.getDirection() * tMax;
        // Whether that part of the ray passes through the box.
        const auto crosses = [&start, &end](const Box& box) {
            math::Vec3 from = start, to = end;
            return math::ClipSegmentToBox(from, to, math::Vec3(box.low[0], box.low[1], box.low[2]),
                                          math::Vec3(box.high[0], box.high[1], box.high[2]));
        };
        std::uint32_t stack[64];
        std::size_t depth = 0;
        stack[depth++] = 0;
        while (depth > 0)
        {
            const Node& node = nodes_[stack[--depth]];
            if (!crosses(node.box))
                continue;
            if (node.count == 0)
            {
                stack[depth++] = node.first;
                stack[depth++] = node.first + 1;
                continue;
            }
            for (std::uint32_t i = node.first; i < node.first + node.count; ++i)
                if (testQuad(quads_[order_[i]], ray, maxDistance))
                    return true;
        }
    }

    for (const auto& entry : others_)
        if (blocksRay(entry, ray, maxDistance))
            return true;
    return false;
}

} // namespace acoustics
} // namespace quanvel
