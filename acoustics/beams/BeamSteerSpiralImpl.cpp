/*
 * Spiral variant of the recompute. Taps are centred on the array's middle, and two aim points are
 * derived from the constraint snapshot. The spread delay builds tap by tap along the line between
 * those points, followed by the totals and an EQ lookup from the incidence and opening angles. Aim
 * points and angles persist between recomputes and are read through locked getters.
 */
#include "acoustics/beams/BeamSteerSpiralImpl.h"

#include "acoustics/beams/BeamConstraintsSpiral.h"
#include "acoustics/core/ChangeCodes.h"
#include "acoustics/packages/IEQData.h"

#include <cmath>

namespace quanvel::acoustics {

namespace {
using Lock = std::lock_guard<std::recursive_timed_mutex>;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;
constexpr std::size_t kMinSpiralTaps = 12;

// atan(num / den), with 0 as the argument when either is exactly 0.
double atanOfRatio(double num, double den)
{
    return std::atan((num == 0.0 || den == 0.0) ? 0.0 : num / den);
}
} // namespace

void BeamSteerSpiralImpl::recompute()
{
    const ConstraintValues values = readConstraints();
    {
        Lock lock(m_lock);
        if (!beginRecompute(values))
            return;
        rebuildTaps();
        referenceTaps(1);
        computeSpiralGeometry();
        computeSpiralDelays();
        computeTotalDelays();
        lookupSpiralEq();
    }
    notify(BeamChanged);
}

math::Vec3 BeamSteerSpiralImpl::getUpperAimPoint() const
{
    Lock lock(m_lock);
    return m_upper;
}

math::Vec3 BeamSteerSpiralImpl::getLowerAimPoint() const
{
    Lock lock(m_lock);
    return m_lower;
}

double BeamSteerSpiralImpl::getOpeningAngle() const
{
    Lock lock(m_lock);
    return m_openingAngle;
}

double BeamSteerSpiralImpl::getIncidenceAngle() const
{
    Lock lock(m_lock);
    return m_incidenceAngle;
}

void BeamSteerSpiralImpl::computeSpiralGeometry()
{
    Lock lock(m_lock);
    // Geometry is computed only for spiral constraints, and not when both points share an x;
    // otherwise the previous aim points and angles stay.
    if (!std::dynamic_pointer_cast<BeamConstraintsSpiral>(m_constraints))
        return;
    const ConstraintValues& c = m_inputs;
    const math::Vec3 t = c.topRearPoint;
    const math::Vec3 b = c.bottomFrontPoint;
    if (t.x == b.x)
        return;

    const double topRear = c.topRearAngle;
    // beta is the slope angle of the line from the bottom/front point to the top/rear point.
    const double beta = std::atan(t.z == b.z ? 0.0 : (t.z - b.z) / (t.x - b.x));
    // A steep throw opens the upper aim line less.
    const double k = ((beta - topRear) * kRadToDeg > 10.0 ? 2.0 : 2.5) * kDegToRad;
    const double up = topRear + k;
    // Example: top/rear 5° and bottom/front -20°, with beta at most 10° above top/rear, give up
    // 7.5°, lo -21° and an opening of 28.5°.
    const double lo = c.bottomFrontAngle - 1.0 * kDegToRad;
    m_openingAngle = up - lo;

    const double h = c.arrayHeight;
    const double dTR = c.topRearDistance;
    const double dBF = c.bottomFrontDistance;
    // The upper aim leaves from the array's top and the lower from its bottom, h/2 either side of
    // the centre the taps were referenced to.
    m_upper = {dTR * std::cos(up), 0.0, h / 2.0 + dTR * std::sin(up)};
    m_lower = {dBF * std::cos(lo), 0.0, dBF * std::sin(lo) - h / 2.0};
    // Incidence is the slope angle of the line from the lower to the upper aim point, minus the
    // upper aim angle.
    m_incidenceAngle = atanOfRatio(m_upper.z - m_lower.z, m_upper.x - m_lower.x) - up;
}

void BeamSteerSpiralImpl::computeSpiralDelays()
{
    Lock lock(m_lock);
    const std::size_t n = m_taps.size();
    // Fewer than 12 taps leave the spread delays as rebuildTaps set them.
    if (n < kMinSpiralTaps)
        return;
    const double inv = m_inverseSpeedOfSound;
    const double steps = static_cast<double>(n - 2);
    // The aim line is cut into n - 2 equal steps; pair i looks from its midpoint toward the i-th
    // point, counted from the upper aim point.
    const double sz = (m_upper.z - m_lower.z) / steps;
    const double sx = (m_upper.x - m_lower.x) / steps;
    m_taps[0].spreadDelay = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double zm = (m_taps[i].z + m_taps[i + 1].z) / 2.0;
        const double di = static_cast<double>(i);
        const double phi = atanOfRatio(m_upper.z - di * sz - zm, m_upper.x - di * sx);
        // Each tap's delay is its predecessor's plus their height difference projected by
        // sin(-phi), so delays accumulate from the first tap's zero.
        m_taps[i + 1].spreadDelay =
            m_taps[i].spreadDelay + (m_taps[i].z - m_taps[i + 1].z) * std::sin(-phi) * inv;
    }
}

void BeamSteerSpiralImpl::lookupSpiralEq()
{
    Lock lock(m_lock);
    // Without constraints there is no lookup, and the previous EQ stays.
    if (!m_inputs.present)
        return;
    const EQRequestDataSpiral request(static_cast<std::int32_t>(m_modules.size()),
                                      m_incidenceAngle * kRadToDeg, m_openingAngle * kRadToDeg,
                                      m_inputs.topRearDistance);
    lookupEq(3, request);
}

} // namespace quanvel::acoustics
