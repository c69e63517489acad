/*
 * Implements the line array. Modules are children stacked through their connection points. Each
 * change to the module list rebuilds the derived box, BOM, total, module indices and mute under
 * the cluster lock, then reattaches the beams once the lock is released. Beams are BeamSteerImpl
 * objects that the cluster listens to. Their changes and gain changes pass through propChanged,
 * which rebuilds the per-beam filters, may lower the gain to the new maximum, refills the band
 * gains and then notifies listeners. Gain and delay are kept in internal units and converted on
 * every read.
 */
#include "acoustics/beams/LoudspeakerClusterImpl.h"

#include "acoustics/beams/BeamSteerImpl.h"
#include "acoustics/core/ChangeCodes.h"
#include "acoustics/core/Connection.h"
#include "acoustics/core/UnitConversions.h"
#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/packages/Polar.h"
#include "acoustics/packages/Transducer.h"
#include "acoustics/packages/Transformer.h"
#include "src/math/FloatCompare.h"
#include "src/math/Matrix4T.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace quanvel::acoustics {

namespace {
using Lock = std::lock_guard<std::recursive_timed_mutex>;

// The lowest gain setGain accepts; the two limits below bound getMaxGain, and at most three
// modules may be stacked.
constexpr double kMinGainDb = -60.0;
constexpr double kMaxGainLimitDb = 50.0;
constexpr double kMinGainLimitDb = -50.0;
constexpr int kMaxModules = 3;

// Null for a null beam or for any BeamSteer that is not a BeamSteerImpl; callers use that to
// refuse such beams.
std::shared_ptr<BeamSteerImpl> asImpl(const std::shared_ptr<BeamSteer>& beam)
{
    return std::dynamic_pointer_cast<BeamSteerImpl>(beam);
}

// The smallest value of at least 1 in the table's drive-headroom band array
// over its selected bands (all bands when none is selected); 1 when none.
double driveHeadroom(const Polar& polar)
{
    const ValueArray& values = polar.getBandArray(4);
    const FrequencyMask& mask = polar.getBandMask();
    double smallest = std::numeric_limits<double>::max();
    for (std::size_t band = 0; band < values.getCount(); ++band) {
        // A mask with no bits set selects every band. Values below 1 are ignored.
        if (mask.getBits() != 0 && !mask.isSet(static_cast<unsigned>(band)))
            continue;
        if (values[band] >= 1.0)
            smallest = std::min(smallest, values[band]);
    }
    // When no band qualifies, the result is 1.
    return smallest == std::numeric_limits<double>::max() ? 1.0 : smallest;
}

// The connections of a set that name the model and sit on the side.
std::vector<Connection> matching(const ConnectionSet& set, const std::string& name, int side)
{
    std::vector<Connection> found;
    for (const Connection& c : set.connections)
        if (c.name == name && c.side == side)
            found.push_back(c);
    return found;
}
} // namespace

// The band gains start at amplitude 1, i.e. no reduction.
LoudspeakerClusterImpl::LoudspeakerClusterImpl() : m_bandGains(LevelUnit::Amplitude, 1.0) {}

// Each beam stops notifying this cluster and drops its module list, since addModule is given raw
// module pointers.
LoudspeakerClusterImpl::~LoudspeakerClusterImpl()
{
    for (const auto& beam : m_beams)
        if (auto impl = asImpl(beam))
            detachBeam(*impl);
}

void LoudspeakerClusterImpl::setTransform(const math::Matrix4T& transform)
{
    Placement::setTransform(transform);
    propChanged(TransformChanged);
}

std::uint64_t LoudspeakerClusterImpl::getComponentCount() const
{
    Lock lock(m_clusterLock);
    return getChildren<HardwareComponent>().size();
}

void LoudspeakerClusterImpl::removeComponentAt(std::uint64_t index)
{
    if (index < getComponentCount())
        removeComponent(getChild<HardwareComponent>(static_cast<int>(index)));
}

// The derived data is rebuilt under the lock. Beams are reattached only after it is released, so
// they recompute against the new module list.
void LoudspeakerClusterImpl::removeComponent(const std::shared_ptr<HardwareComponent>& component)
{
    {
        Lock lock(m_clusterLock);
        if (!removeChild(component))
            return;
        rebuildFromComponents();
    }
    attachBeams();
    propChanged(ComponentRemoved);
}

// The reference is the last module. Its connection set is searched, or the candidate's own set
// when the array is empty, for an entry named after the candidate on the array's connection side.
// Without a match, `connection` keeps a default with that side and flags 1. True only with a match
// and fewer than three modules, so a third module is accepted but a fourth is not.
bool LoudspeakerClusterImpl::findConnection(const std::shared_ptr<HardwareComponent>& component,
                                            Connection& connection) const
{
    if (!component)
        return false;
    const auto children = getChildren<HardwareComponent>();
    const std::shared_ptr<HardwareComponent> reference =
        children.empty() ? nullptr : children.back();

    connection = Connection();
    connection.side = m_connectionSide;
    connection.flags = 1;

    const ConnectionSet& set =
        reference ? reference->getConnections() : component->getConnections();
    const auto found = matching(set, component->getName(), connection.side);
    if (!found.empty())
        connection = found.front();

    return !found.empty() && children.size() < static_cast<std::size_t>(kMaxModules);
}

bool LoudspeakerClusterImpl::canConnectComponent(const std::shared_ptr<HardwareComponent>& component)
{
    Lock lock(m_clusterLock);
    Connection connection;
    return findConnection(component, connection);
}

bool LoudspeakerClusterImpl::connectComponent(const std::shared_ptr<HardwareComponent>& component)
{
    {
        Lock lock(m_clusterLock);
        if (!placeComponent(component))
            return false;
        rebuildFromComponents();
    }
    attachBeams();
    propChanged(ComponentAdded);
    return true;
}

// Called with the cluster lock held by connectComponent. The new module is inserted after the
// reference module.
bool LoudspeakerClusterImpl::placeComponent(const std::shared_ptr<HardwareComponent>& component)
{
    Connection connection;
    if (!findConnection(component, connection))
        return false;

    const auto children = getChildren<HardwareComponent>();
    const std::shared_ptr<HardwareComponent> reference =
        children.empty() ? nullptr : children.back();
    if (!insertChild(component, reference, true))
        return false;

    // Stack the new module by the reference module's connection point; the
    // first module lands on the array's origin.
    const math::Vec3 p = reference
        ? reference->getPosition()
        : math::TransformPoint(math::Inverse(connection.transform), math::Vec3{});
    // For the first module the inverse and the forward transform cancel, which puts it on the
    // origin.
    component->setPosition(math::TransformPoint(connection.transform, p));
    return true;
}

void LoudspeakerClusterImpl::rebuildFromComponents()
{
    Lock lock(m_clusterLock);
    m_bom.clear();
    m_componentTotal = 0.0;
    m_boundingBox = math::BBox();

    for (const auto& child : getChildren<HardwareComponent>()) {
        if (!child)
            continue;
        const math::BBox box = child->getBoundingBox();
        // An all-zero box is taken as empty, so the first child's box is used as it is.
        if (math::Vec3::IsZero(m_boundingBox.min) && math::Vec3::IsZero(m_boundingBox.max)) {
            m_boundingBox = box;
        } else {
            m_boundingBox.min = {std::min(m_boundingBox.min.x, box.min.x),
                                 std::min(m_boundingBox.min.y, box.min.y),
                                 std::min(m_boundingBox.min.z, box.min.z)};
            m_boundingBox.max = {std::max(m_boundingBox.max.x, box.max.x),
                                 std::max(m_boundingBox.max.y, box.max.y),
                                 std::max(m_boundingBox.max.z, box.max.z)};
            m_boundingBox = math::BBox(m_boundingBox.min, m_boundingBox.max);
        }
        m_bom.merge(child->getBOM());
        m_componentTotal += child->getComponentValue();
    }

    // LoudspeakerImpl children are numbered 0, 1, 2 in child order; the beam filter maps and
    // computeMaxGain key on these indices.
    int index = 0;
    for (const auto& module : getChildren<LoudspeakerImpl>())
        if (module)
            module->setIndex(index++);

    // Newly connected modules take on the array's mute.
    for (const auto& module : getChildren<Loudspeaker>())
        if (module)
            module->setMuted(m_muted);
}

// Returns a copy so that callers can call into the beams without holding the lock.
std::vector<std::shared_ptr<BeamSteer>> LoudspeakerClusterImpl::beamList() const
{
    Lock lock(m_clusterLock);
    return m_beams;
}

void LoudspeakerClusterImpl::attachBeams()
{
    for (const auto& beam : beamList())
        if (auto impl = asImpl(beam))
            attachBeamToModules(*impl);
}

void LoudspeakerClusterImpl::detachBeam(BeamSteerImpl& beam)
{
    beam.removeListener(this);
    beam.clearModules();
}

void LoudspeakerClusterImpl::attachBeamToModules(BeamSteerImpl& beam)
{
    // The spread is read before clearModules, which clamps it.
    const auto constraints = beam.getConstraints();
    double spread = constraints ? constraints->getSpread() : 0.0;
    beam.clearModules();
    for (const auto& module : getChildren<LoudspeakerImpl>())
        if (module)
            beam.addModule(module.get());
    // Detaching clamped the spread to the one-module maximum; give it back.
    if (constraints)
        constraints->setSpread(spread);
    beam.recompute();
}

void LoudspeakerClusterImpl::setMuted(bool muted)
{
    bool changed = false;
    {
        Lock lock(m_clusterLock);
        changed = muted != m_muted;
        m_muted = muted;
        for (const auto& module : getChildren<Loudspeaker>())
            if (module)
                module->setMuted(muted);
    }
    if (changed)
        propChanged(MuteChanged);
}

bool LoudspeakerClusterImpl::isMuted() const
{
    Lock lock(m_clusterLock);
    return m_muted;
}

void LoudspeakerClusterImpl::toggleMuted()
{
    setMuted(!isMuted());
}

// The gain is clamped to between -60 dB and getMaxGain. For example, with a maximum of 12 dB,
// asking for 20 dB sets and returns 12.
double LoudspeakerClusterImpl::setGain(double gainDb)
{
    // A NaN would pass the clamp below and an infinity is no gain anyone set:
    // the array keeps its gain.
    if (!std::isfinite(gainDb))
        return getGain();
    double g = 0.0;
    bool changed = false;
    {
        Lock lock(m_clusterLock);
        g = std::max(std::min(gainDb, getMaxGain()), kMinGainDb);
        const double stored = convertLevel(LevelUnit::Db, g, m_gainUnit, 1.0);
        // Only a change beyond AlmostEqual raises GainChanged, and it is raised after the lock is
        // released.
        changed = !math::AlmostEqual(stored, m_gain);
        m_gain = stored;
    }
    if (changed)
        propChanged(GainChanged);
    return g;
}

double LoudspeakerClusterImpl::getGain() const
{
    return getGainIn(LevelUnit::Db);
}

double LoudspeakerClusterImpl::getGainIn(int levelUnit) const
{
    Lock lock(m_clusterLock);
    return convertLevel(m_gainUnit, m_gain, levelUnit, 1.0);
}

double LoudspeakerClusterImpl::getGainHeadroom() const
{
    Lock lock(m_clusterLock);
    const double headroom = getMaxGain() - getGain();
    // A residue below 1e-14 is reported as 0, so a gain set to the maximum reads as no headroom.
    return std::fabs(headroom) < 1e-14 ? 0.0 : headroom;
}

double LoudspeakerClusterImpl::setDelay(double delayMs)
{
    // Neither a NaN nor an infinite delay can be aligned to; the array keeps its delay.
    if (!std::isfinite(delayMs))
        return getDelay();
    // Negative delays are set to 0; the value returned is the one stored.
    const double ms = delayMs < 0.0 ? 0.0 : delayMs;
    bool changed = false;
    {
        Lock lock(m_clusterLock);
        const double stored = convertTime(TimeUnit::Milliseconds, ms, m_delayUnit);
        changed = !math::AlmostEqual(stored, m_delay);
        m_delay = stored;
    }
    if (changed)
        propChanged(DelayChanged);
    return ms;
}

double LoudspeakerClusterImpl::getDelay() const
{
    return getDelayIn(TimeUnit::Milliseconds);
}

double LoudspeakerClusterImpl::getDelayIn(int timeUnit) const
{
    Lock lock(m_clusterLock);
    return convertTime(m_delayUnit, m_delay, timeUnit);
}

// The smallest count over all modules; 0 with no modules, only null modules, or a negative count.
std::uint32_t LoudspeakerClusterImpl::getMaxBeamSteers() const
{
    Lock lock(m_clusterLock);
    const auto modules = getChildren<Loudspeaker>();
    if (modules.empty())
        return 0;
    int smallest = std::numeric_limits<int>::max();
    for (const auto& m : modules)
        if (m)
            smallest = std::min(smallest, m->getMaxBeamSteers());
    return smallest == std::numeric_limits<int>::max() ? 0u
                                                       : static_cast<std::uint32_t>(std::max(smallest, 0));
}

bool LoudspeakerClusterImpl::supportsBeamSteering() const
{
    return getMaxBeamSteers() != 0;
}

// The intersection of every module's sorted list. It stops early once the intersection is empty.
std::vector<int> LoudspeakerClusterImpl::getSupportedAlgorithms() const
{
    Lock lock(m_clusterLock);
    std::vector<int> result;
    bool first = true;
    for (const auto& m : getChildren<Loudspeaker>()) {
        if (!m)
            continue;
        std::vector<int> kinds = m->getSupportedAlgorithms();
        std::sort(kinds.begin(), kinds.end());
        if (first) {
            result = kinds;
            first = false;
        } else {
            std::vector<int> common;
            std::set_intersection(result.begin(), result.end(), kinds.begin(), kinds.end(),
                                  std::back_inserter(common));
            result = std::move(common);
        }
        if (result.empty())
            break;
    }
    return result;
}

// The beams are called without the cluster lock: they notify the cluster,
// whose listener takes that lock, while holding their own.
bool LoudspeakerClusterImpl::addBeamSteer(const std::shared_ptr<BeamSteer>& beam)
{
    // A null slot is reserved under the same lock as the count check, so two concurrent adds
    // cannot both pass it. setBeamSteerAt then fills the slot.
    std::size_t index = 0;
    {
        Lock lock(m_clusterLock);
        if (m_beams.size() >= getMaxBeamSteers() || !asImpl(beam))
            return false;
        m_beams.emplace_back();
        index = m_beams.size() - 1;
    }
    return setBeamSteerAt(beam, index);
}

bool LoudspeakerClusterImpl::setBeamSteerAt(const std::shared_ptr<BeamSteer>& beam,
                                            std::uint64_t index)
{
    const auto impl = asImpl(beam);
    std::shared_ptr<BeamSteerImpl> old;
    {
        Lock lock(m_clusterLock);
        if (index >= m_beams.size() || !impl)
            return false;
        old = asImpl(m_beams[static_cast<std::size_t>(index)]);
        m_beams[static_cast<std::size_t>(index)] = beam;
    }
    // The old beam is detached after the swap, outside the lock.
    if (old)
        detachBeam(*old);
    attachBeamToModules(*impl);
    // The listener is added after attachBeamToModules has already recomputed. This second
    // recompute is therefore the first one the cluster hears, and it rebuilds the filters.
    impl->addListener(this);
    impl->recompute();
    return true;
}

void LoudspeakerClusterImpl::removeBeamSteer(const std::shared_ptr<BeamSteer>& beam)
{
    const auto impl = asImpl(beam);
    if (!impl)
        return;
    // Detaching first means the beam's later changes no longer reach the cluster. BeamChanged then
    // rebuilds the filters for the shorter list.
    detachBeam(*impl);
    {
        Lock lock(m_clusterLock);
        const auto it = std::find(m_beams.begin(), m_beams.end(), beam);
        if (it != m_beams.end())
            m_beams.erase(it);
    }
    propChanged(BeamChanged);
}

void LoudspeakerClusterImpl::removeBeamSteerAt(std::uint64_t index)
{
    if (const auto beam = getBeamSteerAt(index))
        removeBeamSteer(beam);
}

void LoudspeakerClusterImpl::removeAllBeamSteers()
{
    // Removing from the last index down keeps the remaining indices valid.
    for (std::size_t i = static_cast<std::size_t>(getBeamSteerCount()); i-- > 0;)
        removeBeamSteerAt(i);
}

std::shared_ptr<BeamSteer> LoudspeakerClusterImpl::getBeamSteerAt(std::uint64_t index) const
{
    Lock lock(m_clusterLock);
    return index < m_beams.size() ? m_beams[static_cast<std::size_t>(index)] : nullptr;
}

std::uint64_t LoudspeakerClusterImpl::getBeamSteerCount() const
{
    Lock lock(m_clusterLock);
    return m_beams.size();
}

const BOM& LoudspeakerClusterImpl::getBOM() const
{
    return m_bom;
}

double LoudspeakerClusterImpl::getComponentTotal() const
{
    return m_componentTotal;
}

math::BBox LoudspeakerClusterImpl::getBoundingBox() const
{
    // The calculation jobs read the box while modules are connected or
    // removed, which rewrites it under this lock.
    Lock lock(m_clusterLock);
    return m_boundingBox;
}

double LoudspeakerClusterImpl::getHeight() const
{
    const math::BBox b = getBoundingBox();
    return b.max.z - b.min.z;
}

double LoudspeakerClusterImpl::getWidth() const
{
    const math::BBox b = getBoundingBox();
    return b.max.x - b.min.x;
}

double LoudspeakerClusterImpl::getDepth() const
{
    const math::BBox b = getBoundingBox();
    return b.max.y - b.min.y;
}

double LoudspeakerClusterImpl::getMaxGain() const
{
    Lock lock(m_clusterLock);
    // With no modules computeMaxGain returns the largest double, which the clamp turns into 50 dB.
    return std::clamp(computeMaxGain(1.0), kMinGainLimitDb, kMaxGainLimitDb);
}

// For each module, the limit is 10 log10(sum / (factor * product of transducer gain factors *
// 10^(peak/10))), and the result is the smallest limit over the modules. For example, a sum of 4
// with a product of 1 and a peak of 0 dB gives about 6.02 dB. The peak is not reset between
// modules, and only the first transducer with a polar table adds to the sum.
double LoudspeakerClusterImpl::computeMaxGain(double factor) const
{
    Lock lock(m_clusterLock);
    double result = std::numeric_limits<double>::max();
    // The beams' filter peak, carried across modules.
    double peak = kMinGainLimitDb;
    BandSpectrum accumulator(LevelUnit::Db, PhaseUnit::Delay);

    for (const auto& module : getChildren<LoudspeakerImpl>()) {
        if (!module)
            continue;
        double sum = 0.0;
        double factorProduct = factor;
        bool firstFound = false;
        const std::int64_t moduleIndex = module->getIndex();
        for (const auto& transformer : module->getChildren<Transformer>()) {
            if (!transformer)
                continue;
            for (const auto& transducer : transformer->getChildren<Transducer>()) {
                if (!transducer)
                    continue;
                factorProduct *= transducer->getGainFactor();
                if (!firstFound) {
                    if (const auto polar = transducer->getPolar().lock()) {
                        sum += driveHeadroom(*polar);
                        firstFound = true;
                    }
                }
                for (std::size_t k = 0; k < m_beams.size(); ++k) {
                    // The accumulator is reset for each beam so that filters do not compound.
                    // applyBeamFilter locks again, which the recursive mutex allows.
                    accumulator = BandSpectrum(LevelUnit::Db, PhaseUnit::Delay);
                    applyBeamFilter(accumulator, k, moduleIndex, transducer->getIndex());
                    const ValueArray& level = accumulator.getLevel();
                    double largest = 0.0;
                    if (!level.isEmpty())
                        largest = *std::max_element(level.begin(), level.end());
                    peak = std::max(peak, largest);
                }
            }
        }
        const double f = factorProduct * std::pow(10.0, peak / 10.0);
        // A zero sum or product makes the module's limit 0 dB.
        const double v = (sum != 0.0 && f != 0.0) ? sum / f : 0.0;
        const double limit = v > 0.0 ? 10.0 * std::log10(v) : 0.0;
        result = std::min(result, limit);
    }
    return result;
}

// Callers hold the cluster lock.
void LoudspeakerClusterImpl::fillBandGains(double factor)
{
    for (double& v : m_bandGains.getLevel())
        v = factor;
}

BandSpectrum LoudspeakerClusterImpl::getBandGains() const
{
    Lock lock(m_clusterLock);
    return m_bandGains;
}

// The code is raised on the cluster's notifier without the cluster lock, so
// that whoever listens may call the cluster back from any thread.
void LoudspeakerClusterImpl::propChanged(int code)
{
    // A gain change alters the headroom, so the band gain factor is recomputed.
    if (code == GainChanged) {
        Lock lock(m_clusterLock);
        fillBandGains(computeBandGainFactor());
    } else if (code == BeamChanged) {
        // The beams are read before the cluster lock is taken, because their getters take the
        // beams' own locks.
        const auto beams = readBeams();
        bool lowerGain = false;
        double maxGain = 0.0;
        {
            Lock lock(m_clusterLock);
            rebuildBeamFilters(beams);
            maxGain = getMaxGain();
            const double maxAmplitude = convertLevel(LevelUnit::Db, maxGain, m_gainUnit, 1.0);
            // When the stored gain exceeds the new maximum, the band gain refill is left to
            // setGain. Its GainChanged comes back through propChanged and refills the band gains
            // there.
            lowerGain = m_gain > maxAmplitude && !math::AlmostEqual(m_gain, maxAmplitude);
            if (!lowerGain)
                fillBandGains(computeBandGainFactor());
        }
        if (lowerGain)
            setGain(maxGain); // raises the gain change and refills the band gains
    }
    // Every code is forwarded to listeners once the work above is done, including codes that need
    // no rebuild.
    notify(code);
}

} // namespace quanvel::acoustics
