// The one road of every selection change: the selection set, the entities'
// selected flags, their selection adorners in both views and the list rows
// change together.
#include "src/views/Adapters/ModelAdapter.h"

#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace quanvel {

namespace {
constexpr int kSelectionAdorner = 1;

bool sameIds(std::vector<Id> a, std::vector<Id> b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}
} // namespace

void ModelAdapter::SetSelection(bool replace, const std::vector<view::EntityPtr>& entities, bool updateList,
                                bool fromView)
{
    const std::vector<Id> current = selection.Selected();
    // Replacing proposes just the listed entities; extending toggles each.
    std::vector<Id> proposed = replace ? std::vector<Id>() : current;
    for (const view::EntityPtr& entity : entities) {
        if (!entity)
            continue;
        auto found = std::find(proposed.begin(), proposed.end(), entity->uniqueId());
        if (found != proposed.end())
            proposed.erase(found);
        else
            proposed.push_back(entity->uniqueId());
    }
    if (sameIds(current, proposed))
        return;
    if (!AllowSelection(current, proposed, fromView))
        return;

    if (replace) {
        for (Id id : current)
            ToggleEntitySelected(links.EntityForId(id));
    }
    if (entities.empty()) {
        if (entityList && entityList->selectionModel() && entityList->selectionModel()->hasSelection())
            entityList->setSelectedEntities({});
        HandleSelectionChanged(current, proposed);
        return;
    }
    for (const view::EntityPtr& entity : entities)
        ToggleEntitySelected(entity);

    const std::vector<Id> selected = selection.Selected();
    if (updateList && entityList) {
        QList<Id> nodeIds;
        for (Id id : selected) {
            if (Node::Ptr node = links.NodeForId(id))
                nodeIds.append(node->id());
        }
        entityList->setSelectedEntities(nodeIds);
    }
    // Passed again, also when already selected, so that each selected entity
    // ends with exactly one selection adorner per view.
    view::EntityPtr single;
    for (Id id : selected) {
        if (view::EntityPtr entity = links.EntityForId(id)) {
            SetEntitySelected(entity, true, kSelectionAdorner);
            if (selected.size() == 1)
                single = entity;
        }
    }
    if (single)
        UpdateEntityProperties(single);
    HandleSelectionChanged(current, proposed);
}

bool ModelAdapter::ToggleEntitySelected(const view::EntityPtr& entity)
{
    if (!entity)
        return false;
    const bool was = entity->isSelected();
    SetEntitySelected(entity, !was, kSelectionAdorner);
    selection.SetSelected(entity->uniqueId(), !was);
    return was;
}

void ModelAdapter::SetEntitySelected(const view::EntityPtr& entity, bool selected, int adornerKind)
{
    if (!entity)
        return;
    // Marks the entity dirty and tells its listeners only on a change.
    entity->setSelected(selected);
    RemoveAdorners(planView, entity, adornerKind);
    RemoveAdorners(sideView, entity, adornerKind);
    if (selected) {
        AddAdorner(planView, entity, adornerKind);
        AddAdorner(sideView, entity, adornerKind);
    }
}

void ModelAdapter::SelectAll()
{
    if (!planView)
        return;
    std::vector<view::EntityPtr> selectable;
    for (const view::EntityPtr& entity : planView->entities()) {
        if (IsSelectable(entity))
            selectable.push_back(entity);
    }
    SetSelection(true, selectable, true, false);
}

void ModelAdapter::onEntitiesSelected(const std::vector<Id>& ids)
{
    std::vector<view::EntityPtr> entities;
    for (Id id : ids) {
        if (view::EntityPtr entity = links.EntityForId(id))
            entities.push_back(entity);
    }
    // The change came from the list: it is not told back.
    SetSelection(true, entities, false, false);
}

int ModelAdapter::SelectedCount() const
{
    return selection.CountSelected();
}

} // namespace quanvel
