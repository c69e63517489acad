/*
 * Holds one beam's parameters under a recursive mutex, and every setter follows one pattern:
 * refuse a non-finite input, clamp it to the variant's limits, store it only if it differs within
 * AlmostEqual, run the hook that rebuilds the other description, then raise BeamChanged. Steering,
 * spread and module count changes run updateThrowFromSteering; throw changes run
 * updateSteeringFromThrow. The lock is recursive because setters, hooks and the apply wrappers
 * call one another while holding it. A setter's answer depends only on whether its input needed
 * correcting, not on whether anything was stored.
 */
#include "acoustics/beams/BeamConstraintsImpl.h"

#include "src/math/FloatCompare.h"

#include <algorithm>
#include <cmath>

namespace quanvel::acoustics {

namespace {
using Lock = std::lock_guard<std::recursive_timed_mutex>;
// The angle between a horizontal aim line and the vertical, used where 1/tan(0) would divide by
// zero.
constexpr double kHalfPi = 1.5707963267948966;

// The upper limit is tested first, so that it wins should the limits cross.
// True when the value had to be corrected.
bool clampInto(double& value, double min, double max)
{
    if (value > max) {
        value = max;
        return true;
    }
    if (value < min) {
        value = min;
        return true;
    }
    return false;
}

// For a parameter the variant does not support: anything but 0 is corrected.
bool forceZero(double& value)
{
    if (math::AlmostEqual(value, 0.0))
        return false;
    value = 0.0;
    return true;
}

// A NaN passes every clamp and an infinity is no value anyone set: either is
// refused as a correction, and the stored value stays.
bool refused(double value)
{
    return !std::isfinite(value);
}

double minDistanceFor(double angle)
{
    // The slant distance whose horizontal part is kMinThrowDistance: 1.4 at angle 0, 2.8 at 60
    // degrees where cos is 0.5.
    const double c = std::cos(angle);
    return c == 0.0 ? kMinThrowDistance : kMinThrowDistance / c;
}
} // namespace

BeamConstraintsImpl::BeamConstraintsImpl(bool smoothing) : m_smoothing(smoothing) {}

double BeamConstraintsImpl::topRearAngleFor(double edgeAngle, double distance, double edgeOffset)
{
    const double t = std::tan(edgeAngle);
    // a is the angle between the aim line and the vertical, pi/2 minus |edgeAngle| within ±pi/2.
    const double a = t == 0.0 ? kHalfPi : std::fabs(std::atan(1.0 / t));
    // At distance 0 the answer is the edge angle itself, atan(tan(edgeAngle)).
    if (distance == 0.0)
        return -std::atan(-t);
    // Law of sines in the triangle of array top, edge point and top/rear point; the clamp keeps
    // asin defined when the offset exceeds the distance. Example: edge angle 0, offset 0.492,
    // distance 15 give s = -0.0328 and a top/rear angle of about -0.0328, which edgeAngleFor turns
    // back into 0.
    const double s = std::clamp(-edgeOffset * std::sin(a) / distance, -1.0, 1.0);
    return std::asin(s) - std::atan(-t);
}

std::optional<double> BeamConstraintsImpl::edgeAngleFor(double topRearAngle, double distance,
                                                        double edgeOffset)
{
    if (distance == 0.0)
        return std::nullopt;
    const double horizontal = distance * std::cos(topRearAngle);
    if (horizontal == 0.0)
        return std::nullopt;
    // Elevation, seen from the edge point, of the top/rear point: its height above the top plus
    // the offset, over its horizontal distance.
    return std::atan((edgeOffset + distance * std::sin(topRearAngle)) / horizontal);
}

double BeamConstraintsImpl::getMaxSpread() const
{
    const std::uint32_t n = getModuleCount();
    // One module, or a count outside 2..3, gets the 30 degree limit.
    return (n == 2 || n == 3) ? kSpreadLimitMany : kSpreadLimitOne;
}

double BeamConstraintsImpl::getMinBottomFrontDistance() const
{
    // Each minimum follows its own current angle, so a later angle change can leave a stored
    // distance below its new minimum.
    return minDistanceFor(getBottomFrontAngle());
}

double BeamConstraintsImpl::getMinTopRearDistance() const
{
    return minDistanceFor(getTopRearAngle());
}

void BeamConstraintsImpl::computeSteeringAndSpread(double, double, double, double, double&,
                                                   double&) const
{
}

bool BeamConstraintsImpl::isSteeringInRange(double angle) const
{
    // Closed range of ±20 degrees; NaN answers false.
    return angle >= -kMaxSteering && angle <= kMaxSteering;
}

bool BeamConstraintsImpl::isSpreadInRange(double angle) const
{
    return angle >= 0.0 && angle <= getMaxSpread();
}

unsigned BeamConstraintsImpl::getModuleCount() const
{
    Lock lock(m_lock);
    return m_moduleCount;
}

double BeamConstraintsImpl::getSteering() const
{
    Lock lock(m_lock);
    return m_steering;
}

double BeamConstraintsImpl::getSpread() const
{
    Lock lock(m_lock);
    return m_spread;
}

bool BeamConstraintsImpl::getSmoothing() const
{
    Lock lock(m_lock);
    return m_smoothing;
}

double BeamConstraintsImpl::getTopRearAngle() const
{
    Lock lock(m_lock);
    return m_topRearAngle;
}

double BeamConstraintsImpl::getBottomFrontAngle() const
{
    Lock lock(m_lock);
    return m_bottomFrontAngle;
}

double BeamConstraintsImpl::getBottomFrontDistance() const
{
    Lock lock(m_lock);
    return m_bottomFrontDistance;
}

double BeamConstraintsImpl::getTopRearDistance() const
{
    Lock lock(m_lock);
    return m_topRearDistance;
}

math::Vec3 BeamConstraintsImpl::getTopRearPoint() const
{
    Lock lock(m_lock);
    const double a = m_topRearAngle;
    const double d = m_topRearDistance;
    // The top/rear elevation is measured from the array's top, so the array height is added; the
    // bottom/front point is measured from z = 0.
    return {d * std::cos(a), 0.0, d * std::sin(a) + getArrayHeight()};
}

math::Vec3 BeamConstraintsImpl::getBottomFrontPoint() const
{
    Lock lock(m_lock);
    const double a = m_bottomFrontAngle;
    const double d = m_bottomFrontDistance;
    return {d * std::cos(a), 0.0, d * std::sin(a)};
}

double BeamConstraintsImpl::getArrayHeight() const
{
    Lock lock(m_lock);
    // Count times the float-rounded module height; 3 modules give about 2.952.
    return static_cast<double>(static_cast<int>(m_moduleCount)) * m_moduleHeight;
}

bool BeamConstraintsImpl::setModuleCount(unsigned count)
{
    Lock lock(m_lock);
    bool ok = true;
    // The count is clamped to 1..3: 5 becomes 3 and 0 becomes 1, and both answer false.
    if (count > 3) {
        count = 3;
        ok = false;
    } else if (count == 0) {
        count = 1;
        ok = false;
    }
    // An unchanged count, even after correction, runs no hook and raises nothing.
    if (count != m_moduleCount) {
        m_moduleCount = count;
        // Clamps the stored spread in place to the new maximum: the setter then
        // compares the field with itself and raises nothing of its own.
        setSpread(m_spread);
        updateThrowFromSteering();
        notify(BeamChanged);
    }
    return ok;
}

void BeamConstraintsImpl::setSmoothing(bool smoothing)
{
    Lock lock(m_lock);
    if (smoothing == m_smoothing)
        return;
    m_smoothing = smoothing;
    // Steering is first re-read from the stored throw under the new setting, then the throw is
    // rebuilt from that steering, in variants that override the hooks.
    updateSteeringFromThrow();
    updateThrowFromSteering();
    notify(BeamChanged);
}

bool BeamConstraintsImpl::storeIfChanged(double& field, double value, bool corrected,
                                               bool throwChanged)
{
    // A difference within AlmostEqual stores nothing, runs no hook and raises nothing, yet a
    // corrected value still answers false.
    if (!math::AlmostEqual(value, field)) {
        field = value;
        // The hook runs before the notification, so listeners read both descriptions already
        // consistent.
        if (throwChanged)
            updateSteeringFromThrow();
        else
            updateThrowFromSteering();
        notify(BeamChanged);
    }
    return !corrected;
}

bool BeamConstraintsImpl::setSteering(double& steering)
{
    // Checked before locking; a refused value answers false and leaves the argument as given.
    if (refused(steering))
        return false;
    Lock lock(m_lock);
    // Unsupported steering accepts only 0, so any other value is forced to 0 and answers false.
    const bool corrected = supportsSteering() ? clampInto(steering, -kMaxSteering, kMaxSteering)
                                              : forceZero(steering);
    return storeIfChanged(m_steering, steering, corrected, false);
}

bool BeamConstraintsImpl::setSpread(double& spread)
{
    if (refused(spread))
        return false;
    Lock lock(m_lock);
    const bool corrected =
        supportsSpreading() ? clampInto(spread, 0.0, getMaxSpread()) : forceZero(spread);
    return storeIfChanged(m_spread, spread, corrected, false);
}

bool BeamConstraintsImpl::setTopRearAngle(double& angle)
{
    if (refused(angle))
        return false;
    Lock lock(m_lock);
    // The limits come from the variant, and in the asymmetrical one from the stored distance, so
    // they are read under the lock.
    const double max = getMaxTopRearAngle();
    const double min = getMinTopRearAngle();
    const bool corrected = clampInto(angle, min, max);
    return storeIfChanged(m_topRearAngle, angle, corrected, true);
}

bool BeamConstraintsImpl::setBottomFrontAngle(double& angle)
{
    if (refused(angle))
        return false;
    Lock lock(m_lock);
    const double max = getMaxBottomFrontAngle();
    const double min = getMinBottomFrontAngle();
    const bool corrected = clampInto(angle, min, max);
    return storeIfChanged(m_bottomFrontAngle, angle, corrected, true);
}

bool BeamConstraintsImpl::setTopRearDistance(double distance)
{
    if (refused(distance))
        return false;
    Lock lock(m_lock);
    bool corrected = false;
    const double min = getMinTopRearDistance();
    // Only a lower bound, taken at the stored angle; the corrected distance is not written back,
    // since it is passed by value.
    if (min > distance) {
        distance = min;
        corrected = true;
    }
    return storeIfChanged(m_topRearDistance, distance, corrected, true);
}

bool BeamConstraintsImpl::setBottomFrontDistance(double distance)
{
    if (refused(distance))
        return false;
    Lock lock(m_lock);
    bool corrected = false;
    const double min = getMinBottomFrontDistance();
    if (min > distance) {
        distance = min;
        corrected = true;
    }
    return storeIfChanged(m_bottomFrontDistance, distance, corrected, true);
}

bool BeamConstraintsImpl::applySteering(double& steering, double& topRearAngle,
                                        double& bottomFrontAngle)
{
    Lock lock(m_lock);
    // The lock spans the set and the read-back, so the returned angles belong to this change.
    const bool ok = setSteering(steering);
    topRearAngle = getTopRearAngle();
    bottomFrontAngle = getBottomFrontAngle();
    return ok;
}

bool BeamConstraintsImpl::applySpread(double& spread, double& topRearAngle,
                                      double& bottomFrontAngle)
{
    Lock lock(m_lock);
    const bool ok = setSpread(spread);
    topRearAngle = getTopRearAngle();
    bottomFrontAngle = getBottomFrontAngle();
    return ok;
}

bool BeamConstraintsImpl::applyTopRear(double& angle, double distance, double& steering,
                                       double& spread)
{
    // Both or neither: a refused angle must not leave its distance changed.
    if (refused(angle) || refused(distance))
        return false;
    Lock lock(m_lock);
    // The distance goes first, so the angle is clamped against limits taken at the new distance;
    // only the angle's correction decides the answer.
    setTopRearDistance(distance);
    return applyTopRearAngle(angle, steering, spread);
}

bool BeamConstraintsImpl::setTopRear(double& angle, double distance)
{
    // Both or neither: a refused angle must not leave its distance changed.
    if (refused(angle) || refused(distance))
        return false;
    Lock lock(m_lock);
    setTopRearDistance(distance);
    return setTopRearAngle(angle);
}

bool BeamConstraintsImpl::applyBottomFront(double& angle, double& distance, double& steering,
                                           double& spread)
{
    // Both or neither: a refused angle must not leave its distance changed.
    if (refused(angle) || refused(distance))
        return false;
    Lock lock(m_lock);
    // The base never writes the distance back; only the angle's correction decides the answer.
    setBottomFrontDistance(distance);
    return applyBottomFrontAngle(angle, steering, spread);
}

bool BeamConstraintsImpl::setBottomFront(double& angle, double& distance)
{
    // Both or neither: a refused angle must not leave its distance changed.
    if (refused(angle) || refused(distance))
        return false;
    Lock lock(m_lock);
    setBottomFrontDistance(distance);
    return setBottomFrontAngle(angle);
}

bool BeamConstraintsImpl::applyTopRearAngle(double& angle, double& steering, double& spread)
{
    Lock lock(m_lock);
    const bool ok = setTopRearAngle(angle);
    steering = getSteering();
    spread = getSpread();
    return ok;
}

bool BeamConstraintsImpl::applyBottomFrontAngle(double& angle, double& steering, double& spread)
{
    Lock lock(m_lock);
    const bool ok = setBottomFrontAngle(angle);
    steering = getSteering();
    spread = getSpread();
    return ok;
}

void BeamConstraintsImpl::updateFromThrow()
{
    Lock lock(m_lock);
    // Only the hook runs: no limits, no notification.
    updateSteeringFromThrow();
}

void BeamConstraintsImpl::setThrow(double topRearAngle, double topRearDistance,
                                   double bottomFrontAngle, double bottomFrontDistance)
{
    Lock lock(m_lock);
    // Any non-finite component drops the whole call silently, leaving all four values and raising
    // nothing.
    if (refused(topRearAngle) || refused(topRearDistance) || refused(bottomFrontAngle)
        || refused(bottomFrontDistance))
        return;
    m_topRearAngle = topRearAngle;
    m_topRearDistance = topRearDistance;
    m_bottomFrontAngle = bottomFrontAngle;
    m_bottomFrontDistance = bottomFrontDistance;
    // Steering follows the raw throw; the throw itself is not clamped.
    updateSteeringFromThrow();
    notify(BeamChanged);
}

} // namespace quanvel::acoustics
