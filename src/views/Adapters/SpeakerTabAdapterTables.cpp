// The loudspeaker tab's property tables, the per-beam variant of the generic
// value road and the gate every array edit passes, which makes each step
// bring back the whole array as it was before or after it.
#include "src/views/Adapters/SpeakerTabAdapter.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Undo/BaseCommand.h"
#include "src/data/Undo/UndoManager.h"
#include "src/views/Adapters/ArrayStepState.h"
#include "src/views/Adapters/GenericFunctorCommand.h"
#include "src/views/Adapters/PropertyFieldLookup.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Render/Beam.h"
#include "src/views/Render/BeamSpeakerBuilder.h"
#include "src/views/Render/BeamSpeakerEntity.h"
#include "src/views/GridControl/BoundPropertyId.h"

#include <QPointer>

#include <utility>

namespace quanvel {

namespace {

std::shared_ptr<view::BeamSpeakerEntity> speakerOf(const view::EntityPtr& entity)
{
    return std::dynamic_pointer_cast<view::BeamSpeakerEntity>(entity);
}

std::shared_ptr<BeamSpeakerClusterNode> arrayOf(const Node::Ptr& node)
{
    return std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
}

// Callables that accept any entity or node: another kind reads as the value
// type's zero and ignores writes.
template <typename T, typename Get>
std::function<T(const view::EntityPtr&)> onSpeaker(Get get)
{
    return [get](const view::EntityPtr& e) {
        auto s = speakerOf(e);
        return s ? get(*s) : T{};
    };
}

template <typename T, typename Set>
std::function<void(const view::EntityPtr&, const T&)> toSpeaker(Set set)
{
    return [set](const view::EntityPtr& e, const T& v) {
        if (auto s = speakerOf(e))
            set(*s, v);
    };
}

template <typename T, typename Set>
std::function<void(const Node::Ptr&, const T&)> toArray(Set set)
{
    return [set](const Node::Ptr& n, const T& v) {
        if (auto a = arrayOf(n))
            set(*a, v);
    };
}

template <typename T, typename Get>
std::function<T(const view::EntityPtr&, int)> beamOf(Get get)
{
    return [get](const view::EntityPtr& e, int beam) {
        auto s = speakerOf(e);
        return s ? get(s->beam(beam)) : T{};
    };
}

template <typename T, typename Set>
std::function<void(const view::EntityPtr&, int, const T&)> toBeam(Set set)
{
    return [set](const view::EntityPtr& e, int beam, const T& v) {
        if (auto s = speakerOf(e)) {
            set(s->beam(beam), v);
            s->markDirty();
        }
    };
}

template <typename T, typename Set>
std::function<void(const Node::Ptr&, int, const T&)> toArrayBeam(Set set)
{
    return [set](const Node::Ptr& n, int beam, const T& v) {
        if (auto a = arrayOf(n))
            set(*a, static_cast<unsigned>(beam), v);
    };
}

} // namespace

const PropertyField<int>* SpeakerTabAdapter::IntProperties(const Node::Ptr&, int)
{
    static const PropertyField<int> table[] = {{0, QString(), nullptr, nullptr, nullptr}};
    return table;
}

const PropertyField<double>* SpeakerTabAdapter::DoubleProperties(const Node::Ptr&, int)
{
    using S = view::BeamSpeakerEntity;
    using A = BeamSpeakerClusterNode;
    static const PropertyField<double> table[] = {{BoundProperty::Cluster_Delay, QStringLiteral("Modify %1 delay"),
                                                   onSpeaker<double>([](S& s) { return s.clusterDelay(); }),
                                                   toSpeaker<double>([](S& s, double v) { s.setClusterDelay(v); }),
                                                   toArray<double>([](A& a, double v) { a.setDelay(v); })},
                                                  {0, QString(), nullptr, nullptr, nullptr}};
    return table;
}

const PropertyField<bool>* SpeakerTabAdapter::BoolProperties(const Node::Ptr&, int)
{
    using S = view::BeamSpeakerEntity;
    using A = BeamSpeakerClusterNode;
    // Lock and visibility are plain stores on the node: neither reaches the
    // engine nor the SPL maps.
    static const PropertyField<bool> table[] = {
        {BoundProperty::Entity_Lock, QStringLiteral("Modify %1 lock"),
         onSpeaker<bool>([](S& s) { return s.isLocked(); }), toSpeaker<bool>([](S& s, bool v) { s.setLocked(v); }),
         toArray<bool>([](A& a, bool v) { a.setLocked(v); })},
        {BoundProperty::Entity_Visibility, QStringLiteral("Modify %1 visible"),
         onSpeaker<bool>([](S& s) { return s.isVisible(); }), toSpeaker<bool>([](S& s, bool v) { s.setVisible(v); }),
         toArray<bool>([](A& a, bool v) { a.setVisible(v); })},
        {BoundProperty::Entity_Mute, QStringLiteral("Modify %1 mute"),
         onSpeaker<bool>([](S& s) { return s.isMuted(); }), toSpeaker<bool>([](S& s, bool v) { s.setMuted(v); }),
         toArray<bool>([](A& a, bool v) { a.setMuted(v); })},
        {0, QString(), nullptr, nullptr, nullptr}};
    return table;
}

const PropertyField<QColor>* SpeakerTabAdapter::ColorProperties(const Node::Ptr&, int)
{
    static const PropertyField<QColor> table[] = {{0, QString(), nullptr, nullptr, nullptr}};
    return table;
}

const PropertyField<std::string>* SpeakerTabAdapter::StringProperties(const Node::Ptr&, int)
{
    using S = view::BeamSpeakerEntity;
    using A = BeamSpeakerClusterNode;
    // Comments share the name's undo text; stored projects' users know it so.
    static const PropertyField<std::string> table[] = {
        {BoundProperty::Entity_Name, QStringLiteral("Modify %1 name"),
         onSpeaker<std::string>([](S& s) { return s.name(); }),
         toSpeaker<std::string>([](S& s, const std::string& v) { s.setName(v); }),
         toArray<std::string>([](A& a, const std::string& v) { a.setName(v); })},
        {BoundProperty::Beam_Comments, QStringLiteral("Modify %1 name"),
         onSpeaker<std::string>([](S& s) { return s.comments().toStdString(); }),
         toSpeaker<std::string>([](S& s, const std::string& v) { s.setComments(QByteArray::fromStdString(v)); }),
         toArray<std::string>([](A& a, const std::string& v) { a.setUserNote(v); })},
        {0, QString(), nullptr, nullptr, nullptr}};
    return table;
}

const BeamPropertyField<double>* SpeakerTabAdapter::BeamDoubleProperties(const Node::Ptr&, int)
{
    using B = view::Beam;
    using A = BeamSpeakerClusterNode;
    static const auto get = beamOf<double>([](B& b) { return b.gain(); });
    static const auto set = toBeam<double>([](B& b, double v) { b.setGain(v); });
    static const auto store = toArrayBeam<double>([](A& a, unsigned beam, double v) { a.setBeamGain(beam, v); });
    static const BeamPropertyField<double> table[] = {
        {BoundProperty::Beam_MainGain1, QStringLiteral("Modify %1 gain"), 0, get, set, store},
        {BoundProperty::Beam_MainGain2, QStringLiteral("Modify %1 gain"), 1, get, set, store},
        {0, QString(), 0, nullptr, nullptr, nullptr}};
    return table;
}

const BeamPropertyField<bool>* SpeakerTabAdapter::BeamBoolProperties(const Node::Ptr&, int)
{
    using B = view::Beam;
    using A = BeamSpeakerClusterNode;
    static const auto get = beamOf<bool>([](B& b) { return b.smoothing(); });
    static const auto set = toBeam<bool>([](B& b, bool v) { b.setSmoothing(v); });
    static const auto store = toArrayBeam<bool>([](A& a, unsigned beam, bool v) { a.setSmoothing(beam, v); });
    static const BeamPropertyField<bool> table[] = {
        {BoundProperty::Beam_Smoothing1, QStringLiteral("Modify %1 smoothing"), 0, get, set, store},
        {BoundProperty::Beam_Smoothing2, QStringLiteral("Modify %1 smoothing"), 1, get, set, store},
        {0, QString(), 0, nullptr, nullptr, nullptr}};
    return table;
}

bool SpeakerTabAdapter::MakeCommand(const Node::Ptr& node, int propertyId, bool undoable, const QString& text,
                                    std::function<void()> doFn, std::function<void()> undoFn)
{
    const auto array = arrayOf(node);
    // Refused, left to the caller, or asked for from inside a replay (which the
    // stack refuses to record): nothing is done here.
    if (!array || !undoable || !CanModify(node, propertyId) || BaseCommand::isReplaying())
        return MakeValueCommand(node, propertyId, undoable, text, std::move(doFn), std::move(undoFn));

    // The edit is done first and the array compared with what it was: a value
    // the engine keeps as it was (a gain above the maximum, modules beyond
    // what the array takes) is no step, or the next undo would seem to do
    // nothing. The engine may change more than the edit names (a beam or
    // module change lowers the gain to the new maximum), so undo and redo
    // replay the edit and then put back the whole state of before or after.
    const ArrayStepState before = ArrayStepState::of(*array);
    doFn();
    const ArrayStepState after = ArrayStepState::of(*array);
    if (after.sameAs(before)) {
        // The view and the panel show what the array kept, not what was asked.
        RestoreArrayState(node, before);
        return true;
    }
    const QPointer<SpeakerTabAdapter> self(this);
    auto firstRun = std::make_shared<bool>(true);
    GenericFunctorCommand command(
        text,
        [self, node, doFn, after, firstRun] {
            // Pushing the step runs it once more: it is already done.
            if (std::exchange(*firstRun, false))
                return;
            doFn();
            if (self)
                self->RestoreArrayState(node, after);
        },
        [self, node, undoFn, before] {
            undoFn();
            if (self)
                self->RestoreArrayState(node, before);
        });
    UndoManager::Instance().Execute(command);
    return true;
}

bool SpeakerTabAdapter::MakePropertyCommand(const Node::Ptr& node, int propertyId, bool undoable, const QString& text,
                                            std::function<void()> doFn, std::function<void()> undoFn)
{
    return MakeCommand(node, propertyId, undoable, text, std::move(doFn), std::move(undoFn));
}

void SpeakerTabAdapter::RestoreArrayState(const Node::Ptr& node, const ArrayStepState& state)
{
    const auto array = arrayOf(node);
    if (!array)
        return;
    const bool modules = array->childCount() != state.modules();
    if (modules)
        ResizeArrayModules(node, state.modules());
    state.restoreEngine(*array);
    if (auto entity = speakerOf(links.EntityForId(node->id()))) {
        view::UpdateBeamSpeakerEntity(array, entity);
        entity->markDirty();
        UpdateEntityProperties(entity);
    }
    if (modules) {
        // The array's length is part of the venue the maps' planes span.
        if (splAdapter)
            splAdapter->NodeChanged(3, node);
        emit entitiesChanged();
    }
}

template <typename T>
void SpeakerTabAdapter::ProcessGenericBeamValue(const Node::Ptr& node, int propertyId, const T& value, bool undoable,
                                                const BeamPropertyField<T>* table,
                                                void (SpeakerTabAdapter::*setter)(const Node::Ptr&, int, T, bool))
{
    view::EntityPtr entity;
    const BeamPropertyField<T>* field = FindPropertyField(table, links, node, propertyId, entity);
    if (!field)
        return;
    const int beam = field->beam;
    const T old = field->getter(entity, beam);
    const QString text = field->text.arg(QString::fromStdString(node->name()), 0, QLatin1Char(' '));
    const bool handled = MakeCommand(
        node, propertyId, undoable, text, [this, setter, node, propertyId, value] {
            (this->*setter)(node, propertyId, value, false);
        },
        [this, setter, node, propertyId, old] { (this->*setter)(node, propertyId, old, false); });
    if (handled)
        return;
    field->entitySetter(entity, beam, value);
    field->nodeSetter(node, beam, value);
    auto speaker = speakerOf(entity);
    auto array = arrayOf(node);
    if (speaker && array)
        view::UpdateBeamSpeakerEntity(array, speaker);
    UpdateEntityProperties(entity);
}

void SpeakerTabAdapter::SetBeamDoubleValue(const Node::Ptr& node, int propertyId, double value, bool undoable)
{
    ProcessGenericBeamValue<double>(node, propertyId, value, undoable, BeamDoubleProperties(node, propertyId),
                                    &SpeakerTabAdapter::SetBeamDoubleValue);
}

void SpeakerTabAdapter::SetBeamBoolValue(const Node::Ptr& node, int propertyId, bool value, bool undoable)
{
    ProcessGenericBeamValue<bool>(node, propertyId, value, undoable, BeamBoolProperties(node, propertyId),
                                  &SpeakerTabAdapter::SetBeamBoolValue);
}

// The list and panel road of the table edits: a value by its property name
// becomes one undoable edit; an unchanged name is not an edit.
void SpeakerTabAdapter::onEntityValueChanged(Id id, const QString& propertyName, PropertyValueKind&,
                                             const QVariant& value)
{
    const Node::Ptr node = links.NodeForId(id);
    if (!arrayOf(node))
        return;
    const int property = boundPropertyIdFromName(propertyName);
    switch (property) {
    case BoundProperty::Entity_Name:
    case BoundProperty::Beam_Comments: {
        const std::string text = value.toString().toStdString();
        if (property == BoundProperty::Entity_Name && text == node->name())
            return;
        SetStringValue(node, property, text, true);
        break;
    }
    case BoundProperty::Entity_Visibility:
    case BoundProperty::Entity_Lock:
    case BoundProperty::Entity_Mute: SetBoolValue(node, property, value.toBool(), true); break;
    // The height and position fields are read from the panel together.
    case BoundProperty::Beam_Modules:
    case BoundProperty::Beam_TopPosition:
    case BoundProperty::Beam_CenterPosition:
    case BoundProperty::Beam_BottomPosition: ApplyArrayHeightFields(node, property); break;
    case BoundProperty::Beam_PosX:
    case BoundProperty::Beam_PosY: MoveArrayToPanelPosition(node); break;
    case BoundProperty::Beam_YawPosition: SetArrayYaw(node, value.toDouble(), true); break;
    // The panel shows the pitch with the opposite sign of the model.
    case BoundProperty::Beam_PitchPosition: SetArrayPitch(node, -value.toDouble(), true); break;
    case BoundProperty::Beam_BeamSelection: SelectBeam(node, value.toBool() ? 1 : 0); break;
    case BoundProperty::Cluster_Gain: SetClusterGain(node, value.toDouble(), true); break;
    case BoundProperty::Cluster_Delay: SetDoubleValue(node, property, value.toDouble(), true); break;
    case BoundProperty::Beam_MainGain1:
    case BoundProperty::Beam_MainGain2: SetBeamDoubleValue(node, property, value.toDouble(), true); break;
    case BoundProperty::Beam_Smoothing1:
    case BoundProperty::Beam_Smoothing2: SetBeamBoolValue(node, property, value.toBool(), true); break;
    default:
        if (!DispatchBeamValue(node, property, value))
            TidewellLogger::instance().log(LogLevel::Error,
                                           QStringLiteral("Unknown property %1 in speaker adapter").arg(property));
        break;
    }
}

} // namespace quanvel
