/*
 * Confines the spiral beam's bottom/front aim point to a pentagon built from the top/rear throw
 * and the module count, in (x, height) coordinates from the array's bottom. After a throw change,
 * updateSteeringFromThrow rebuilds the stored corners and snaps the stored bottom/front point into
 * them, changing neither steering nor spread. Each bottom/front setter tests its input against the
 * region and snaps it onto the nearest edge when outside. It then hands the input to the base and
 * answers only whether it lay inside.
 */
#include "acoustics/beams/BeamConstraintsSpiralImpl.h"

#include "src/math/SegmentDistance.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quanvel::acoustics {

namespace {
using Lock = std::lock_guard<std::recursive_timed_mutex>;

constexpr double kMaxTopRearOneModule = 0.2617993877991494; // 15 degrees
constexpr double kMinBottomFront = -0.8726646259971648;     // -50 degrees
constexpr double kTan20 = 0.36397023426620234;
constexpr double kNearlyZeroSquare = 5.551115123125783e-15;

// Slope (height over x) of the line from the origin to p; 0 when either
// difference is exactly 0.
double slopeFromOrigin(const math::Vec3& p)
{
    // Exact zero checks only: a point with x = 0 and a nonzero height also answers 0.
    return (p.x == 0.0 || p.y == 0.0) ? 0.0 : p.y / p.x;
}

double lengthOf(const math::Vec3& v)
{
    const double sq = v.squaredLength();
    return sq < kNearlyZeroSquare ? 0.0 : std::sqrt(sq);
}
} // namespace

double BeamConstraintsSpiralImpl::getMaxTopRearAngle() const
{
    // One module allows 15 degrees up, more modules 20; the floor is -20 degrees either way.
    return getModuleCount() == 1 ? kMaxTopRearOneModule : kMaxSteering;
}

double BeamConstraintsSpiralImpl::getMinTopRearAngle() const
{
    return -kMaxSteering;
}

double BeamConstraintsSpiralImpl::getMaxBottomFrontAngle() const
{
    Lock lock(m_lock);
    const double a = m_topRearAngle;
    const double d = m_topRearDistance;
    const double den = d * std::cos(a);
    // Elevation of the top/rear point seen from the array's bottom, so the bottom/front aim never
    // rises above it. Example: angle 0, distance 15 and 3 modules (height 2.952) give atan(0.197),
    // about 0.194.
    return den == 0.0 ? 0.0 : std::atan((d * std::sin(a) + getArrayHeight()) / den);
}

double BeamConstraintsSpiralImpl::getMinBottomFrontAngle() const
{
    return kMinBottomFront;
}

bool BeamConstraintsSpiralImpl::setModuleCount(unsigned count)
{
    Lock lock(m_lock);
    const bool ok = BeamConstraintsImpl::setModuleCount(count);
    // Runs even when the count was unchanged, so the region always follows the current array
    // height.
    updateSteeringFromThrow();
    return ok;
}

bool BeamConstraintsSpiralImpl::applyBottomFront(double& angle, double& distance,
                                                 double& steering, double& spread)
{
    Lock lock(m_lock);
    // The snapped point, not the given one, goes to the base; the base's own clamps do not affect
    // the answer.
    const bool inside = keepInRegion(angle, distance);
    BeamConstraintsImpl::applyBottomFront(angle, distance, steering, spread);
    return inside;
}

bool BeamConstraintsSpiralImpl::setBottomFront(double& angle, double& distance)
{
    Lock lock(m_lock);
    const bool inside = keepInRegion(angle, distance);
    BeamConstraintsImpl::setBottomFront(angle, distance);
    return inside;
}

bool BeamConstraintsSpiralImpl::applyBottomFrontAngle(double& angle, double& steering,
                                                      double& spread)
{
    Lock lock(m_lock);
    double distance = m_bottomFrontDistance;
    // Only the snapped angle is passed on; the moved copy of the distance is not stored.
    const bool inside = keepInRegion(angle, distance);
    BeamConstraintsImpl::applyBottomFrontAngle(angle, steering, spread);
    return inside;
}

bool BeamConstraintsSpiralImpl::setBottomFrontAngle(double& angle)
{
    Lock lock(m_lock);
    double distance = m_bottomFrontDistance;
    const bool inside = keepInRegion(angle, distance);
    BeamConstraintsImpl::setBottomFrontAngle(angle);
    return inside;
}

bool BeamConstraintsSpiralImpl::setBottomFrontDistance(double distance)
{
    Lock lock(m_lock);
    double angle = m_bottomFrontAngle;
    // Only the distance is passed on; the moved copy of the angle is not stored.
    const bool inside = keepInRegion(angle, distance);
    BeamConstraintsImpl::setBottomFrontDistance(distance);
    return inside;
}

math::Vec3 BeamConstraintsSpiralImpl::getRegionOrigin() const
{
    Lock lock(m_lock);
    return m_origin;
}

math::Vec3 BeamConstraintsSpiralImpl::getRegionFarUpper() const
{
    Lock lock(m_lock);
    return m_farUpper;
}

math::Vec3 BeamConstraintsSpiralImpl::getRegionFarLower() const
{
    Lock lock(m_lock);
    return m_farLower;
}

math::Vec3 BeamConstraintsSpiralImpl::getRegionNearBottom() const
{
    Lock lock(m_lock);
    return m_nearBottom;
}

math::Vec3 BeamConstraintsSpiralImpl::getRegionNearUpper() const
{
    Lock lock(m_lock);
    return m_nearUpper;
}

math::Vec3 BeamConstraintsSpiralImpl::getRegionNearLower() const
{
    Lock lock(m_lock);
    return m_nearLower;
}

bool BeamConstraintsSpiralImpl::keepInRegion(double& angle, double& distance) const
{
    const bool inside = containsPolar(angle, distance);
    if (!inside)
        snapToRegion(angle, distance);
    return inside;
}

bool BeamConstraintsSpiralImpl::containsPolar(double angle, double distance) const
{
    return contains({distance * std::cos(angle), distance * std::sin(angle), 0.0});
}

bool BeamConstraintsSpiralImpl::contains(const math::Vec3& q) const
{
    Lock lock(m_lock);
    const std::array<math::Vec3, 5> p{m_nearLower, m_nearUpper, m_farUpper, m_farLower,
                                      m_nearBottom};

    bool inside = false;
    // Even-odd crossing count: each edge that straddles the point's height, lower end excluded,
    // and crosses to the left of it flips the state.
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const double yi = p[i].y, yj = p[j].y, xi = p[i].x, xj = p[j].x;
        if (((yi < q.y && q.y <= yj) || (yj < q.y && q.y <= yi))
            && q.x > (q.y - yi) / (yj - yi) * (xj - xi) + xi)
            inside = !inside;
    }
    if (inside)
        return true;

    // On the boundary counts as inside.
    for (std::size_t k = 0; k < p.size(); ++k) {
        const math::Vec3& a = p[k];
        const math::Vec3& b = p[(k + 1) % p.size()];
        // Vertical edges, such as the one at x = 1.4 between the near corners, match within 1e-4
        // in x but exclude their end heights. Other edges need the two part lengths to sum exactly
        // to the edge length, so rounding can leave a point on such an edge outside.
        if (a.x == b.x) {
            if (std::fabs(q.x - a.x) < 1e-4 && std::min(a.y, b.y) < q.y
                && q.y < std::max(a.y, b.y))
                return true;
        } else if (lengthOf(q - a) + lengthOf(q - b) == lengthOf(a - b)) {
            return true;
        }
    }
    return false;
}

void BeamConstraintsSpiralImpl::snapToRegion(double& angle, double& distance) const
{
    Lock lock(m_lock);
    const math::Vec3 q{distance * std::cos(angle), distance * std::sin(angle), 0.0};
    const std::array<std::pair<math::Vec3, math::Vec3>, 5> edges{
        std::pair{m_nearUpper, m_farUpper}, std::pair{m_farUpper, m_farLower},
        std::pair{m_farLower, m_nearBottom}, std::pair{m_nearBottom, m_nearLower},
        std::pair{m_nearLower, m_nearUpper}};

    double best = 0.0;
    math::Vec3 nearest;
    bool first = true;
    for (const auto& [a, b] : edges) {
        math::Vec3 onEdge;
        // A degenerate first segment (q, q) makes this the distance from q to the edge, with
        // onEdge its nearest point.
        const double dist = math::ClosestPointsBetweenSegments(q, q, a, b, nullptr, &onEdge);
        if (first || dist <= best) { // the later edge wins ties
            best = dist;
            nearest = onEdge;
            first = false;
        }
    }

    const double sq = nearest.x * nearest.x + nearest.y * nearest.y;
    // A nearest point at the origin sets the distance to 0 and keeps the angle.
    if (sq <= 0.0) {
        distance = 0.0;
        return;
    }
    distance = std::sqrt(sq);
    // asin gives the elevation only within ±90 degrees, which matches points at x ≥ 0.
    angle = std::asin(nearest.y / distance);
}

void BeamConstraintsSpiralImpl::computeRegion(double topRearAngle, double topRearDistance,
                                              math::Vec3& nearLower, math::Vec3& nearUpper,
                                              math::Vec3& farUpper, math::Vec3& farLower,
                                              math::Vec3& nearBottom)
{
    Lock lock(m_lock);
    const double h = getArrayHeight();
    const double x = topRearDistance * std::cos(topRearAngle);

    farUpper = {x, topRearDistance * std::sin(topRearAngle) + h, 0.0};
    // Far lower sits 20 degrees below the horizontal from the array's bottom at the far x: at x =
    // 15 it is (15, -5.46).
    farLower = {x, -x * kTan20, 0.0};

    // Three modules keep these defaults; x = 15 puts near bottom at (5.25, -3.75) for 3 modules
    // and (5.25, -3.15) for 1.
    double m = 0.35, l = -0.25;
    switch (getModuleCount()) {
    case 1: m = 0.35; l = -0.21; break;
    case 2: m = 0.375; l = -0.26; break;
    default: break;
    }
    nearBottom = {std::max(kMinThrowDistance, m * x), l * x, 0.0};

    // The near corners lie on the rays from the origin through the stored far
    // upper and near bottom corners; only their first two components are set.
    const double k1 = slopeFromOrigin(m_farUpper);
    // The stored corners are the ones just written only when the outputs are those members, as in
    // updateSteeringFromThrow. Example: far upper (15, 2.952) gives near upper (1.4, 0.276), and
    // near bottom (5.25, -3.75) gives near lower (1.4, -1.0).
    nearUpper.x = kMinThrowDistance;
    nearUpper.y = kMinThrowDistance * k1;
    const double k3 = slopeFromOrigin(m_nearBottom);
    nearLower.x = kMinThrowDistance;
    nearLower.y = kMinThrowDistance * k3;
}

void BeamConstraintsSpiralImpl::updateSteeringFromThrow()
{
    Lock lock(m_lock);
    computeRegion(m_topRearAngle, m_topRearDistance, m_nearLower, m_nearUpper, m_farUpper,
                  m_farLower, m_nearBottom);
    // The stored bottom/front point is snapped in place and raises no change.
    keepInRegion(m_bottomFrontAngle, m_bottomFrontDistance);
}

} // namespace quanvel::acoustics
