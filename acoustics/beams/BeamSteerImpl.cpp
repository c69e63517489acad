/*
 * Shared machinery of the beam variants. Each recompute reads a constraint snapshot, then, under
 * the beam's lock, it rebuilds one tap per transducer, shifts heights to a reference, and fills
 * the delays, gains and band EQ. Changes from the constraints or the environment arrive through
 * propChanged, which recomputes. Module counts are passed to the constraints, whose answer
 * triggers the recompute. The constraint accessors read m_inputs, so beginRecompute must run
 * before any step.
 */
#include "acoustics/beams/BeamSteerImpl.h"

#include "acoustics/beams/BeamConstraintsFactory.h"
#include "acoustics/beams/ShelfResponse.h"
#include "acoustics/core/ChangeCodes.h"
#include "acoustics/core/CoverageMapFreqs.h"
#include "acoustics/core/Environment.h"
#include "acoustics/packages/IEQData.h"
#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/packages/Transducer.h"
#include "src/math/FloatCompare.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quanvel::acoustics {

namespace {
using Lock = std::lock_guard<std::recursive_timed_mutex>;

constexpr double kPi = 3.141592653589793;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kEqSampleRate = 48000.0;

// Coefficients (f, e, d) of the arc opening angle over the spread in degrees,
// by smoothing and module count.
struct ArcFit
{
    double f, e, d;
};

// Fit coefficients exist for one to three modules; any other count gives all zeros, which makes
// the arc angle and so every spread delay zero.
ArcFit arcFit(bool smoothing, std::size_t modules)
{
    static const ArcFit on[3] = {{-0.014699, 1.7177, 5.1162},
                                 {0.0076287, 0.95441, 3.2146},
                                 {-0.0067785, 1.3496, 0.93714}};
    static const ArcFit off[3] = {{-0.0017661, 1.0079, 5.4609},
                                  {0.0043621, 0.85699, 1.5587},
                                  {0.0041977, 0.78615, 1.3001}};
    if (modules < 1 || modules > 3)
        return {0.0, 0.0, 0.0};
    return smoothing ? on[modules - 1] : off[modules - 1];
}

// Lowest and highest tap; (0, 0) without taps.
std::pair<double, double> heightRange(const std::vector<SteeringTap>& taps)
{
    if (taps.empty())
        return {0.0, 0.0};
    const auto [lo, hi] = std::minmax_element(
        taps.begin(), taps.end(), [](const SteeringTap& a, const SteeringTap& b) { return a.z < b.z; });
    return {lo->z, hi->z};
}

// Shifts one field so its smallest value becomes 0 and none is negative: 0.3, 0.5 and 0.1 ms
// become 0.2, 0.4 and 0 ms. The getter must return a reference into the tap.
template <typename Get>
void subtractSmallest(std::vector<SteeringTap>& taps, Get get)
{
    if (taps.empty())
        return;
    double smallest = get(taps.front());
    for (auto& t : taps)
        smallest = std::min(smallest, get(t));
    for (auto& t : taps)
        get(t) -= smallest;
}
} // namespace

// Band gains start flat at 1.0 in every band. The constraints come from the factory by the same
// algorithm number and may be null, so each use here checks them.
BeamSteerImpl::BeamSteerImpl(int algorithm)
    : m_constraints(BeamConstraintsFactory::instance().createBeamConstraints(algorithm)),
      m_algorithm(algorithm),
      m_bandEqGains(getBandCentres(3, true).size(), 1.0),
      m_inverseSpeedOfSound(getEnvironment().getInverseSpeedOfSound())
{
    if (m_constraints)
        m_constraints->addListener(this);
    getEnvironment().addListener(this);
}

BeamSteerImpl::~BeamSteerImpl()
{
    getEnvironment().removeListener(this);
    if (m_constraints)
        m_constraints->removeListener(this);
}

std::shared_ptr<BeamConstraints> BeamSteerImpl::getConstraints() const
{
    return m_constraints;
}

std::vector<SteeringTap> BeamSteerImpl::getSteeringTaps() const
{
    Lock lock(m_lock);
    return m_taps;
}

unsigned BeamSteerImpl::getTransducerCount() const
{
    Lock lock(m_lock);
    // Counts the transducers under each non-null module; the recursive lock lets rebuildTaps call
    // this while already holding it.
    std::size_t n = 0;
    for (LoudspeakerImpl* m : m_modules)
        if (m)
            n += m->getDescendants<Transducer>().size();
    return static_cast<unsigned>(n);
}

unsigned BeamSteerImpl::getModuleCount() const
{
    Lock lock(m_lock);
    return static_cast<unsigned>(m_modules.size());
}

int BeamSteerImpl::getAlgorithm() const
{
    return m_algorithm;
}

double BeamSteerImpl::getGain() const
{
    Lock lock(m_lock);
    return m_gain;
}

void BeamSteerImpl::setGain(double gainDb)
{
    // A NaN would fall through the clamp to the maximum gain; neither it nor
    // an infinity is a gain anyone set, so the beam keeps its gain.
    if (!std::isfinite(gainDb))
        return;
    {
        Lock lock(m_lock);
        // Clamps into -10 to 10 dB: 14 becomes 10 and -12 becomes -10.
        const double g = gainDb < getMinGain() ? getMinGain() : std::min(getMaxGain(), gainDb);
        // An unchanged gain raises no change and causes no recompute.
        if (math::AlmostEqual(g, m_gain))
            return;
        m_gain = g;
    }
    // Outside the lock: propChanged recomputes, and the recompute ends with the beam change
    // notification.
    propChanged(BeamChanged);
}

double BeamSteerImpl::getEqGain() const
{
    Lock lock(m_lock);
    return m_eqGain;
}

double BeamSteerImpl::getEqFrequency() const
{
    Lock lock(m_lock);
    return m_eqFrequency;
}

double BeamSteerImpl::getEqShape() const
{
    Lock lock(m_lock);
    return m_eqShape;
}

// The constraints are told outside the beam's lock: they answer with a change
// that makes the beam recompute.
void BeamSteerImpl::setModuleCount(unsigned count)
{
    if (m_constraints)
        m_constraints->setModuleCount(count);
}

void BeamSteerImpl::propChanged(int code)
{
    // Every change code leads to a full recompute; only the environment's change refreshes the
    // cached inverse speed of sound first.
    if (code == EnvironmentChanged) {
        // Called while the environment holds its lock, so reading it here is safe.
        const double inverse = getEnvironment().getInverseSpeedOfSound();
        Lock lock(m_lock);
        m_inverseSpeedOfSound = inverse;
    }
    recompute();
}

void BeamSteerImpl::addModule(LoudspeakerImpl* module)
{
    if (!module)
        return;
    std::size_t count = 0;
    {
        Lock lock(m_lock);
        m_modules.push_back(module);
        count = m_modules.size();
    }
    // The count is taken under the lock but passed on after releasing it.
    setModuleCount(static_cast<unsigned>(count));
}

void BeamSteerImpl::clearModules()
{
    {
        Lock lock(m_lock);
        m_modules.clear();
    }
    setModuleCount(0);
}

BeamSteerImpl::ConstraintValues BeamSteerImpl::readConstraints() const
{
    ConstraintValues v;
    if (!m_constraints)
        return v;
    v.present = true;
    v.steering = m_constraints->getSteering();
    v.spread = m_constraints->getSpread();
    v.smoothing = m_constraints->getSmoothing();
    v.topRearAngle = m_constraints->getTopRearAngle();
    v.bottomFrontAngle = m_constraints->getBottomFrontAngle();
    v.topRearDistance = m_constraints->getTopRearDistance();
    v.bottomFrontDistance = m_constraints->getBottomFrontDistance();
    v.arrayHeight = m_constraints->getArrayHeight();
    v.topRearPoint = m_constraints->getTopRearPoint();
    v.bottomFrontPoint = m_constraints->getBottomFrontPoint();
    return v;
}

bool BeamSteerImpl::beginRecompute(const ConstraintValues& values)
{
    if (m_modules.empty())
        return false;
    // The snapshot is the only source of the constraint values for the whole recompute.
    m_inputs = values;
    return true;
}

ValueArray BeamSteerImpl::getBandEqGains() const
{
    Lock lock(m_lock);
    return m_bandEqGains;
}

double BeamSteerImpl::constraintSteering() const
{
    return m_inputs.steering;
}

double BeamSteerImpl::constraintSpread() const
{
    return m_inputs.spread;
}

bool BeamSteerImpl::constraintSmoothing() const
{
    return m_inputs.smoothing;
}

void BeamSteerImpl::rebuildTaps()
{
    Lock lock(m_lock);
    // Sized by the transducer count first. Null modules or transducers are skipped, so any taps
    // not reached keep their default values.
    m_taps.assign(getTransducerCount(), SteeringTap{});
    std::size_t i = 0;
    for (LoudspeakerImpl* module : m_modules) {
        if (!module)
            continue;
        const double zm = module->getPosition().z;
        for (const auto& transducer : module->getDescendants<Transducer>()) {
            if (!transducer || i >= m_taps.size())
                continue;
            SteeringTap& tap = m_taps[i++];
            // Height is the module's z plus the transducer's z; taps follow module attachment
            // order, then transducer order.
            tap.z = zm + transducer->getPosition().z;
            tap.transducerIndex = transducer->getIndex();
            tap.moduleIndex = module->getIndex();
        }
    }
}

void BeamSteerImpl::referenceTaps(int mode)
{
    Lock lock(m_lock);
    if (m_taps.empty())
        return;
    // Example: taps from 0.2 to 1.8 m in mode 1 shift by 1.0 to span -0.8 to 0.8 m; an unknown
    // mode shifts nothing.
    const auto [zmin, zmax] = heightRange(m_taps);
    double reference = 0.0;
    switch (mode) {
    case 0: reference = zmin; break;
    case 1: reference = (zmin + zmax) / 2.0; break;
    case 2: reference = zmax; break;
    default: break;
    }
    for (auto& t : m_taps)
        t.z -= reference;
}

void BeamSteerImpl::clearDelays()
{
    Lock lock(m_lock);
    for (auto& t : m_taps)
        t.steeringDelay = t.spreadDelay = t.totalDelay = 0.0;
}

void BeamSteerImpl::computeSteeringDelays()
{
    Lock lock(m_lock);
    if (m_modules.empty() || m_modules.back() == nullptr)
        return;
    const double zref = m_modules.back()->getBoundingBox().min.z;
    const double s = constraintSteering();
    // Delay per metre of height is the sine of the steering angle times the inverse speed of
    // sound: 10 degrees at 343 m/s gives about 0.51 ms per metre.
    const double k = std::sin(s) * m_inverseSpeedOfSound;
    for (auto& t : m_taps)
        t.steeringDelay = (t.z - zref) * k;
    subtractSmallest(m_taps, [](SteeringTap& t) -> double& { return t.steeringDelay; });
}

void BeamSteerImpl::computeSpreadDelays()
{
    Lock lock(m_lock);
    const double g = constraintSpread() * kRadToDeg;
    // Spreads of one degree or less get no spread delay.
    if (g <= 1.0) {
        for (auto& t : m_taps)
            t.spreadDelay = 0.0;
        return;
    }
    if (m_taps.empty())
        return;
    const auto [zmin, zmax] = heightRange(m_taps);
    const ArcFit fit = arcFit(constraintSmoothing(), m_modules.size());
    // Arc opening angle in degrees, from the quadratic fit in the spread.
    const double gamma = fit.f * g * g + fit.e * g + fit.d; // degrees
    // Chord length on a unit circle for gamma. For example, gamma at 60 degrees gives chord 1, so
    // an extent of 2 m gives a radius of 2 m. A zero extent or zero chord gives radius 0 and no
    // delays.
    const double chord = 2.0 * std::sin(gamma * kDegToRad / 2.0);
    const double extent = zmax - zmin;
    // Radius of the circle whose chord over the array's extent subtends gamma.
    const double radius = (extent == 0.0 || chord == 0.0) ? 0.0 : extent / chord;
    const double inv = m_inverseSpeedOfSound;
    for (auto& t : m_taps) {
        // Clamped so asin stays defined for taps farther out than the radius.
        const double x = (t.z == 0.0 || radius == 0.0) ? 0.0 : std::clamp(t.z / radius, -1.0, 1.0);
        // The delay is the sagitta, the gap from the chord to the arc at that height. With radius
        // 2 m, a tap at z = 1 m sits 2(1 - cos 30°) ≈ 0.27 m back, about 0.78 ms at 343 m/s.
        t.spreadDelay = (1.0 - std::cos(std::asin(x))) * radius * inv;
    }
    subtractSmallest(m_taps, [](SteeringTap& t) -> double& { return t.spreadDelay; });
}

void BeamSteerImpl::computeTotalDelays()
{
    Lock lock(m_lock);
    for (auto& t : m_taps)
        t.totalDelay = t.spreadDelay + t.steeringDelay;
    subtractSmallest(m_taps, [](SteeringTap& t) -> double& { return t.totalDelay; });
}

void BeamSteerImpl::applyTaper()
{
    Lock lock(m_lock);
    if (!constraintSmoothing()) {
        for (auto& t : m_taps)
            t.gain = 1.0;
        return;
    }
    // Raised cosine: 1 at z = 0, -9 dB at the largest |z|.
    const double a = std::acos(1.0 - 2.0 * std::pow(10.0, -9.0 / 20.0));
    double zmax = 0.0;
    for (const auto& t : m_taps)
        zmax = std::max(zmax, std::fabs(t.z));
    // a is the phase at which the raised cosine equals 10^(-9/20) ≈ 0.355. With c = (a/π -
    // 1)/zmax, the phase (c·z + 1)π is π at z = 0 (gain 1) and a at z = zmax. The phase 2π - a at
    // z = -zmax gives the same gain.
    const double num = a / kPi - 1.0;
    // With every tap at z = 0, c is 0 and every gain stays 1.
    const double c = (num == 0.0 || zmax == 0.0) ? 0.0 : num / zmax;
    for (auto& t : m_taps)
        t.gain = 0.5 - 0.5 * std::cos((c * t.z + 1.0) * kPi);
}

void BeamSteerImpl::normaliseGains()
{
    Lock lock(m_lock);
    double s = 0.0;
    for (const auto& t : m_taps)
        s += t.gain * t.gain;
    const double n = static_cast<double>(m_taps.size());
    // Scales so the mean squared gain is 1: gains 1 and 0.5 have a square sum of 1.25, so each is
    // multiplied by sqrt(2/1.25) ≈ 1.265. No taps, or all-zero gains, give k = 0.
    const double k = (n == 0.0 || s == 0.0) ? 0.0 : n / s;
    const double root = std::sqrt(k);
    for (auto& t : m_taps)
        t.gain *= root;
}

bool BeamSteerImpl::computeBandEqGains()
{
    Lock lock(m_lock);
    const std::size_t n = static_cast<std::size_t>(m_bandEqGains.getCount());
    if (n == 0)
        return false;
    // A zero gain or a non-positive corner frequency means no EQ: every band is flat and the
    // result is false.
    if (m_eqGain == 0.0 || m_eqFrequency <= 0.0) {
        for (std::size_t i = 0; i < n; ++i)
            m_bandEqGains[i] = 1.0;
        return false;
    }
    const std::vector<double> centres = getBandCentres(m_bandSet, false);
    // If the selected band set has another count, the gains are left untouched.
    if (centres.size() != n)
        return false;
    if (!shelfResponse(centres.data(), m_bandEqGains.data(), n, m_eqGain, m_eqFrequency,
                       m_eqShape, true, kEqSampleRate)) {
        // A stale or zeroed EQ would be worse than none.
        juce::Logger::writeToLog("Beam EQ: shape " + juce::String(m_eqShape)
                                 + " is outside 0 to 10; the beam is left without EQ");
        for (std::size_t i = 0; i < n; ++i)
            m_bandEqGains[i] = 1.0;
        return false;
    }
    return true;
}

void BeamSteerImpl::lookupEq(int kind, const IEQRequestData& request)
{
    Lock lock(m_lock);
    if (m_modules.empty() || m_modules.front() == nullptr)
        return;
    const auto& eqData = m_modules.front()->getEQData();
    const auto it = eqData.find(kind);
    if (it == eqData.end() || !it->second) {
        // A model without the table gets no EQ rather than a stale one.
        m_eqFrequency = 0.0;
        m_eqShape = 0.1;
        m_eqGain = 0.0;
    } else {
        // The table's low-cut frequency, tilt and boost/cut become the beam EQ's corner frequency,
        // shape and gain, and are then turned into band factors.
        const EQValues v = it->second->getEQ(request);
        m_eqFrequency = v.lowCutFreq;
        m_eqShape = v.tilt;
        m_eqGain = v.boostOrCut;
    }
    computeBandEqGains();
}

void BeamSteerImpl::lookupSpreadEq()
{
    Lock lock(m_lock);
    if (m_modules.empty() || m_modules.front() == nullptr)
        return;
    // The spread is passed in degrees, with smoothing and the module count, and looked up as kind
    // 1.
    const EQRequestDataSpread request(constraintSmoothing(), constraintSpread() * kRadToDeg,
                                      static_cast<std::int32_t>(m_modules.size()));
    lookupEq(1, request);
}

} // namespace quanvel::acoustics
