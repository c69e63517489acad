// The array edits of the loudspeaker tab: the dispatcher of every value edited
// in the array panel or a list row, the focus highlight, and the array-level
// edits themselves (aim, gain, position, the height fields, the module count
// and the beam selector handles). Every model change passes MakeCommand, so a
// locked array takes none of them and each is one undo step whose redo and
// undo replay the same edit unrecorded.
#include "src/views/Adapters/SpeakerTabAdapter.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Scene/LoudspeakerNode.h"
#include "src/math/FloatCompare.h"
#include "src/math/Matrix4T.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/SpeakerBeamOptions.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/data/Scene/VenueLimits.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Render/BeamSpeakerAdornerEntity.h"
#include "src/views/Render/BeamSpeakerBuilder.h"
#include "src/views/Render/BeamSpeakerEntity.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/MouseAction.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Render/Viewport.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quanvel {

namespace {

// Shorter moves are rounding left over from clamping to the venue limits.
constexpr double kLeftToMove = 1e-9;

void logError(const QString& text)
{
    TidewellLogger::instance().log(LogLevel::Error, text);
}

std::shared_ptr<BeamSpeakerClusterNode> arrayOf(const Node::Ptr& node)
{
    return std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
}

std::shared_ptr<view::BeamSpeakerEntity> speakerOf(const view::EntityPtr& entity)
{
    return std::dynamic_pointer_cast<view::BeamSpeakerEntity>(entity);
}

math::Vec3 positionOf(const math::Matrix4T& m)
{
    return math::Vec3{m(0, 3), m(1, 3), m(2, 3)} / m(3, 3);
}

QString commandText(const char* text, const Node::Ptr& node)
{
    return QString::fromLatin1(text).arg(QString::fromStdString(node->name()));
}

// The replay of an edit held by an undo step. The stack outlives the tab: a
// step left on it after the adapter is gone does nothing.
template <typename Edit>
std::function<void()> replay(SpeakerTabAdapter* adapter, Edit edit)
{
    QPointer<SpeakerTabAdapter> self(adapter);
    return [self, edit] {
        if (self)
            edit(*self);
    };
}

// One number of an array edited: an unchanged value is no edit; otherwise one
// step through the gate whose redo and undo replay the same edit, unrecorded,
// with the new and the old value, or the change applied at once when the gate
// leaves it to the caller.
template <typename Apply>
void editValue(SpeakerTabAdapter& adapter, const Node::Ptr& node, int propertyId, const char* text, double value,
               double old, bool undoable, void (SpeakerTabAdapter::*edit)(const Node::Ptr&, double, bool),
               Apply apply)
{
    if (math::AlmostEqual(value, old))
        return;
    if (adapter.MakeCommand(node, propertyId, undoable, commandText(text, node),
                            replay(&adapter, [node, value, edit](SpeakerTabAdapter& a) { (a.*edit)(node, value, false); }),
                            replay(&adapter, [node, old, edit](SpeakerTabAdapter& a) { (a.*edit)(node, old, false); })))
        return;
    apply();
}

} // namespace

// ---- Beam snapshots -----------------------------------------------------------

SpeakerTabAdapter::BeamDataListPtr SpeakerTabAdapter::SnapshotBeams(const BeamSpeakerClusterNode& node)
{
    auto snapshots = std::make_shared<BeamDataList>();
    CheckAlloc(snapshots);
    for (unsigned beam = 0; beam < node.getBeamCount(); ++beam)
        snapshots->push_back(node.makeBeamData(beam));
    return snapshots;
}

void SpeakerTabAdapter::RestoreBeams(BeamSpeakerClusterNode& node, const BeamDataList& snapshots)
{
    const std::size_t count = std::min<std::size_t>(node.getBeamCount(), snapshots.size());
    for (std::size_t beam = 0; beam < count; ++beam) {
        if (snapshots[beam])
            node.applyBeamData(static_cast<unsigned>(beam), snapshots[beam]);
    }
}

// ---- Focus and beam selector ---------------------------------------------------

void SpeakerTabAdapter::onEntityPropertyFocus(Id id, const QString& propertyName, bool focused)
{
    const auto node = arrayOf(links.NodeForId(id));
    const auto entity = node ? speakerOf(links.EntityForNode(node)) : nullptr;
    if (!entity)
        return;
    const int highlighted = focused ? boundPropertyIdFromName(propertyName) : BoundProperty::None;
    for (const view::EntityPtr& adorner : links.All().adorners) {
        auto beams = std::dynamic_pointer_cast<view::BeamSpeakerAdornerEntity>(adorner);
        if (beams && beams->adornedEntity() == entity)
            beams->setHighlightedProperty(highlighted);
    }
}

void SpeakerTabAdapter::SelectBeam(const Node::Ptr& node, int beam)
{
    if (const auto entity = speakerOf(links.EntityForNode(node)))
        entity->setActiveBeam(beam);
}

// ---- Aim and gain ---------------------------------------------------------------

void SpeakerTabAdapter::SetArrayPitch(const Node::Ptr& node, double pitch, bool undoable)
{
    const auto array = arrayOf(node);
    const auto entity = array ? speakerOf(links.EntityForNode(node)) : nullptr;
    if (!entity)
        return;
    editValue(*this, node, 38, "Modify %1 pitch", pitch, entity->pitch(), undoable, &SpeakerTabAdapter::SetArrayPitch,
              [&] {
                  entity->setPitch(pitch);
                  array->setPitch(pitch);
                  UpdateEntityProperties(entity);
                  // A tilted array reaches other heights of the venue the
                  // maps' planes span.
                  if (splAdapter)
                      splAdapter->NodeChanged(3, node);
                  emit entitiesChanged();
              });
}

void SpeakerTabAdapter::SetArrayYaw(const Node::Ptr& node, double yaw, bool undoable)
{
    const auto array = arrayOf(node);
    const auto entity = array ? speakerOf(links.EntityForNode(node)) : nullptr;
    if (!entity)
        return;
    editValue(*this, node, 37, "Modify %1 yaw", yaw, entity->rotation(), undoable, &SpeakerTabAdapter::SetArrayYaw,
              [&] {
                  entity->setRotation(yaw);
                  array->setZRotation(yaw);
                  UpdateEntityProperties(entity);
                  UpdateSpeakerSideView();
                  if (splAdapter)
                      splAdapter->RefreshSpeaker(array);
                  emit entitiesChanged();
              });
}

void SpeakerTabAdapter::SetClusterGain(const Node::Ptr& node, double dB, bool undoable)
{
    const auto array = arrayOf(node);
    const auto entity = array ? speakerOf(links.EntityForNode(node)) : nullptr;
    if (!entity)
        return;
    // The engine keeps the gain within its own limits; the panel shows what it kept.
    editValue(*this, node, 40, "Modify %1 gain", dB, array->getGain(), undoable, &SpeakerTabAdapter::SetClusterGain,
              [&] {
                  array->setGain(dB);
                  view::UpdateBeamSpeakerEntity(array, entity);
                  UpdateEntityProperties(entity);
              });
}

// ---- Position ---------------------------------------------------------------------

void SpeakerTabAdapter::MoveNode(const view::EntityPtr& entity, const math::Vec3& delta, bool undoable,
                                 bool applyToNode, int batchPosition)
{
    if (!entity)
        return;
    if (const auto array = arrayOf(links.NodeForId(entity->uniqueId())))
        MoveArray(array, delta, undoable, applyToNode, batchPosition);
}

void SpeakerTabAdapter::MoveArray(const Node::Ptr& node, const math::Vec3& delta, bool undoable, bool applyToNode,
                                  int batchPosition)
{
    if (math::IsNearlyZero(delta.length()))
        return;
    const auto array = arrayOf(node);
    const auto entity = array ? std::dynamic_pointer_cast<view::SpeakerEntity>(links.EntityForNode(node)) : nullptr;
    if (!entity)
        return;

    // The whole array stays inside the venue: a move past a limit is
    // shortened to end there.
    math::Vec3 d = delta;
    const math::BBox box = entity->BoundingBox();
    for (const math::Vec3& corner : {box.min, box.max}) {
        const math::Vec3 moved = corner + d;
        d += ClampToVenueLimits(moved) - moved;
    }
    // Against the limit already: nothing is left to move, and no step is recorded.
    if (d.length() < kLeftToMove)
        return;

    const auto position = static_cast<BatchPosition>(batchPosition);
    if (applyToNode) {
        const auto reversed = ReverseBatchPosition(position);
        const math::Vec3 back{-d.x, -d.y, -d.z};
        if (MakeCommand(
                node, 0, undoable, commandText("Move %1", node),
                replay(this, [node, d, position](SpeakerTabAdapter& a) { a.MoveArray(node, d, false, true, position); }),
                replay(this,
                       [node, back, reversed](SpeakerTabAdapter& a) { a.MoveArray(node, back, false, true, reversed); })))
            return;
        math::Matrix4T m = array->localTransform();
        math::Translate(m, d.x, d.y, d.z);
        array->setTransform(m);
    }
    // A move of many arrays fits the maps' planes once, when the run ends.
    const RunStep run(*this, applyToNode ? position : Only);
    entity->translateCenterPt(d);
    if (applyToNode) {
        if (splAdapter)
            splAdapter->NodeChanged(3, node);
        AnnounceChange(position);
    }
    UpdateEntityProperties(entity);
}

void SpeakerTabAdapter::MoveArrayToPanelPosition(const Node::Ptr& node)
{
    BindableProperty* x = entityList ? entityList->getBoundProperty(QStringLiteral("Beam_PosX")) : nullptr;
    BindableProperty* y = entityList ? entityList->getBoundProperty(QStringLiteral("Beam_PosY")) : nullptr;
    BindableProperty* top = entityList ? entityList->getBoundProperty(QStringLiteral("Beam_TopPosition")) : nullptr;
    if (!x || !y || !top) {
        logError(QStringLiteral("Unable to get property"));
        return;
    }
    const auto entity = speakerOf(links.EntityForNode(node));
    if (!entity)
        return;
    const math::Vec3 wanted{x->value().toDouble(), y->value().toDouble(), top->value().toDouble()};
    MoveNode(entity, wanted - positionOf(entity->transform()), true, true, Only);
}

void SpeakerTabAdapter::ApplyArrayHeightFields(const Node::Ptr& node, int propertyId)
{
    auto field = [this](const char* name) {
        return entityList ? entityList->getBoundProperty(QString::fromLatin1(name)) : nullptr;
    };
    BindableProperty* modules = field("Beam_Modules");
    BindableProperty* top = field("Beam_TopPosition");
    BindableProperty* centre = field("Beam_CenterPosition");
    BindableProperty* bottom = field("Beam_BottomPosition");
    if (!modules || !top || !centre || !bottom) {
        logError(QStringLiteral("Could not get property"));
        return;
    }
    const int count = modules->value().toInt();
    double newTop = top->value().toDouble();
    const double length = getArrayLength();
    const auto entity = std::dynamic_pointer_cast<view::SpeakerEntity>(links.EntityForNode(node));
    if (!entity)
        return;

    if (propertyId == BoundProperty::Beam_CenterPosition || propertyId == BoundProperty::Beam_BottomPosition) {
        // The entered height lies on the array's axis: with pitch the top is
        // found along the tilted axis above it.
        const double height = (propertyId == BoundProperty::Beam_CenterPosition ? centre : bottom)->value().toDouble();
        const double along = propertyId == BoundProperty::Beam_CenterPosition ? length / 2 : length;
        const math::Matrix4T& m = entity->transform();
        const math::Vec3 position = positionOf(m);
        math::Vec3 local = math::TransformPoint(math::Inverse(m), {position.x, position.y, height});
        local.z += along;
        newTop = math::TransformPoint(m, local).z;
    }
    top->setBoundValue(newTop, false);
    // Two steps, not a macro: the module count, then the move it leads to.
    SetModuleCount(node, count, nullptr, true);
    MoveArrayToPanelPosition(node);
    UpdateEntityProperties(entity);
}

// ---- Modules ------------------------------------------------------------------------

void SpeakerTabAdapter::SetModuleCount(const Node::Ptr& node, int count, BeamDataListPtr snapshots, bool undoable)
{
    const auto array = arrayOf(node);
    const auto entity = array ? speakerOf(links.EntityForNode(node)) : nullptr;
    if (!entity || entity->numModules() == count)
        return;
    // The engine re-clamps the beams to the new length; undo puts back every
    // beam as it was before.
    if ((!snapshots || snapshots->empty()) && undoable)
        snapshots = SnapshotBeams(*array);
    const int before = entity->numModules();
    if (MakeCommand(
            node, 30, undoable, commandText("Modify %1 module count", node),
            replay(this, [node, count](SpeakerTabAdapter& a) { a.SetModuleCount(node, count, nullptr, false); }),
            replay(this, [node, before, snapshots](SpeakerTabAdapter& a) {
                a.SetModuleCount(node, before, snapshots, false);
            })))
        return;
    entity->setNumModules(count);
    ResizeArrayModules(node, count);
    if (snapshots)
        RestoreBeams(*array, *snapshots);
    view::UpdateBeamSpeakerEntity(array, entity);
    UpdateEntityProperties(entity);
    // The array's length is part of the venue the maps' planes span.
    if (splAdapter)
        splAdapter->NodeChanged(3, node);
    emit entitiesChanged();
}

void SpeakerTabAdapter::ResizeArrayModules(const Node::Ptr& node, int count)
{
    if (!node)
        return;
    const int present = node->childCount();
    if (count < present) {
        for (int i = present - 1; i >= count; --i)
            node->removeChild(i);
        return;
    }
    for (int i = present; i < count; ++i) {
        EnsureLoudspeakersLoaded();
        auto module = LoudspeakerNode::create("Pyxo10");
        if (!module) {
            logError(QStringLiteral("Could not allocate speaker"));
            return;
        }
        node->addChild(module);
    }
}

// ---- Adorner handles ---------------------------------------------------------------

void SpeakerTabAdapter::HandleAdornerPress(const view::MouseAction& action)
{
    if (action.code != view::MouseAction::AdornerPress)
        return;
    const auto adorner = std::dynamic_pointer_cast<view::BeamSpeakerAdornerEntity>(action.entity);
    const auto entity = adorner ? speakerOf(adorner->adornedEntity()) : nullptr;
    const Node::Ptr node = entity ? links.NodeForId(entity->uniqueId()) : nullptr;
    if (!node)
        return;
    // The beam selectors only choose the beam shown as edited; the model and
    // the undo stack are untouched.
    switch (action.hit ? action.hit->part : 0) {
    case view::BeamSpeakerAdornerEntity::BeamLines0:
        UpdateEntityListBool(node, BoundProperty::Beam_BeamSelection, false);
        SelectBeam(node, 0);
        break;
    case view::BeamSpeakerAdornerEntity::BeamLines1:
        UpdateEntityListBool(node, BoundProperty::Beam_BeamSelection, true);
        SelectBeam(node, 1);
        break;
    case view::BeamSpeakerAdornerEntity::TopRearHandle0:
    case view::BeamSpeakerAdornerEntity::BottomFrontHandle0:
    case view::BeamSpeakerAdornerEntity::TopRearHandle1:
    case view::BeamSpeakerAdornerEntity::BottomFrontHandle1: BeginBeamEdgeDrag(action, entity, adorner); break;
    default: break;
    }
}

// The throw edge follows the mouse in the side view as a preview on the entity
// only; the release records the whole change as one beam-shape step (a
// release where the edge began records nothing).
void SpeakerTabAdapter::BeginBeamEdgeDrag(const view::MouseAction& action, const view::EntityPtr& entity,
                                          const view::EntityPtr& adorner)
{
    view::VenueView3D* view = FindView(action.viewId);
    const auto speaker = speakerOf(entity);
    const auto beams = std::dynamic_pointer_cast<view::BeamSpeakerAdornerEntity>(adorner);
    if (!view || view != sideView || !speaker || !beams)
        return;
    const auto node = arrayOf(links.NodeForEntity(entity));
    if (!node)
        return;
    const int kind = action.hit ? action.hit->part : 0;
    const int beam = kind == view::BeamSpeakerAdornerEntity::TopRearHandle1 ||
                             kind == view::BeamSpeakerAdornerEntity::BottomFrontHandle1
                         ? 1
                         : 0;
    const bool top = kind == view::BeamSpeakerAdornerEntity::TopRearHandle0 ||
                     kind == view::BeamSpeakerAdornerEntity::TopRearHandle1;
    // The edge's angle and distance as the entity's beam holds them now.
    auto edge = [speaker, beam, top] {
        const view::Beam& b = speaker->beam(beam);
        return top ? std::make_pair(b.topRearAngle(), b.topRearDistance())
                   : std::make_pair(b.bottomFrontAngle(), b.bottomFrontDistance());
    };
    auto shape = [this, node, beam, top](double angleDelta, double distanceDelta, bool undoable, bool applyToNode) {
        if (top)
            SetBeamShape(node, beam, angleDelta, distanceDelta, 0.0, 0.0, undoable, applyToNode);
        else
            SetBeamShape(node, beam, 0.0, 0.0, angleDelta, distanceDelta, undoable, applyToNode);
    };
    const auto start = edge();
    const QString name = tr("Drag %1").arg(top ? tr("top/rear") : tr("bottom/front"));

    DragUpdate update = [this, view, speaker, beams, top, edge, shape](const view::MouseAction& a) {
        if (speaker->isLocked())
            return;
        const math::Matrix4T toLocal = math::Inverse(speaker->transform());
        const math::Ray ray = view->viewport().ScreenToRay(a.position.x(), a.position.y());
        const math::Vec3 mouse = math::TransformPoint(toLocal, ray.getOrigin());
        const math::Vec3 from = math::TransformPoint(toLocal, top ? beams->topAnchor() : beams->bottomAnchor());
        const double h = mouse.z - from.z;
        const double f = mouse.x - from.x;
        const double r = std::sqrt(h * h + f * f);
        if (r <= 0)
            return;
        const double angle = std::asin(static_cast<float>(h / r));
        // Behind the array: the constraints raise the distance to their minimum.
        const double distance = f < 0 ? 0.0 : r;
        const auto now = edge();
        shape(angle - now.first, distance - now.second, false, false);
        UpdateViews();
        beams->markDirty();
    };
    DragCommit commit = [edge, shape, start](bool changed, const view::MouseAction&) {
        if (!changed)
            return;
        const auto end = edge();
        const double angleDelta = end.first - start.first;
        const double distanceDelta = end.second - start.second;
        // The preview is taken back from the entity, then the whole change recorded.
        shape(-angleDelta, -distanceDelta, false, false);
        shape(angleDelta, distanceDelta, true, true);
    };
    StartIterativeOperation(name.toStdString(), action, std::move(commit), std::move(update));
}

} // namespace quanvel
