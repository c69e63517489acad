// The beam edits of the loudspeaker tab: beam count, shape, throws, steering
// and spreading. Each is one undo step through MakeCommand; values beyond the
// beam's limits are clamped, and after every change the entity and the panel
// are read back from the engine, so they show what the engine kept. Changes
// that replace an engine beam keep a snapshot of the old one for undo.
#include "src/views/Adapters/SpeakerTabAdapter.h"

#include "acoustics/beams/BeamConstraints.h"
#include "acoustics/beams/BeamConstraintsSpiral.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/math/FloatCompare.h"
#include "src/views/Adapters/SpeakerBeamOptions.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Render/BeamSpeakerBuilder.h"
#include "src/views/Render/BeamSpeakerEntity.h"

#include <cmath>
#include <utility>

namespace quanvel {

namespace {

// Steering entries are clamped to plus or minus this value in SetBeamSteering.
constexpr double kMaxSteering = 0.3490658503988659; // 20 degrees either way
// Upper bound for both the top-rear and the bottom-front throw distance in SetBeamShape; the lower
// bound comes from the beam's constraints.
constexpr double kMaxThrowDistance = 1000.0;
// Compared with the engine's algorithm number for a beam; when equal, SetBeamShape keeps the
// bottom-front point inside the spiral constraints' region and redraws the beam's bounding area.
constexpr int kSpiralAlgorithm = 3;

// Yields null both for a null node and for a node of another kind, so callers that test the result
// need no separate null test of the node.
std::shared_ptr<BeamSpeakerClusterNode> arrayOf(const Node::Ptr& node)
{
    return std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
}

// Fills %1 with the node's name; node must be non-null, which callers ensure by returning early
// when arrayOf gives null.
QString commandText(const char* text, const Node::Ptr& node)
{
    return QString::fromLatin1(text).arg(QString::fromStdString(node->name()));
}

// True when every value is finite; an empty list gives true.
bool finite(std::initializer_list<double> values)
{
    for (double v : values) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

// The lower bound is tested first, so a range whose bounds cross gives the lower one.
double clampLowFirst(double value, double low, double high)
{
    // Example: value 4 with low 5 and high 3 returns 5, because the low test wins before the high
    // one is looked at; with low 1 and high 3 it returns 3.
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

// A snapshot brings back the throw and smoothing through the constraints; its
// gain lives on the beam itself and is put back here, or a beam restored by
// undo would come back at the new beam's default gain.
void restoreBeam(BeamSpeakerClusterNode& array, unsigned beam,
                 const std::shared_ptr<BeamSpeakerClusterNode::BeamData>& snapshot)
{
    // A null snapshot, as on a first do or a redo, leaves the beam as the engine made it.
    if (!snapshot)
        return;
    array.applyBeamData(beam, snapshot);
    array.setBeamGain(beam, snapshot->gain);
}

} // namespace

std::shared_ptr<view::BeamSpeakerEntity> SpeakerTabAdapter::BeamEntityOf(const Node::Ptr& node) const
{
    // Null for a null node, for a node with no linked entity, or when the entity is not a beam
    // speaker.
    return node ? std::dynamic_pointer_cast<view::BeamSpeakerEntity>(links.EntityForId(node->id())) : nullptr;
}

void SpeakerTabAdapter::ShowBeamValues(const std::shared_ptr<BeamSpeakerClusterNode>& array,
                                       const std::shared_ptr<view::BeamSpeakerEntity>& entity)
{
    // The engine's values are read into the entity before it is marked for redraw and the panel is
    // refreshed; entity must be non-null.
    view::UpdateBeamSpeakerEntity(array, entity);
    entity->markDirty();
    UpdateEntityProperties(entity);
}

void SpeakerTabAdapter::SetBeamCount(const Node::Ptr& node, int count, BeamDataPtr snapshot, int secondAlgorithm,
                                     bool undoable)
{
    auto array = arrayOf(node);
    auto entity = BeamEntityOf(node);
    if (!array || !entity)
        return;
    // The entity's beam count is the reference, so a request equal to what is shown records no
    // step.
    const int current = entity->numBeams();
    if (count == current)
        return;
    // Going from two beams to one loses the second beam's settings, so its data and algorithm are
    // kept here for the undo, which asks for two beams again. A snapshot passed in by an undo is
    // not replaced.
    if (!snapshot && current == 2 && count == 1) {
        snapshot = array->makeBeamData(1);
        secondAlgorithm = array->getAlgorithm(1);
    }
    // For an undoable edit MakeCommand runs the redo lambda itself, which re-enters here with
    // undoable false and does the work, and then returns true; the code below runs only when it
    // returns false. The redo lambda carries no snapshot; the undo lambda carries the old count
    // together with the snapshot.
    const bool handled = MakeCommand(
        node, BoundProperty::Beam_Beams, undoable, commandText("Modify %1 beam count", node),
        [this, node, count, secondAlgorithm] { SetBeamCount(node, count, nullptr, secondAlgorithm, false); },
        [this, node, current, snapshot, secondAlgorithm] {
            SetBeamCount(node, current, snapshot, secondAlgorithm, false);
        });
    if (handled)
        return;
    // Without a snapshot, the second beam is left as setBeamCount makes it.
    array->setBeamCount(static_cast<unsigned>(count));
    // Only a change to two beams uses the snapshot, and the algorithm is set before the data is
    // restored, so the data lands on a beam of the kept algorithm.
    if (snapshot && count == 2) {
        array->setAlgorithm(1, secondAlgorithm);
        restoreBeam(*array, 1, snapshot);
    }
    view::UpdateBeamSpeakerEntity(array, entity);
    UpdateEntityProperties(entity);
    // The selection returns to beam 0 and the beam selection switch is cleared to match.
    entity->setActiveBeam(0);
    UpdateEntityListBool(node, BoundProperty::Beam_BeamSelection, false);
}

void SpeakerTabAdapter::SetBeamAlgorithm(const Node::Ptr& node, int propertyId, int choice, BeamDataPtr snapshot,
                                         bool undoable)
{
    auto array = arrayOf(node);
    auto entity = BeamEntityOf(node);
    // Any property id other than Beam_Manual1 is taken as the second beam.
    const int beam = propertyId == BoundProperty::Beam_Manual1 ? 0 : 1;
    // A beam without constraints is left alone.
    if (!array || !entity || !array->getBeamConstraints(static_cast<unsigned>(beam)))
        return;
    // The entity's algorithm is what the choice is compared with, and it is what the undo passes
    // back as the choice.
    const int current = static_cast<int>(entity->beam(beam).algorithm());
    if (choice == current)
        return;
    // Choices 0 to 2 map to engine algorithms 1 to 3 and any other choice maps to 1: choice 2
    // gives 3, choice 7 gives 1.
    const int algorithm = choice >= 0 && choice <= 2 ? choice + 1 : 1;
    // Only the first, undoable call takes a snapshot, since redo and undo re-enter with undoable
    // false; the undo lambda hands it back so the old beam's values return after its algorithm
    // does.
    if (!snapshot && undoable)
        snapshot = array->makeBeamData(static_cast<unsigned>(beam));
    const bool handled = MakeCommand(
        node, propertyId, undoable, commandText("Modify %1 algorithm", node),
        [this, node, propertyId, choice] { SetBeamAlgorithm(node, propertyId, choice, nullptr, false); },
        [this, node, propertyId, current, snapshot] {
            SetBeamAlgorithm(node, propertyId, current, snapshot, false);
        });
    if (handled)
        return;
    // The algorithm is set first and the snapshot, present only on undo, is applied after it, so
    // the old values replace whatever setAlgorithm left.
    array->setAlgorithm(static_cast<unsigned>(beam), algorithm);
    restoreBeam(*array, static_cast<unsigned>(beam), snapshot);
    ShowBeamValues(array, entity);
}

void SpeakerTabAdapter::SetBeamThrow(const Node::Ptr& node, int propertyId, double value)
{
    auto array = arrayOf(node);
    // Non-finite entries are dropped before any property is looked at.
    if (!array || !std::isfinite(value))
        return;
    const bool top =
        propertyId == BoundProperty::Beam_TopRearDistance1 || propertyId == BoundProperty::Beam_TopRearAngle1 ||
        propertyId == BoundProperty::Beam_TopRearDistance2 || propertyId == BoundProperty::Beam_TopRearAngle2;
    const bool bottom =
        propertyId == BoundProperty::Beam_BottomFrontDistance1 || propertyId == BoundProperty::Beam_BottomFrontAngle1 ||
        propertyId == BoundProperty::Beam_BottomFrontDistance2 || propertyId == BoundProperty::Beam_BottomFrontAngle2;
    // Ids that are neither a top-rear nor a bottom-front throw are ignored.
    if (!top && !bottom)
        return;
    // Relies on the beam-1 throw ids comparing no greater than Beam_BottomFrontAngle1 and the
    // beam-2 ids comparing above it.
    const unsigned beam = propertyId <= BoundProperty::Beam_BottomFrontAngle1 ? 0 : 1;
    const bool distance =
        propertyId == BoundProperty::Beam_TopRearDistance1 || propertyId == BoundProperty::Beam_BottomFrontDistance1 ||
        propertyId == BoundProperty::Beam_TopRearDistance2 || propertyId == BoundProperty::Beam_BottomFrontDistance2;
    double current = 0.0;
    if (top)
        current = distance ? array->getTopRearDistance(beam) : array->getTopRearAngle(beam);
    else
        current = distance ? array->getBottomFrontDistance(beam) : array->getBottomFrontAngle(beam);
    // The entry becomes a change from the engine's value: with an engine top-rear distance of 10
    // and an entry of 12, the delta is 2, passed on as a distance delta with a zero angle delta.
    const double delta = value - current;
    // An entry equal to the engine value records no step.
    if (math::IsNearlyZero(delta))
        return;
    const double angleDelta = distance ? 0.0 : delta;
    const double distanceDelta = distance ? delta : 0.0;
    // SetBeamShape does the clamping and makes the undo step; the other side gets zero deltas and
    // so stays untouched.
    if (top)
        SetBeamShape(node, static_cast<int>(beam), angleDelta, distanceDelta, 0.0, 0.0, true, true);
    else
        SetBeamShape(node, static_cast<int>(beam), 0.0, 0.0, angleDelta, distanceDelta, true, true);
}

void SpeakerTabAdapter::SetBeamShape(const Node::Ptr& node, int beam, double topRearAngleDelta,
                                     double topRearDistanceDelta, double bottomFrontAngleDelta,
                                     double bottomFrontDistanceDelta, bool undoable, bool applyToNode)
{
    auto array = arrayOf(node);
    auto entity = BeamEntityOf(node);
    // Only beams 0 and 1 are accepted, and every delta must be finite.
    if (!array || !entity || beam < 0 || beam > 1 ||
        !finite({topRearAngleDelta, topRearDistanceDelta, bottomFrontAngleDelta, bottomFrontDistanceDelta}))
        return;
    const auto index = static_cast<unsigned>(beam);
    const auto constraints = array->getBeamConstraints(index);
    if (!constraints)
        return;
    // cur is the entity's beam and is changed in place below; the new values are its current
    // values plus the deltas.
    view::Beam& cur = entity->beam(beam);
    double topAngle = cur.topRearAngle() + topRearAngleDelta;
    double topDistance = cur.topRearDistance() + topRearDistanceDelta;
    double bottomAngle = cur.bottomFrontAngle() + bottomFrontAngleDelta;
    double bottomDistance = cur.bottomFrontDistance() + bottomFrontDistanceDelta;
    // A side counts as changed only through a nonzero delta, so a side with zero deltas is neither
    // clamped nor sent to the engine.
    const bool topChanged = topRearAngleDelta != 0.0 || topRearDistanceDelta != 0.0;
    const bool bottomChanged = bottomFrontAngleDelta != 0.0 || bottomFrontDistanceDelta != 0.0;
    const bool spiral = array->getAlgorithm(index) == kSpiralAlgorithm;
    if (topChanged) {
        // The shortest distance follows the angle the constraints hold now.
        const double minDistance = constraints->getMinTopRearDistance();
        topAngle = clampLowFirst(topAngle, constraints->getMinTopRearAngle(), constraints->getMaxTopRearAngle());
        topDistance = clampLowFirst(topDistance, minDistance, kMaxThrowDistance);
        // The deltas are rewritten to what the clamp allowed, so the recorded step replays and
        // reverses exactly that: with a top distance of 990 and a delta of 20, the distance
        // becomes 1000, the delta 10, and undo applies -10 to get back to 990.
        topRearAngleDelta = topAngle - cur.topRearAngle();
        topRearDistanceDelta = topDistance - cur.topRearDistance();
    }
    if (bottomChanged) {
        const double minDistance = constraints->getMinBottomFrontDistance();
        bottomAngle = clampLowFirst(bottomAngle, constraints->getMinBottomFrontAngle(),
                                    constraints->getMaxBottomFrontAngle());
        bottomDistance = clampLowFirst(bottomDistance, minDistance, kMaxThrowDistance);
        // For the spiral algorithm a point inside the clamped ranges may still lie outside the
        // constraints' region; snapToRegion is then handed the bottom values, and the deltas are
        // taken after it.
        if (spiral) {
            auto region = std::dynamic_pointer_cast<acoustics::BeamConstraintsSpiral>(constraints);
            if (region && !region->containsPolar(bottomAngle, bottomDistance))
                region->snapToRegion(bottomAngle, bottomDistance);
        }
        bottomFrontAngleDelta = bottomAngle - cur.bottomFrontAngle();
        bottomFrontDistanceDelta = bottomDistance - cur.bottomFrontDistance();
    }
    // A replayed delta may leave the last bits of a value; that is no change.
    if (math::AlmostEqual(topAngle, cur.topRearAngle()) && math::AlmostEqual(topDistance, cur.topRearDistance()) &&
        math::AlmostEqual(bottomAngle, cur.bottomFrontAngle()) &&
        math::AlmostEqual(bottomDistance, cur.bottomFrontDistance())) {
        // Already at the limit: no step, and the panel shows the value kept.
        UpdateEntityProperties(entity);
        return;
    }
    double steering = 0.0;
    double spreading = 0.0;
    // Steering and spreading are derived by the constraints from the clamped throws and are stored
    // on the entity along with them.
    constraints->computeSteeringAndSpread(topAngle, topDistance, bottomAngle, bottomDistance, steering, spreading);

    // The clamped deltas are copied for the lambdas; undo runs the same call with every delta
    // negated, and both directions pass applyToNode true.
    const double ta = topRearAngleDelta, td = topRearDistanceDelta;
    const double ba = bottomFrontAngleDelta, bd = bottomFrontDistanceDelta;
    const bool handled = MakeCommand(
        node, 0, undoable, commandText("Modify %1 beam shape", node),
        [this, node, beam, ta, td, ba, bd] { SetBeamShape(node, beam, ta, td, ba, bd, false, true); },
        [this, node, beam, ta, td, ba, bd] { SetBeamShape(node, beam, -ta, -td, -ba, -bd, false, true); });
    if (handled)
        return;
    // The entity is updated before the engine, so with applyToNode false only the entity and the
    // panel change.
    cur.setTopRearAngle(topAngle);
    cur.setTopRearDistance(topDistance);
    cur.setBottomFrontAngle(bottomAngle);
    cur.setBottomFrontDistance(bottomDistance);
    cur.setSteering(steering);
    cur.setSpreading(spreading);
    // Only spiral beams get their bounding area redrawn from the constraints.
    if (spiral)
        view::UpdateBeamBoundingArea(constraints, entity, beam);
    entity->markDirty();
    if (applyToNode) {
        // Only a side with a nonzero delta is sent to the engine, and the entity is then read back
        // from it, so it shows what the engine kept.
        if (ta != 0.0 || td != 0.0)
            array->setTopRear(index, topAngle, topDistance);
        if (ba != 0.0 || bd != 0.0)
            array->setBottomFront(index, bottomAngle, bottomDistance);
        view::UpdateBeamSpeakerEntity(array, entity);
    }
    UpdateEntityProperties(entity);
}

void SpeakerTabAdapter::SetBeamSteering(const Node::Ptr& node, int beam, double angle, bool undoable,
                                        BeamDataPtr snapshot)
{
    auto array = arrayOf(node);
    auto entity = BeamEntityOf(node);
    if (!array || !entity || beam < 0 || beam > 1 || !std::isfinite(angle) ||
        !array->getBeamConstraints(static_cast<unsigned>(beam)))
        return;
    // Built once; the pair gives the property id passed to MakeCommand for beam 0 and beam 1, and
    // the two member pointers are the re-entry call and the engine setter that ApplyBeamAngle
    // uses.
    static const BeamAngle steering{{50, 61}, "Modify %1 steering", &SpeakerTabAdapter::SetBeamSteering,
                                    &BeamSpeakerClusterNode::setSteering};
    // The entry is clamped to the steering limit before it is compared with the entity's steering:
    // an entry of 0.5 becomes kMaxSteering.
    ApplyBeamAngle(steering, node, array, entity, beam, clampLowFirst(angle, -kMaxSteering, kMaxSteering),
                   entity->beam(beam).steering(), undoable, std::move(snapshot));
}

void SpeakerTabAdapter::SetBeamSpreading(const Node::Ptr& node, int beam, double angle, bool undoable,
                                         BeamDataPtr snapshot)
{
    auto array = arrayOf(node);
    auto entity = BeamEntityOf(node);
    if (!array || !entity || beam < 0 || beam > 1 || !std::isfinite(angle))
        return;
    const auto constraints = array->getBeamConstraints(static_cast<unsigned>(beam));
    if (!constraints)
        return;
    // The upper bound comes from the beam's constraints and the lower one is 0: with a maximum of
    // 0.5, an entry of -0.1 becomes 0 and 0.7 becomes 0.5.
    const double maxSpread = constraints->getMaxSpread();
    static const BeamAngle spreading{{51, 62}, "Modify %1 spreading", &SpeakerTabAdapter::SetBeamSpreading,
                                     &BeamSpeakerClusterNode::setSpreading};
    ApplyBeamAngle(spreading, node, array, entity, beam, angle < 0.0 ? 0.0 : (angle > maxSpread ? maxSpread : angle),
                   entity->beam(beam).spreading(), undoable, std::move(snapshot));
}

void SpeakerTabAdapter::ApplyBeamAngle(const BeamAngle& angle, const Node::Ptr& node,
                                       const std::shared_ptr<BeamSpeakerClusterNode>& array,
                                       const std::shared_ptr<view::BeamSpeakerEntity>& entity, int beam,
                                       double target, double old, bool undoable, BeamDataPtr snapshot)
{
    if (math::AlmostEqual(target, old)) {
        // The panel may still show the unclamped entry.
        UpdateEntityProperties(entity);
        return;
    }
    // The engine derives the throw from the angles, and the way back does
    // not give the old throw again: undo puts the whole beam back.
    const BeamDataPtr before = undoable ? array->makeBeamData(static_cast<unsigned>(beam)) : nullptr;
    const auto edit = angle.edit;
    // Redo re-enters with the target and no snapshot; undo re-enters with the old angle and the
    // beam taken before the change, so the restore below brings back the whole beam.
    const bool handled = MakeCommand(
        node, angle.property[beam], undoable, commandText(angle.text, node),
        [this, edit, node, beam, target] { (this->*edit)(node, beam, target, false, nullptr); },
        [this, edit, node, beam, old, before] { (this->*edit)(node, beam, old, false, before); });
    if (handled)
        return;
    ((*array).*angle.set)(static_cast<unsigned>(beam), target);
    // The angle is set through the engine setter named by the BeamAngle, then the snapshot,
    // present only on undo, overrides what the engine derived from it.
    restoreBeam(*array, static_cast<unsigned>(beam), snapshot);
    ShowBeamValues(array, entity);
}

bool SpeakerTabAdapter::DispatchBeamValue(const Node::Ptr& node, int propertyId, const QVariant& value)
{
    // Returns true for every beam property it knows, even when the text matches no entry and
    // nothing changes; it returns false only for other ids, which the caller logs.
    switch (propertyId) {
    case BoundProperty::Beam_Beams: {
        // The selector's text is looked up in the options table; text that is not listed changes
        // nothing.
        const auto& counts = speaker_options::BeamCounts();
        if (auto it = counts.find(value.toString()); it != counts.end())
            SetBeamCount(node, it->second, nullptr, 0, true);
        return true;
    }
    case BoundProperty::Beam_Manual1:
    case BoundProperty::Beam_Manual2: {
        const auto& shapes = speaker_options::BeamShapeNumbers();
        if (auto it = shapes.find(value.toString()); it != shapes.end())
            SetBeamAlgorithm(node, propertyId, it->second, nullptr, true);
        return true;
    }
    case BoundProperty::Beam_MainGain1:
    case BoundProperty::Beam_MainGain2: SetBeamDoubleValue(node, propertyId, value.toDouble(), true); return true;
    case BoundProperty::Beam_TopRearDistance1:
    case BoundProperty::Beam_TopRearAngle1:
    case BoundProperty::Beam_BottomFrontDistance1:
    case BoundProperty::Beam_BottomFrontAngle1:
    case BoundProperty::Beam_TopRearDistance2:
    case BoundProperty::Beam_TopRearAngle2:
    case BoundProperty::Beam_BottomFrontDistance2:
    // Each throw id goes to SetBeamThrow, which works out the beam and the side from the id
    // itself.
    case BoundProperty::Beam_BottomFrontAngle2: SetBeamThrow(node, propertyId, value.toDouble()); return true;
    // The first id of each pair maps to beam 0 and the second to beam 1.
    case BoundProperty::Beam_SteeringAngle1:
    case BoundProperty::Beam_SteeringAngle2:
        SetBeamSteering(node, propertyId == BoundProperty::Beam_SteeringAngle1 ? 0 : 1, value.toDouble(), true);
        return true;
    case BoundProperty::Beam_SpreadingAngle1:
    case BoundProperty::Beam_SpreadingAngle2:
        SetBeamSpreading(node, propertyId == BoundProperty::Beam_SpreadingAngle1 ? 0 : 1, value.toDouble(), true);
        return true;
    case BoundProperty::Beam_Smoothing1:
    case BoundProperty::Beam_Smoothing2: SetBeamBoolValue(node, propertyId, value.toBool(), true); return true;
    default: return false;
    }
}

} // namespace quanvel
