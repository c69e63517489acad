/*
 * Bounds each aim angle of the symmetrical beam by the other aim's current state, and converts
 * between the throw (top/rear and bottom/front aims) and steering with spread. Every method takes
 * the shared recursive lock, so a limit reflects one consistent state.
 */
#include "acoustics/beams/BeamConstraintsSymImpl.h"

#include <algorithm>
#include <cmath>

namespace quanvel::acoustics {

namespace {
using Lock = std::lock_guard<std::recursive_timed_mutex>;

// atan(num / den), 0 for a vertical line (den exactly 0).
double elevation(double num, double den)
{
    return den == 0.0 ? 0.0 : std::atan(num / den);
}
} // namespace

double BeamConstraintsSymImpl::getMaxTopRearAngle() const
{
    Lock lock(m_lock);
    const double ms = getMaxSpread();
    // The top/rear aim may not exceed the steering limit plus half the largest spread, nor open
    // more than the largest spread above the bottom/front aim.
    return std::min(kMaxSteering + ms / 2.0, m_bottomFrontAngle + ms);
}

double BeamConstraintsSymImpl::getMinTopRearAngle() const
{
    Lock lock(m_lock);
    const double a = m_bottomFrontAngle;
    const double d = m_bottomFrontDistance;
    // The bottom/front point's height d·sin(a), less the array height, over its reach d·cos(a),
    // gives the lowest top/rear angle allowed.
    return std::max(-kMaxSteering,
                    elevation(d * std::sin(a) - getArrayHeight(), d * std::cos(a)));
}

double BeamConstraintsSymImpl::getMaxBottomFrontAngle() const
{
    Lock lock(m_lock);
    const double a = m_topRearAngle;
    const double d = m_topRearDistance;
    // The top/rear point's height raised by the array height, over its reach, caps the
    // bottom/front angle.
    return std::min(kMaxSteering, elevation(d * std::sin(a) + getArrayHeight(), d * std::cos(a)));
}

double BeamConstraintsSymImpl::getMinBottomFrontAngle() const
{
    Lock lock(m_lock);
    const double ms = getMaxSpread();
    return std::max(-kMaxSteering - ms / 2.0, m_topRearAngle - ms);
}

void BeamConstraintsSymImpl::computeSteeringAndSpread(double topRearAngle, double topRearDistance,
                                                      double bottomFrontAngle, double,
                                                      double& steering, double& spread) const
{
    // The top edge's aim line leaves half a module below the top of the array.
    const auto u = edgeAngleFor(topRearAngle, topRearDistance, halfModuleHeight());
    // Without an edge angle, steering and spread keep whatever the caller passed in.
    if (!u)
        return;
    // Example: an edge angle of 0.3 and bottom/front -0.1 give steering 0.1 and spread 0.4.
    steering = (*u + bottomFrontAngle) / 2.0;
    spread = *u - bottomFrontAngle;
}

void BeamConstraintsSymImpl::updateThrowFromSteering()
{
    Lock lock(m_lock);
    // A zero top/rear distance leaves the top/rear angle as it is.
    if (m_topRearDistance != 0.0)
        m_topRearAngle =
            topRearAngleFor(m_steering + m_spread / 2.0, m_topRearDistance, halfModuleHeight());
    // Inverse of the split: steering 0.1 and spread 0.4 give back bottom/front -0.1.
    m_bottomFrontAngle = m_steering - m_spread / 2.0;
}

void BeamConstraintsSymImpl::updateSteeringFromThrow()
{
    Lock lock(m_lock);
    // Zeroed first, so a throw with no edge angle yields no steering and no spread.
    m_steering = 0.0;
    m_spread = 0.0;
    computeSteeringAndSpread(m_topRearAngle, m_topRearDistance, m_bottomFrontAngle,
                             m_bottomFrontDistance, m_steering, m_spread);
}

} // namespace quanvel::acoustics
