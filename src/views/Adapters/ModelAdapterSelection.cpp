// The one road of every selection change: the selection set, the entities'
// selected flags, their selection adorners in both views and the list rows
// change together.
#include "src/views/Adapters/ModelAdapter.h"

#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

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
    // An entity toggled off leaves a gap, one toggled on joins at the end:
    // each toggle is a look-up, not a search of the whole proposal.
    std::vector<Id> order = replace ? std::vector<Id>() : current;
    std::vector<bool> kept(order.size(), true);
    std::unordered_map<Id, std::size_t> place;
    for (std::size_t i = 0; i < order.size(); ++i)
        place.emplace(order[i], i);
    std::unordered_map<Id, view::EntityPtr> listed;
    for (const view::EntityPtr& entity : entities) {
        if (!entity)
            continue;
        const Id id = entity->uniqueId();
        listed.emplace(id, entity);
        const auto found = place.find(id);
        if (found != place.end()) {
            kept[found->second] = false;
            place.erase(found);
        } else {
            place.emplace(id, order.size());
            order.push_back(id);
            kept.push_back(true);
        }
    }
    std::vector<Id> proposed;
    proposed.reserve(place.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        if (kept[i])
            proposed.push_back(order[i]);
    if (sameIds(current, proposed))
        return;
    if (!AllowSelection(current, proposed, fromView))
        return;

    const auto entityOf = [&](Id id) {
        const auto found = listed.find(id);
        return found != listed.end() ? found->second : links.EntityForId(id);
    };
    // The set first, whole: an adapter whose adorners depend on the whole
    // selection makes them from it.
    std::vector<view::EntityPtr> leaving;
    for (Id id : current) {
        if (place.count(id) == 0) {
            leaving.push_back(entityOf(id));
            selection.SetSelected(id, false);
        }
    }
    for (Id id : proposed)
        selection.SetSelected(id, true);
    for (const view::EntityPtr& entity : leaving)
        if (entity)
            SetEntitySelected(entity, false, kSelectionAdorner);

    if (entities.empty()) {
        if (entityList && entityList->selectionModel() && entityList->selectionModel()->hasSelection())
            entityList->setSelectedEntities({});
        HandleSelectionChanged(current, proposed);
        return;
    }

    const std::vector<Id> selected = selection.Selected();
    if (updateList && entityList) {
        QList<Id> nodeIds;
        for (Id id : selected) {
            if (Node::Ptr node = links.NodeForId(id))
                nodeIds.append(node->id());
        }
        entityList->setSelectedEntities(nodeIds);
    }
    // Once per selected entity, also one selected before, so that each ends
    // with exactly one selection adorner per view, made for the whole
    // selection. An entity the set does not know is flagged all the same.
    const std::unordered_set<Id> known(selected.begin(), selected.end());
    for (Id id : proposed) {
        if (known.count(id) == 0)
            if (view::EntityPtr entity = entityOf(id))
                SetEntitySelected(entity, true, kSelectionAdorner);
    }
    view::EntityPtr single;
    for (Id id : selected) {
        if (view::EntityPtr entity = entityOf(id)) {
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
