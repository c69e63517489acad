/*
 * Tests and clamps points and boxes against the venue limit and the looser file coordinate limit,
 * each axis checked on its own.
 */
#include "src/data/Scene/VenueLimits.h"

#include <algorithm>

namespace quanvel {
namespace {
double clampCoordinate(double v)
{
    return std::clamp(v, -kVenueLimit, kVenueLimit);
}

bool insideCoordinate(double v)
{
    // The interval is closed, so ±1000 counts as inside.
    return v >= -kVenueLimit && v <= kVenueLimit;
}
} // namespace

const math::BBox& VenueLimits()
{
    // This is built once, on the first call, and every caller shares the same box.
    static const math::BBox limits({-kVenueLimit, -kVenueLimit, -kVenueLimit}, {kVenueLimit, kVenueLimit, kVenueLimit});
    return limits;
}

math::Vec3 ClampToVenueLimits(const math::Vec3& p)
{
    return {clampCoordinate(p.x), clampCoordinate(p.y), clampCoordinate(p.z)};
}

bool IsInsideVenueLimits(const math::Vec3& p)
{
    return insideCoordinate(p.x) && insideCoordinate(p.y) && insideCoordinate(p.z);
}

bool IsBoxInsideVenueLimits(const math::BBox& box)
{
    // Checking the two corners is enough for an axis-aligned box whose corners both lie inside.
    return IsInsideVenueLimits(box.min) && IsInsideVenueLimits(box.max);
}

bool IsWithinFileCoordinateLimit(const math::Vec3& p)
{
    const auto within = [](double v) { return v >= -kFileCoordinateLimit && v <= kFileCoordinateLimit; };
    return within(p.x) && within(p.y) && within(p.z);
}

} // namespace quanvel
