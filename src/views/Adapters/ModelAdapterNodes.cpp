// Bringing model nodes into a work tab and taking them out again: the venue
// tree, the entity in every view, the list row, the links, the SPL map and
// the placement entry change together. Every user-visible add and delete is
// one undo step whose bodies run the same operations unrecorded.
#include "src/views/Adapters/ModelAdapter.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/QuadNode.h"
#include "src/data/Scene/TreeIter.h"
#include "src/data/Settings/AppSettings.h"
#include "src/data/Settings/UiSettings.h"
#include "src/data/Settings/UnitSettings.h"
#include "src/data/Undo/UndoManager.h"
#include "src/views/Adapters/GenericFunctorCommand.h"
#include "src/views/Adapters/PlacementTracker.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Adapters/WaitCursor.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <unordered_map>
#include <utility>

namespace quanvel {

namespace {
constexpr int kListenerPlaneAdorner = 2;
constexpr int kAllAdornerKinds = 3;
constexpr double kCameraDistance = 5000.0;

void log(int level, const std::string& text)
{
    TidewellLogger::instance().log(level, QString::fromStdString(text));
}

Node::Ptr venueRoot()
{
    return ProjectDefinition::instance().venue().root();
}

bool announcesRun(ModelAdapter::BatchPosition position)
{
    return position == ModelAdapter::Last || position == ModelAdapter::Only;
}
} // namespace

// ---- Runs -------------------------------------------------------------------

ModelAdapter::BatchPosition ModelAdapter::ReverseBatchPosition(BatchPosition position)
{
    switch (position) {
    case First: return Last;
    case Last: return First;
    default: return position;
    }
}

ModelAdapter::BatchPosition ModelAdapter::PositionInRun(std::size_t index, std::size_t count)
{
    if (count <= 1)
        return Only;
    if (index == 0)
        return First;
    if (index + 1 == count)
        return Last;
    return Middle;
}

namespace {
// What a run holds back: the list's layout, and the visibility pass over all
// SPL maps that each added or removed map would otherwise make.
struct RunHold
{
    RunHold(EntitySelectionControl* list, SplAdapter* spl) : rows(list), maps(spl) {}
    EntitySelectionControl::Batch rows;
    SplAdapter::VisibilityBatch maps;
};
} // namespace

ModelAdapter::RunStep::RunStep(ModelAdapter& adapter, BatchPosition position) : adapter(adapter), position(position)
{
    if (position == Only || adapter.runHold)
        return;
    adapter.runHold = std::make_shared<RunHold>(adapter.entityList, adapter.splAdapter);
    QTimer::singleShot(0, &adapter, [self = QPointer<ModelAdapter>(&adapter)] {
        if (self)
            self->EndRun();
    });
}

ModelAdapter::RunStep::~RunStep()
{
    if (position == Last)
        adapter.EndRun();
}

void ModelAdapter::SelectAdded(const view::EntityPtr& entity, BatchPosition position)
{
    if (runHold && position != Only)
        runSelection = entity;
    else
        SetSelection(true, {entity}, true, false);
}

void ModelAdapter::AnnounceChange(BatchPosition position)
{
    if (runHold && position != Only)
        runChanged = true;
    else
        emit entitiesChanged();
}

void ModelAdapter::EndRun()
{
    const view::EntityPtr selected = std::move(runSelection);
    runSelection.reset();
    // An item taken out again within the run is not selected.
    if (selected && links.EntityForId(selected->uniqueId()) == selected)
        SetSelection(true, {selected}, true, false);
    // Also when the run's last item was refused: the items before it moved.
    if (std::exchange(runChanged, false))
        emit entitiesChanged();
    runHold.reset();
}

// ---- Adding and removing ----------------------------------------------------

void ModelAdapter::AddNode(const Node::Ptr& node, bool undoable, bool addToModel, bool select,
                           BatchPosition position)
{
    if (!node || !IsKnownNode(node))
        return;
    const RunStep run(*this, position);

    if (undoable) {
        // The stack outlives the adapter: a step left behind by a closed tab
        // does nothing.
        const QPointer<ModelAdapter> self(this);
        const BatchPosition reversed = ReverseBatchPosition(position);
        GenericFunctorCommand command(
            QCoreApplication::translate("ModelAdapter", "Add %1").arg(QString::fromUtf8(node->name().c_str())),
            [self, node, select, position] {
                if (self)
                    self->AddNode(node, false, true, select, position);
            },
            [self, node, reversed] {
                if (self)
                    self->RemoveNode(node, false, true, true, reversed);
            });
        UndoManager::Instance().Execute(command);
        return;
    }

    if (links.EntityForId(node->id())) {
        log(LogLevel::Warning, "Node double added");
        return;
    }
    AddEntityListRow(node);

    const Node::Ptr root = venueRoot();
    const int place = std::exchange(venuePlace, -1);
    bool added = false;
    if (!root) {
        log(LogLevel::Error, "Missing add root node in venue in VenueTabAdapter");
    } else if (addToModel) {
        root->addChild(node);
        if (place >= 0 && root->children().back() == node)
            root->moveChild(root->childCount() - 1, place);
        added = true;
    }

    if (view::EntityPtr entity = CreateEntity(node)) {
        const bool surface = std::dynamic_pointer_cast<view::QuadEntity>(entity) != nullptr;
        for (view::VenueView3D* view : views) {
            view->addEntity(entity);
            // The side view picks a surface through its listener plane.
            if (surface && view == sideView)
                AddAdorner(view, entity, kListenerPlaneAdorner);
            else
                links.LinkEntityNodeView(entity, node, view);
        }
        if (splAdapter && addToModel)
            splAdapter->NodeChanged(2, node);
        selection.Add(entity->uniqueId());
        if (select && IsSelectable(entity))
            SelectAdded(entity, position);
    }

    placement->Remember(node);
    // Told once the item stands in the venue with its entity and its map:
    // the other tab then takes the venue as it is.
    if (added)
        AnnounceChange(position);
}

void ModelAdapter::RemoveNode(const Node::Ptr& node, bool undoable, bool unlockFirst, bool removeFromModel,
                              BatchPosition position)
{
    if (!node)
        return;
    const RunStep run(*this, position);

    const bool wasLocked = IsNodeLocked(node);
    if (unlockFirst)
        SetNodeLocked(node, false);

    const QPointer<ModelAdapter> self(this);
    const BatchPosition reversed = ReverseBatchPosition(position);
    const bool relock = unlockFirst && wasLocked;
    // Undo brings the item back where it stood in the venue and in the list.
    // The steps of a run are undone last first, so each finds its place as
    // it was when it was taken.
    const Node::Ptr parent = undoable ? node->parent() : nullptr;
    const int treeIndex = parent ? parent->indexOfChild(node) : -1;
    const int listRow = undoable && entityList ? entityList->placeOfEntity(node->id()) : -1;
    const bool handled = MakeDeleteCommand(
        node, undoable,
        QCoreApplication::translate("ModelAdapter", "Delete %1").arg(QString::fromUtf8(node->name().c_str())),
        [self, node, position] {
            if (self)
                self->RemoveNode(node, false, false, true, position);
        },
        [self, node, reversed, relock, treeIndex, listRow] {
            if (!self)
                return;
            if (relock)
                self->SetNodeLocked(node, true);
            {
                const EntitySelectionControl::RowPlace place(self->entityList, listRow);
                self->venuePlace = treeIndex;
                self->AddNode(node, false, true, true, reversed);
            }
            // Drawn where they were drawn before the delete, once the whole
            // run is back: overlapping see-through items blend in that order.
            if (announcesRun(reversed))
                self->DrawInVenueOrder();
        });
    if (handled)
        return;

    bool removed = false;
    if (removeFromModel) {
        const Node::Ptr root = venueRoot();
        if (!root) {
            log(LogLevel::Error, "Missing remove root node in venue in VenueTabAdapter");
        } else {
            // An item of the venue is a child of its root: found by itself.
            if (!root->removeChildNode(node))
                root->removeById(node->id());
            removed = true;
        }
    }
    if (entityList && entityList->rowOfEntity(node->id()) >= 0) {
        // Comes back as an empty selection from the list, which empties the
        // tab's selection before the entity goes.
        if (entityList->selectionModel() && entityList->selectionModel()->hasSelection())
            entityList->clearSelectedEntities();
        entityList->removeEntity(node->id());
    }

    if (const view::EntityPtr entity = links.EntityForId(node->id())) {
        for (view::VenueView3D* view : views) {
            RemoveAdorners(view, entity, kAllAdornerKinds);
            view->removeEntity(entity);
        }
        selection.Remove(entity->uniqueId());
        links.UnlinkEntity(entity);
        links.UnlinkNode(node);
        placement->Forget(node);
    } else {
        log(LogLevel::Warning, "Removing nonexistent node" + node->name());
    }

    // Told once the item has left the venue and the tab: the maps, whose
    // planes span the tab's items, and the other tab then take them as they
    // are.
    if (removed) {
        if (splAdapter)
            splAdapter->NodeChanged(4, node);
        AnnounceChange(position);
    }
}

void ModelAdapter::AddNewItem(bool undoable)
{
    const Node::Ptr node = CreateDefaultNode();
    if (!node)
        return;
    if (placement && planView) {
        view::Viewport& viewport = planView->viewport();
        viewport.UpdateBoundingBox();
        placement->Place(node, IsMetricUnits(), viewport.visibleBox(), PlacementTracker::kStartHeight, false);
    }
    AddNode(node, undoable, true, true, Only);
}

std::vector<Node::Ptr> ModelAdapter::DeletableSelected()
{
    std::vector<Node::Ptr> nodes;
    for (Id id : selection.Selected()) {
        Node::Ptr node = links.NodeForId(id);
        if (node && CanModify(node, BoundProperty::None))
            nodes.push_back(std::move(node));
    }
    return nodes;
}

void ModelAdapter::CutSelected()
{
    // A cut that would delete nothing is no cut: what was copied before
    // stays to be pasted.
    if (DeletableSelected().empty())
        return;
    CopySelected(true, 1);
    DeleteSelected(true);
}

void ModelAdapter::DeleteSelected(bool undoable)
{
    // Only the items the delete gate lets go, taken first (each removal
    // empties the selection through the list): a delete of locked items
    // alone leaves the project as it was and records no step, and the run's
    // last position falls on an item that goes, so that the run is announced.
    const std::vector<Node::Ptr> nodes = DeletableSelected();
    if (nodes.empty())
        return;
    const WaitCursor busy(WaitCursor::isLong(nodes.size()));
    const EntitySelectionControl::Batch rows(entityList);
    UndoManager::Instance().BeginMacro(QCoreApplication::translate("ModelAdapter", "Delete"));
    for (std::size_t i = 0; i < nodes.size(); ++i)
        RemoveNode(nodes[i], undoable, false, true, PositionInRun(i, nodes.size()));
    UndoManager::Instance().EndMacro();
}

void ModelAdapter::DrawInVenueOrder()
{
    std::unordered_map<const Node*, std::int64_t> order;
    for (TreeIterT<Node::Ptr> it(venueRoot()); !it.atEnd(); it.next())
        order.emplace(it.current().get(), std::int64_t(order.size()));
    const auto rank = [this, &order](const view::Entity& entity) -> std::int64_t {
        // The tab's item entities only: adorners and maps keep their places.
        if (links.EntityForId(entity.uniqueId()).get() != &entity)
            return -1;
        const Node::Ptr node = links.NodeForId(entity.uniqueId());
        const auto found = node ? order.find(node.get()) : order.end();
        return found == order.end() ? -1 : found->second;
    };
    for (view::VenueView3D* view : views)
        view->orderEntities(rank);
}

// ---- Reset and loading ------------------------------------------------------

void ModelAdapter::Reset(bool defaultFraming)
{
    const EntitySelectionControl::Batch rows(entityList);
    if (entityList) {
        // Emptied at once; each removal below then finds no row.
        if (entityList->selectionModel() && entityList->selectionModel()->hasSelection())
            entityList->clearSelectedEntities();
        entityList->removeAllEntities();
    }
    // A copy: each removal changes the link tables.
    const std::set<Node::Ptr> nodes = links.All().nodes;
    std::size_t index = 0;
    for (const Node::Ptr& node : nodes)
        RemoveNode(node, false, true, true, PositionInRun(index++, nodes.size()));

    ProjectSettings& settings = ProjectDefinition::instance().settings();
    if (planView)
        setPlanViewZoomLevel(settings.getViewZoom(PlanViewSettingsIndex()), false);
    if (!zoomPaired && sideView)
        setSideViewZoomLevel(settings.getViewZoom(SideViewSettingsIndex()), false);
    ResetViewCamera(defaultFraming, planView, {0, 0, 1}, {0, 0, 0}, {0, 1, 0},
                    settings.getViewCameraTranslation(PlanViewSettingsIndex()));
    ResetViewCamera(defaultFraming, sideView, {0, -1, 0}, {0, 0, 0}, {0, 0, 1},
                    settings.getViewCameraTranslation(SideViewSettingsIndex()));

    links.Clear();

    if (!unitSignalsConnected) {
        // The tab shows the stored theme before the main window registers the
        // adapter with the theme broadcaster.
        onThemeChanged(AppSettings::instance().GetUiSettings()->getTheme());
        UnitSettings* units = AppSettings::instance().GetUnitSettings();
        for (view::VenueView3D* view : views) {
            view->setGridMode(IsMetricUnits());
            const QPointer<view::VenueView3D> guarded(view);
            connect(units, &UnitSettings::measurementUnitsChanged, this, [this, guarded] {
                if (guarded)
                    guarded->setGridMode(IsMetricUnits());
            });
        }
        unitSignalsConnected = true;
    }

    placement->Clear();
}

void ModelAdapter::ResetViewCamera(bool defaultFraming, view::VenueView3D* view, const math::Vec3& direction,
                                   const math::Vec3& target, const math::Vec3& up, const math::Vec3& stored)
{
    if (!view)
        return;
    view::Viewport& viewport = view->viewport();
    viewport.camera().LookAtFromDirection(direction, target, up, kCameraDistance);
    viewport.UpdateBoundingBox();
    const bool hasStored = !(stored.x == 0 && stored.y == 0 && stored.z == 0);
    if (hasStored) {
        viewport.camera().setPosition(stored);
        viewport.UpdateProjection();
    }
    if (!defaultFraming && hasStored) {
        // A pan by nothing ends any zoom anchor and leaves the stored camera.
        viewport.Pan({0, 0, 0});
    } else {
        viewport.SetZoomAnchor({0, 0, 0}, {0.15, 0.5, 0.2});
    }
    UpdateViewTitle(view);
}

void ModelAdapter::LoadVenue()
{
    const bool wasLoading = loading;
    loading = true;
    struct Restore
    {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{loading, wasLoading};

    const EntitySelectionControl::Batch rows(entityList);
    // Not drawn until every node is in: a load lets the event loop run to
    // show its progress, and each drawing of a half-built view takes longer
    // the more it holds.
    struct Undrawn
    {
        std::vector<QPointer<view::VenueView3D>> held;
        ~Undrawn()
        {
            for (const auto& view : held)
                if (view)
                    view->setUpdatesEnabled(true);
        }
    } undrawn;
    for (view::VenueView3D* view : views) {
        if (view->updatesEnabled()) {
            view->setUpdatesEnabled(false);
            undrawn.held.emplace_back(view);
        }
    }
    SetGridValue(QStringLiteral("Toolbar_LinkViews"), QVariant(zoomPaired));
    Reset(false);

    const Node::Ptr root = venueRoot();
    if (!root) {
        log(LogLevel::Error, "Missing root node in load venue");
        return;
    }
    // Only this tab's kinds pass AddNode: the root and the modules below an
    // array are skipped there.
    for (TreeIterT<Node::Ptr> it(root); !it.atEnd(); it.next()) {
        AddNode(it.current(), false, false, false, Only);
        emit venueNodeLoaded();
    }
}

// ---- Names and entities -----------------------------------------------------

Node::Ptr ModelAdapter::FindNodeByName(const std::string& name, int skipCount) const
{
    const Node::Ptr root = venueRoot();
    if (!root)
        return nullptr;
    int skipped = 0;
    for (TreeIterT<Node::Ptr> it(root); !it.atEnd(); it.next()) {
        if (it.current()->name() != name)
            continue;
        if (skipped++ >= skipCount)
            return it.current();
    }
    return nullptr;
}

QString ModelAdapter::MakeUniqueName(const Node::Ptr& node)
{
    const QString base = ItemBaseName(node);
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1 %2").arg(base).arg(n);
        if (!FindNodeByName(candidate.toStdString(), 0))
            return candidate;
    }
}

view::EntityPtr ModelAdapter::CreateQuadEntity(const Node::Ptr& node)
{
    const auto quad = std::dynamic_pointer_cast<QuadNode>(node);
    if (!quad)
        return nullptr;
    auto entity = std::make_shared<view::QuadEntity>(quad->name(), quad->p1(), quad->p2(), quad->p3(), quad->p4(),
                                                     quad->color(), quad->listenerHeight(), quad->rotationZ());
    entity->setTransparent(quad->isTransparent());
    entity->setLocked(quad->isLocked());
    entity->setVisible(quad->isVisible());
    entity->setTransform(quad->localTransform());
    entity->setListenerHeightEnabled(quad->isListenerHeightEnabled());
    return entity;
}

bool ModelAdapter::IsMetricUnits() const
{
    return AppSettings::instance().GetUnitSettings()->getMeasurementUnits() == Metric;
}

} // namespace quanvel
