// The generic road of single-value edits: a setter finds the property's record
// in the table of its value type and records one command whose redo and undo
// replay the same public setter, unrecorded, with the new or the old value.
#include "src/views/Adapters/ModelAdapter.h"

#include "src/data/Undo/UndoManager.h"
#include "src/math/FloatCompare.h"
#include "src/views/Adapters/GenericFunctorCommand.h"
#include "src/views/Adapters/PropertyFieldLookup.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"

#include <QPointer>

namespace quanvel {

template <typename T, typename Setter, typename ListUpdate>
void ModelAdapter::ProcessGenericValue(const Node::Ptr& node, int propertyId, const T& value, bool undoable,
                                       const PropertyField<T>* table, Setter setter, ListUpdate listUpdate)
{
    view::EntityPtr entity;
    // FindPropertyField also fills entity as an out-parameter. A null record ends the edit
    // silently: nothing is recorded, set or emitted.
    const PropertyField<T>* field = FindPropertyField(table, links, node, propertyId, entity);
    if (!field)
        return;

    // The old value is read before any setter runs, so the undo closure holds the value from
    // before the edit. QString::arg fills the record's lowest-numbered placeholder with the node's
    // UTF-8 name.
    const T old = field->getter(entity);
    const QString text = field->text.arg(QString::fromUtf8(node->name().c_str()));

    // The undo stack outlives the adapter: a command left on it after the tab
    // is gone does nothing.
    const QPointer<ModelAdapter> self(this);
    // Replay passes undoable as false, so the nested setter call takes the direct path of
    // MakeValueCommand and applies the value instead of recording a second step. The list row is
    // then updated with the same value.
    auto replay = [self, setter, listUpdate, node, propertyId](const T& held) {
        if (!self)
            return;
        (self.data()->*setter)(node, propertyId, held, false);
        (self.data()->*listUpdate)(node, propertyId, held);
    };
    // MakePropertyCommand returns true in two cases. It returns true when CanModify refuses, in
    // which case nothing changes at all, and when a step was recorded. It returns false only for
    // an allowed, unrecorded call, which falls through to the direct apply below.
    const bool handled = MakePropertyCommand(
        node, propertyId, undoable, text, [replay, value] { replay(value); }, [replay, old] { replay(old); });
    if (handled)
        return;
    // A record may carry an entity setter, a node setter or both; each one present runs, the
    // entity setter first.
    if (field->entitySetter)
        field->entitySetter(entity, value);
    if (field->nodeSetter)
        field->nodeSetter(node, value);
    // Emitted only on the direct path. A recorded edit emits when its replay comes back here
    // unrecorded.
    emit entitiesChanged();
}

void ModelAdapter::SetBoolValue(const Node::Ptr& node, int propertyId, bool value, bool undoable)
{
    // Example: SetBoolValue(node, id, true, true) records a step. That step's redo calls
    // SetBoolValue(node, id, true, false), which reaches the direct apply, and its undo does the
    // same with the old value.
    ProcessGenericValue<bool>(node, propertyId, value, undoable, BoolProperties(node, propertyId),
                              &ModelAdapter::SetBoolValue, &ModelAdapter::UpdateEntityListBool);
}

void ModelAdapter::SetVisibleValue(const Node::Ptr& node, int propertyId, bool value, bool undoable)
{
    ProcessGenericValue<bool>(node, propertyId, value, undoable, BoolProperties(node, propertyId),
                              &ModelAdapter::SetVisibleValue, &ModelAdapter::UpdateEntityListBool);
    // An undoable call applies through its step's redo, which comes back here
    // unrecorded: the map follows there, once.
    if (!undoable && splAdapter)
        RefreshSplVisibility(node);
}

void ModelAdapter::SetDoubleValue(const Node::Ptr& node, int propertyId, double value, bool undoable)
{
    ProcessGenericValue<double>(node, propertyId, value, undoable, DoubleProperties(node, propertyId),
                                &ModelAdapter::SetDoubleValue, &ModelAdapter::UpdateEntityListDouble);
}

void ModelAdapter::SetMapDoubleValue(const Node::Ptr& node, int propertyId, double value, bool undoable)
{
    const PropertyField<double>* table = DoubleProperties(node, propertyId);
    // Only a change that is applied here moves the map; an undoable call
    // applies through its step's redo, which comes back unrecorded.
    bool rebuild = false;
    // The comparison must happen before ProcessGenericValue applies the value; afterwards the
    // getter would return the new value and never differ. The guard mirrors the direct path: not
    // undoable, modifiable, and with an SPL adapter to tell.
    if (!undoable && splAdapter && table && node && CanModify(node, propertyId)) {
        if (const view::EntityPtr entity = links.EntityForId(node->id())) {
            // The table ends at the first record with empty text. Only the first record matching
            // the id and having a getter is compared.
            for (const PropertyField<double>* record = table; !record->text.isEmpty(); ++record) {
                if (record->id == propertyId && record->getter) {
                    // Example: the getter returns 2.0; a value of 2.0 leaves rebuild false, while
                    // 2.5 sets it. Values within AlmostEqual's tolerance count as no change.
                    rebuild = !math::AlmostEqual(record->getter(entity), value);
                    break;
                }
            }
        }
    }
    ProcessGenericValue<double>(node, propertyId, value, undoable, table, &ModelAdapter::SetMapDoubleValue,
                                &ModelAdapter::UpdateEntityListDouble);
    // This runs after the apply, so the SPL adapter sees the new value.
    if (rebuild && splAdapter)
        splAdapter->NodeChanged(3, node);
}

void ModelAdapter::SetColorValue(const Node::Ptr& node, int propertyId, const QColor& value, bool undoable)
{
    ProcessGenericValue<QColor>(node, propertyId, value, undoable, ColorProperties(node, propertyId),
                                &ModelAdapter::SetColorValue, &ModelAdapter::UpdateEntityListColor);
}

void ModelAdapter::SetStringValue(const Node::Ptr& node, int propertyId, const std::string& value, bool undoable)
{
    ProcessGenericValue<std::string>(node, propertyId, value, undoable, StringProperties(node, propertyId),
                                     &ModelAdapter::SetStringValue, &ModelAdapter::UpdateEntityListString);
    // An undoable call applies through its step's redo, which comes back here
    // unrecorded.
    if (!undoable && propertyId == BoundProperty::Entity_Name)
        HandleItemRenamed(node);
}

void ModelAdapter::HandleItemRenamed(const Node::Ptr&)
{
}

namespace {
void updateListRow(EntitySelectionControl* list, const Node::Ptr& node, int propertyId, const QVariant& value)
{
    // A missing list or node drops the update without error.
    if (!list || !node)
        return;
    // The row is chosen by the node's id and the column by the name boundPropertyName gives the
    // property id.
    list->updatePropertyValue(node->id(), boundPropertyName(propertyId), value);
}
} // namespace

void ModelAdapter::UpdateEntityListBool(const Node::Ptr& node, int propertyId, bool value)
{
    updateListRow(entityList, node, propertyId, QVariant(value));
}

void ModelAdapter::UpdateEntityListDouble(const Node::Ptr& node, int propertyId, double value)
{
    updateListRow(entityList, node, propertyId, QVariant(value));
}

void ModelAdapter::UpdateEntityListColor(const Node::Ptr& node, int propertyId, const QColor& value)
{
    updateListRow(entityList, node, propertyId, QVariant::fromValue(value));
}

void ModelAdapter::UpdateEntityListString(const Node::Ptr& node, int propertyId, const std::string& value)
{
    // The list holds QStrings, so the UTF-8 std::string is converted here.
    updateListRow(entityList, node, propertyId, QVariant(QString::fromUtf8(value.c_str())));
}

bool ModelAdapter::MakeValueCommand(const Node::Ptr& node, int propertyId, bool undoable, const QString& text,
                                    std::function<void()> doFn, std::function<void()> undoFn)
{
    // Checked before undoable, so a refused edit is neither recorded nor applied, even when the
    // caller asked for a direct change.
    if (!CanModify(node, propertyId))
        return true;
    if (!undoable)
        return false;
    // The step is handed to the process-wide UndoManager. The command's redo and undo closures are
    // the only route by which the recorded value reaches the model.
    GenericFunctorCommand command(text, std::move(doFn), std::move(undoFn));
    UndoManager::Instance().Execute(command);
    return true;
}

bool ModelAdapter::MakePropertyCommand(const Node::Ptr& node, int propertyId, bool undoable, const QString& text,
                                       std::function<void()> doFn, std::function<void()> undoFn)
{
    return MakeValueCommand(node, propertyId, undoable, text, std::move(doFn), std::move(undoFn));
}

bool ModelAdapter::MakeDeleteCommand(const Node::Ptr& node, bool undoable, const QString& text,
                                     std::function<void()> doFn, std::function<void()> undoFn)
{
    // A delete has no single property, so CanModify is asked with BoundProperty::None for the node
    // as a whole.
    return MakeValueCommand(node, BoundProperty::None, undoable, text, std::move(doFn), std::move(undoFn));
}

} // namespace quanvel
