/*
 * Connects an array node to its engine array's beam steers. Each beam's settings are written and
 * read as keyed property records. The per-beam getters and setters forward to the engine's beam
 * and constraint objects, and getters fall back to fixed defaults when the index has no beam.
 * Loading takes three steps: read() validates the map and stores beam records, module count and
 * gain as pending state; addChild() applies them when the child count reaches the expected count;
 * onLoaded() applies whatever is still pending after the children are read.
 */
#include "src/data/Scene/BeamSpeakerClusterNode.h"

#include "acoustics/beams/BeamConstraints.h"
#include "acoustics/beams/BeamSteer.h"
#include "acoustics/beams/BeamSteerFactory.h"
#include "acoustics/beams/LoudspeakerCluster.h"
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "src/data/FiniteValue.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Scene/RequiredProperty.h"

namespace quanvel {

namespace {

// read() rejects any NumBeams above this.
constexpr int kMaxBeams = 2;

// applyPendingBeams and setAlgorithm check the result for null.
std::shared_ptr<acoustics::BeamSteer> newBeam(int algorithm)
{
    return acoustics::BeamSteerFactory::instance().createBeamSteer(algorithm);
}

void logWarning(const QString& text)
{
    TidewellLogger::instance().log(LogLevel::Warning, text);
}

// Reads one beam's record; fails at the first missing or unreadable key.
bool readBeam(const PropertyMap& map, int i, BeamSpeakerClusterNode::BeamData& data)
{
    using N = BeamSpeakerClusterNode;
    // The flags and the algorithm are read first, so an out-of-range algorithm is rejected before
    // the shape keys are looked at. Each failed key ends the read.
    if (!readRequiredProperty(map, BeamKey(N::kAutomatic, i), data.automatic)
        || !readRequiredProperty(map, BeamKey(N::kEvenness, i), data.evenness)
        || !readRequiredProperty(map, BeamKey(N::kAlgorithm, i), data.algorithm))
        return false;
    // Accepted ids are 0 to 3. A stored 4 marks the key unreadable and, through read(), discards
    // the whole node.
    if (data.algorithm < 0 || data.algorithm > 3) {
        logUnreadableProperty(BeamKey(N::kAlgorithm, i));
        return false;
    }
    // The && chain stops at the first failed key, and read() then discards the node, so a partly
    // filled record is never used.
    return readRequiredProperty(map, BeamKey(N::kGain, i), data.gain)
        && readRequiredProperty(map, BeamKey(N::kTopRearDistance, i), data.topRearDistance)
        && readRequiredProperty(map, BeamKey(N::kTopRearAngle, i), data.topRearAngle)
        && readRequiredProperty(map, BeamKey(N::kBottomFrontDistance, i), data.bottomFrontDistance)
        && readRequiredProperty(map, BeamKey(N::kBottomFrontAngle, i), data.bottomFrontAngle)
        && readRequiredProperty(map, BeamKey(N::kSteering, i), data.steering)
        && readRequiredProperty(map, BeamKey(N::kSpreading, i), data.spreading)
        && readRequiredProperty(map, BeamKey(N::kSmoothing, i), data.smoothing);
}

} // namespace

// BeamKey("Gain", 0) gives "Gain0", BeamKey("Gain", 1) gives "Gain1", and BeamKey("Gain", 2) gives
// "Gain".
std::string BeamKey(const std::string& key, int beam)
{
    return beam < 2 ? key + std::to_string(beam) : key;
}

// Gain is always set; the constraints are set only when the beam has them.
void BeamSpeakerClusterNode::BeamData::applyToBeam(const std::shared_ptr<acoustics::BeamSteer>& beam, bool full) const
{
    if (!beam)
        return;
    beam->setGain(gain);
    if (auto constraints = beam->getConstraints())
        applyToConstraints(constraints, full);
}

void BeamSpeakerClusterNode::BeamData::applyToConstraints(
    const std::shared_ptr<acoustics::BeamConstraints>& constraints, bool full) const
{
    if (!constraints)
        return;
    // The full form sets smoothing and all four throw values in one setThrow call. The partial
    // form, used by setAlgorithm, sets top-rear and bottom-front separately and leaves smoothing
    // as the new beam has it.
    if (full) {
        constraints->setSmoothing(smoothing);
        constraints->setThrow(topRearAngle, topRearDistance, bottomFrontAngle, bottomFrontDistance);
        return;
    }
    double angle = topRearAngle;
    constraints->setTopRear(angle, topRearDistance);
    angle = bottomFrontAngle;
    double distance = bottomFrontDistance;
    constraints->setBottomFront(angle, distance);
}

BeamSpeakerClusterNode::BeamSpeakerClusterNode(std::shared_ptr<acoustics::LoudspeakerCluster> cluster)
    : LoudspeakerClusterNode(std::move(cluster))
{
}

BeamSpeakerClusterNode::~BeamSpeakerClusterNode() = default;

std::shared_ptr<BeamSpeakerClusterNode> BeamSpeakerClusterNode::create(
    std::shared_ptr<acoustics::LoudspeakerCluster> cluster)
{
    return makeNode<BeamSpeakerClusterNode>(std::move(cluster));
}

// Everything taken from the map itself is checked before the engine array is created. A missing or
// unreadable required key, or a NumBeams outside 0 to 2, returns null first.
std::shared_ptr<Node> BeamSpeakerClusterNode::read(const PropertyMap& map)
{
    int numBeams = 0;
    if (!readRequiredProperty(map, kNumBeams, numBeams))
        return nullptr;
    // An engine array steers at most two beams, and the keys name only two.
    if (numBeams < 0 || numBeams > kMaxBeams) {
        logUnreadableProperty(kNumBeams);
        return nullptr;
    }
    // Missing or unreadable, it leaves one module expected.
    int numModules = 1;
    // If the key is missing, the flag is false and the count stays 1. If it is present but
    // unreadable, such as "abc", the flag is true and getProperty leaves the count at 1. "0" reads
    // as 0.
    const bool numModulesUnreadable = map.count(kNumModules) != 0 && !getProperty(map, kNumModules, numModules);
    double gain = 0.0;
    if (!readRequiredProperty(map, kClusterGain, gain))
        return nullptr;
    // One default-valued record per beam, filled in order by readBeam.
    std::vector<BeamData> beams(static_cast<std::size_t>(numBeams));
    for (int i = 0; i < numBeams; ++i) {
        if (!readBeam(map, i, beams[static_cast<std::size_t>(i)]))
            return nullptr;
    }

    auto node = create(acoustics::createLoudspeakerCluster());
    // Qualified so that the base-class reading runs; if it fails, the node is dropped.
    if (!node->LoudspeakerClusterNode::setProperties(map))
        return nullptr;
    // Either way the saved beams may not be the ones the array gets: told,
    // with the array's name, rather than silent.
    const QString arrayName = QString::fromStdString(node->name());
    if (numModulesUnreadable) {
        // at() cannot throw here, because the unreadable flag is set only when the key exists.
        logWarning(QStringLiteral("Array %1 has an unreadable NumModules \"%2\": one module is assumed")
                       .arg(arrayName, QString::fromStdString(map.at(kNumModules))));
    } else if (numModules < 1) {
        logWarning(QStringLiteral("Array %1 has NumModules %2: its saved beams are replaced by a default beam")
                       .arg(arrayName)
                       .arg(numModules));
    }
    // The beams are made once the modules are there: an array without modules accepts none.
    node->pendingModuleCount = numModules;
    node->pendingGain = gain;
    node->pendingBeams = std::move(beams);
    // Not registered with the engine here: a node that is never attached (a
    // paste that is thrown away) must not leave an array sounding unseen.
    return node;
}

// With 3 modules pending, the records are applied when the third child arrives. With nothing
// pending, a child added while the array has no beams brings one algorithm-1 beam. Nothing is
// pending after the records were applied, or after a read with NumModules below 1, so in the
// latter case the saved records are never applied.
void BeamSpeakerClusterNode::addChild(Ptr child)
{
    LoudspeakerClusterNode::addChild(std::move(child));
    if (pendingModuleCount < 1) {
        // A new array gets its first beam with its first module.
        if (getCluster() && getCluster()->getBeamSteerCount() == 0)
            getCluster()->addBeamSteer(newBeam(1));
    } else if (pendingModuleCount == childCount()) {
        applyPendingBeams();
    }
}

// Runs once the children are read. It returns at once when nothing is pending, for example after
// addChild already applied the records.
void BeamSpeakerClusterNode::onLoaded()
{
    if (pendingModuleCount < 1)
        return;
    // The project listed fewer modules than it said: the beams and the gain
    // go onto the modules there are rather than being dropped.
    logWarning(QStringLiteral("Array %1 expected %2 modules but has %3")
                   .arg(QString::fromStdString(name()))
                   .arg(pendingModuleCount)
                   .arg(childCount()));
    applyPendingBeams();
}

// Each record becomes a new engine beam of its algorithm. A beam that cannot be created, or that
// the array refuses, is logged by its index and skipped, and later records still apply.
void BeamSpeakerClusterNode::applyPendingBeams()
{
    const auto& cluster = getCluster();
    for (std::size_t i = 0; i < pendingBeams.size(); ++i) {
        auto beam = newBeam(pendingBeams[i].algorithm);
        if (beam && cluster && cluster->addBeamSteer(beam)) {
            pendingBeams[i].applyToBeam(beam, true);
        } else {
            logWarning(QStringLiteral("Unable to apply beam %1 of array %2")
                           .arg(i)
                           .arg(QString::fromStdString(name())));
        }
    }
    // Zeroing it marks the load as done, so later children do not apply the records again.
    pendingModuleCount = 0;
    // The beams set the array's gain limits; the gain read is applied again now.
    setGain(pendingGain);
}

std::string BeamSpeakerClusterNode::typeName() const
{
    return "BeamSpeakerClusterNode";
}

// Writes the base properties first, then NumBeams, then NumModules as the current child count, so
// a load waits for the same number of modules. One keyed record follows per beam, with Automatic
// and Evenness always written false.
void BeamSpeakerClusterNode::getProperties(PropertyMap& map) const
{
    LoudspeakerClusterNode::getProperties(map);
    const unsigned beams = getBeamCount();
    setProperty(map, kNumBeams, static_cast<int>(beams));
    setProperty(map, kNumModules, childCount());
    for (unsigned b = 0; b < beams; ++b) {
        const int i = static_cast<int>(b);
        setProperty(map, BeamKey(kAutomatic, i), false);
        setProperty(map, BeamKey(kEvenness, i), false);
        setProperty(map, BeamKey(kAlgorithm, i), getAlgorithm(b));
        setProperty(map, BeamKey(kGain, i), getBeamGain(b));
        setProperty(map, BeamKey(kTopRearDistance, i), getTopRearDistance(b));
        setProperty(map, BeamKey(kTopRearAngle, i), getTopRearAngle(b));
        setProperty(map, BeamKey(kBottomFrontDistance, i), getBottomFrontDistance(b));
        setProperty(map, BeamKey(kBottomFrontAngle, i), getBottomFrontAngle(b));
        setProperty(map, BeamKey(kSteering, i), getSteering(b));
        setProperty(map, BeamKey(kSpreading, i), getSpreading(b));
        setProperty(map, BeamKey(kSmoothing, i), getSmoothing(b));
    }
}

// An index beyond the array's beams, or a missing array, gives null, so every getter below falls
// back to its fixed default.
std::shared_ptr<acoustics::BeamSteer> BeamSpeakerClusterNode::beamAt(unsigned beam) const
{
    const auto& cluster = getCluster();
    if (!cluster || beam >= cluster->getBeamSteerCount())
        return nullptr;
    return cluster->getBeamSteerAt(beam);
}

std::shared_ptr<acoustics::BeamConstraints> BeamSpeakerClusterNode::constraintsAt(unsigned beam) const
{
    auto b = beamAt(beam);
    return b ? b->getConstraints() : nullptr;
}

unsigned BeamSpeakerClusterNode::getBeamCount() const
{
    const auto& cluster = getCluster();
    return cluster ? static_cast<unsigned>(cluster->getBeamSteerCount()) : 0;
}

// The fallback 1 matches the algorithm of newly created beams.
int BeamSpeakerClusterNode::getAlgorithm(unsigned beam) const
{
    auto b = beamAt(beam);
    return b ? b->getAlgorithm() : 1;
}

std::shared_ptr<acoustics::BeamConstraints> BeamSpeakerClusterNode::getBeamConstraints(unsigned beam) const
{
    return constraintsAt(beam);
}

std::vector<acoustics::SteeringTap> BeamSpeakerClusterNode::getSteeringTaps(unsigned beam) const
{
    auto b = beamAt(beam);
    return b ? b->getSteeringTaps() : std::vector<acoustics::SteeringTap>();
}

double BeamSpeakerClusterNode::getBeamGain(unsigned beam) const
{
    auto b = beamAt(beam);
    return b ? b->getGain() : 0.0;
}

double BeamSpeakerClusterNode::getEqFrequency(unsigned beam) const
{
    auto b = beamAt(beam);
    return b ? b->getEqFrequency() : 0.0;
}

double BeamSpeakerClusterNode::getEqGain(unsigned beam) const
{
    auto b = beamAt(beam);
    return b ? b->getEqGain() : 0.0;
}

double BeamSpeakerClusterNode::getEqShape(unsigned beam) const
{
    auto b = beamAt(beam);
    return b ? b->getEqShape() : 0.0;
}

double BeamSpeakerClusterNode::getSteering(unsigned beam) const
{
    auto c = constraintsAt(beam);
    return c ? c->getSteering() : 0.0;
}

double BeamSpeakerClusterNode::getSpreading(unsigned beam) const
{
    auto c = constraintsAt(beam);
    return c ? c->getSpread() : 0.0;
}

double BeamSpeakerClusterNode::getTopRearAngle(unsigned beam) const
{
    auto c = constraintsAt(beam);
    return c ? c->getTopRearAngle() : 0.0;
}

double BeamSpeakerClusterNode::getTopRearDistance(unsigned beam) const
{
    auto c = constraintsAt(beam);
    return c ? c->getTopRearDistance() : 0.0;
}

double BeamSpeakerClusterNode::getBottomFrontAngle(unsigned beam) const
{
    auto c = constraintsAt(beam);
    return c ? c->getBottomFrontAngle() : 0.0;
}

double BeamSpeakerClusterNode::getBottomFrontDistance(unsigned beam) const
{
    auto c = constraintsAt(beam);
    return c ? c->getBottomFrontDistance() : 0.0;
}

bool BeamSpeakerClusterNode::getSmoothing(unsigned beam) const
{
    auto c = constraintsAt(beam);
    return c ? c->getSmoothing() : false;
}

bool BeamSpeakerClusterNode::getAutomatic(unsigned) const
{
    return false;
}

bool BeamSpeakerClusterNode::getEvenness(unsigned) const
{
    return false;
}

// A value AcceptFinite refuses is dropped before it reaches the engine. An index without a beam is
// ignored.
void BeamSpeakerClusterNode::setBeamGain(unsigned beam, double dB)
{
    if (!AcceptFinite(dB, kGain, name()))
        return;
    if (auto b = beamAt(beam))
        b->setGain(dB);
}

void BeamSpeakerClusterNode::setSteering(unsigned beam, double radians)
{
    if (!AcceptFinite(radians, kSteering, name()))
        return;
    if (auto c = constraintsAt(beam))
        c->setSteering(radians);
}

void BeamSpeakerClusterNode::setSpreading(unsigned beam, double radians)
{
    if (!AcceptFinite(radians, kSpreading, name()))
        return;
    if (auto c = constraintsAt(beam))
        c->setSpread(radians);
}

void BeamSpeakerClusterNode::setSmoothing(unsigned beam, bool smoothing)
{
    if (auto c = constraintsAt(beam))
        c->setSmoothing(smoothing);
}

void BeamSpeakerClusterNode::setTopRear(unsigned beam, double angle, double distance)
{
    if (!AcceptFinite(angle, kTopRearAngle, name()) || !AcceptFinite(distance, kTopRearDistance, name()))
        return;
    if (auto c = constraintsAt(beam))
        c->setTopRear(angle, distance);
}

void BeamSpeakerClusterNode::setBottomFront(unsigned beam, double angle, double distance)
{
    if (!AcceptFinite(angle, kBottomFrontAngle, name())
        || !AcceptFinite(distance, kBottomFrontDistance, name()))
        return;
    if (auto c = constraintsAt(beam))
        c->setBottomFront(angle, distance);
}

// The snapshot is taken first because the values live in the old engine beam, which setBeamSteerAt
// replaces. With the same algorithm, no beam or no constraints, nothing happens. If the factory
// gives no beam, the old one stays.
void BeamSpeakerClusterNode::setAlgorithm(unsigned beam, int algorithm)
{
    auto snapshot = makeBeamData(beam);
    auto current = beamAt(beam);
    if (!current || !snapshot || current->getAlgorithm() == algorithm)
        return;
    if (auto replacement = newBeam(algorithm)) {
        getCluster()->setBeamSteerAt(replacement, beam);
        // The partial apply carries over gain and throw, leaving smoothing at the new beam's own
        // value.
        snapshot->applyToBeam(replacement, false);
    }
}

// Takes one step only: going from 0 beams towards n = 2 adds one beam, so callers repeat until the
// count matches. Removal always takes the last beam.
void BeamSpeakerClusterNode::setBeamCount(unsigned n)
{
    const auto& cluster = getCluster();
    if (!cluster)
        return;
    const auto count = cluster->getBeamSteerCount();
    if (count < n)
        cluster->addBeamSteer(newBeam(1));
    else if (count > n)
        cluster->removeBeamSteerAt(count - 1);
}

// Returns null when the beam or its constraints are missing. Automatic is recorded false and
// evenness true, as in the record's defaults.
std::shared_ptr<BeamSpeakerClusterNode::BeamData> BeamSpeakerClusterNode::makeBeamData(unsigned beam) const
{
    auto b = beamAt(beam);
    auto c = b ? b->getConstraints() : nullptr;
    if (!c)
        return nullptr;
    auto data = std::make_shared<BeamData>();
    data->automatic = false;
    data->evenness = true;
    data->algorithm = b->getAlgorithm();
    data->gain = b->getGain();
    data->topRearDistance = c->getTopRearDistance();
    data->topRearAngle = c->getTopRearAngle();
    data->bottomFrontDistance = c->getBottomFrontDistance();
    data->bottomFrontAngle = c->getBottomFrontAngle();
    data->steering = c->getSteering();
    data->spreading = c->getSpread();
    data->smoothing = c->getSmoothing();
    return data;
}

// Only the constraints are touched: smoothing and the throw are set in one full apply, while the
// record's gain and algorithm are not applied.
void BeamSpeakerClusterNode::applyBeamData(unsigned beam, const std::shared_ptr<BeamData>& data)
{
    if (!data)
        return;
    if (auto c = constraintsAt(beam))
        data->applyToConstraints(c, true);
}

} // namespace quanvel
