/*
 * Derives the asymmetrical beam's limits from one aim line, which runs from a point edgeOffset
 * below the array top through the top/rear point; its elevation is the steering.
 * updateSteeringFromThrow reads that elevation back from the stored throw. updateThrowFromSteering
 * turns steering into a top/rear angle through setTopRearAngle, and that store runs the first hook
 * again.
 */
#include "acoustics/beams/BeamConstraintsAsymImpl.h"

namespace quanvel::acoustics {

namespace {
using Lock = std::lock_guard<std::recursive_timed_mutex>;
} // namespace

BeamConstraintsAsymImpl::BeamConstraintsAsymImpl() : BeamConstraintsImpl(true) {}

double BeamConstraintsAsymImpl::edgeOffset() const
{
    Lock lock(m_lock);
    // Without smoothing the line leaves half a module (0.492) below the top; the default case also
    // covers a count of 0, the value before setModuleCount.
    if (!m_smoothing)
        return halfModuleHeight();
    // Shading moves the effective top edge of the beam further down the array.
    switch (m_moduleCount) {
    case 1: return 0.3;
    case 2: return 0.85;
    case 3: return 1.35;
    default: return halfModuleHeight();
    }
}

double BeamConstraintsAsymImpl::getMaxTopRearAngle() const
{
    Lock lock(m_lock);
    return topRearAngleFor(kMaxSteering, m_topRearDistance, edgeOffset());
}

double BeamConstraintsAsymImpl::getMinTopRearAngle() const
{
    Lock lock(m_lock);
    return topRearAngleFor(-kMaxSteering, m_topRearDistance, edgeOffset());
}

double BeamConstraintsAsymImpl::getMaxBottomFrontAngle() const
{
    // The current top/rear angle caps the bottom/front angle.
    return getTopRearAngle();
}

double BeamConstraintsAsymImpl::getMinBottomFrontAngle() const
{
    return getMinTopRearAngle();
}

void BeamConstraintsAsymImpl::computeSteeringAndSpread(double topRearAngle, double topRearDistance,
                                                       double, double, double& steering,
                                                       double& spread) const
{
    // Steering is left as passed when the point is at distance 0 or on the vertical.
    if (const auto edge = edgeAngleFor(topRearAngle, topRearDistance, edgeOffset()))
        steering = *edge;
    spread = 0.0;
}

bool BeamConstraintsAsymImpl::setTopRearAngle(double& angle)
{
    Lock lock(m_lock);
    const bool ok = BeamConstraintsImpl::setTopRearAngle(angle);
    // Written directly, so this lowering raises no change of its own.
    if (m_bottomFrontAngle > m_topRearAngle)
        m_bottomFrontAngle = m_topRearAngle;
    return ok;
}

void BeamConstraintsAsymImpl::updateThrowFromSteering()
{
    Lock lock(m_lock);
    double v = topRearAngleFor(m_steering, m_topRearDistance, edgeOffset());
    setTopRearAngle(v);
}

void BeamConstraintsAsymImpl::updateSteeringFromThrow()
{
    Lock lock(m_lock);
    if (const auto edge = edgeAngleFor(m_topRearAngle, m_topRearDistance, edgeOffset()))
        m_steering = *edge;
    m_spread = 0.0;
}

} // namespace quanvel::acoustics
