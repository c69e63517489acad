#pragma once

#include "src/data/Project/ProjectSettings.h"
#include "src/data/Scene/Node.h"
#include "src/data/SelectionSet.h"
#include "src/math/BBoxT.h"
#include "src/math/Vector3T.h"
#include "src/views/Adapters/AdapterBase.h"
#include "src/views/Adapters/AnimationQueue.h"
#include "src/views/Adapters/IAppThemeListener.h"
#include "src/views/Adapters/KeyboardShortcutHandler.h"
#include "src/views/Adapters/NodeEntityMap.h"
#include "src/views/Adapters/PropertyField.h"
#include "src/views/GridControl/IBindablePropertyEventListener.h"
#include "src/views/Render/Entity.h"
#include "src/views/Tabs/BaseComponents/IEntityChangeListener.h"
#include "src/views/Tabs/BaseComponents/IEntitySelectionListener.h"

#include <QAction>
#include <QColor>
#include <QString>
#include <QVariant>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace quanvel {

class EntitySelectionControl;
class IBindablePropertyUpdater;
struct NodeSnapshot;
class IterativeUndoOperation;
class PlacementTracker;
class SplAdapter;

namespace math {
class Ray;
}

namespace view {
struct HitPoint;
class MouseAction;
class MouseHandler;
class VenueView3D;
class Viewport;
} // namespace view

// The controller between one work tab and the venue node tree: it keeps the
// tab's plan and side views, entity list, tool bars and property panel in step
// with the nodes of its kind and turns every user edit into a command on the
// process-wide undo stack. What is specific to an item kind is left to the
// pure operations the tab adapters implement.
//
// The operations are spread over files by concern: ModelAdapter.cpp (frame),
// ModelAdapterProperties.cpp (property edits); zoom, placement, adorners,
// selection, nodes, clipboard and mouse live in files of their own.
class ModelAdapter : public AdapterBase,
                     public IEntityChangeListener,
                     public IEntitySelectionListener,
                     public IAppThemeListener,
                     public IBindablePropertyEventListener
{
    Q_OBJECT

public:
    // The tab must be a widget (its keyboard shortcuts live on it); the list
    // may be null.
    ModelAdapter(EntitySelectionControl* entityList, QObject* tab);
    ~ModelAdapter() override;

    // ---- Virtual operations, in slot order -------------------------------
    virtual void ZoomToFit();
    virtual void LoadVenue();
    virtual bool AllowSelection(const std::vector<Id>& current, const std::vector<Id>& proposed, bool fromView);
    virtual void HandleSelectionChanged(const std::vector<Id>& previous, const std::vector<Id>& proposed);
    // After a rename has been applied (also by its undo or redo).
    virtual void HandleItemRenamed(const Node::Ptr& node);
    // The property tables of a node, one per value type (null or an empty
    // table when the kind has none).
    virtual const PropertyField<int>* IntProperties(const Node::Ptr& node, int propertyId) = 0;
    virtual const PropertyField<double>* DoubleProperties(const Node::Ptr& node, int propertyId) = 0;
    virtual const PropertyField<bool>* BoolProperties(const Node::Ptr& node, int propertyId) = 0;
    virtual const PropertyField<QColor>* ColorProperties(const Node::Ptr& node, int propertyId) = 0;
    virtual const PropertyField<std::string>* StringProperties(const Node::Ptr& node, int propertyId) = 0;
    virtual void SetEntitySelected(const view::EntityPtr& entity, bool selected, int adornerKind);
    virtual view::EntityPtr CreateAdorner(view::Viewport& viewport, const view::EntityPtr& entity, double size,
                                          bool sideView, int kind) = 0;
    virtual int AdornerKind(const view::EntityPtr& adorner) = 0;
    virtual void HandleAdornerPress(const view::MouseAction& action) = 0;
    virtual std::shared_ptr<view::MouseHandler> CreateMouseHandler(view::VenueView3D* view) = 0;
    // Pushes every value of the item to its list row and the panel.
    virtual void UpdateEntityProperties(const view::EntityPtr& entity) = 0;
    virtual bool IsSelectable(const view::EntityPtr& entity) = 0;
    virtual bool IsKnownNode(const Node::Ptr& node) = 0;
    virtual bool IsShown(const view::EntityPtr& entity) = 0;
    virtual bool IsHitTestable(const view::EntityPtr& entity) = 0;
    // May this property of this node be changed now (a locked item refuses
    // everything but its unlock).
    virtual bool CanModify(const Node::Ptr& node, int propertyId) = 0;
    virtual bool CanPaste(const Node::Ptr& node) = 0;
    virtual bool CanDragHorizontally(const view::EntityPtr& entity, std::uint64_t viewId);
    virtual bool CanDragVertically(const view::EntityPtr& entity, std::uint64_t viewId);
    virtual math::Vec3 EntityCenter(const view::EntityPtr& entity) = 0;
    virtual void MoveNode(const view::EntityPtr& entity, const math::Vec3& delta, bool undoable, bool applyToNode,
                          int batchPosition) = 0;
    virtual view::EntityPtr CreateEntity(const Node::Ptr& node) = 0;
    virtual bool IsNodeLocked(const Node::Ptr& node);
    virtual void SetNodeLocked(const Node::Ptr& node, bool locked);
    virtual void AddEntityListRow(const Node::Ptr& node) = 0;
    virtual Node::Ptr CreateDefaultNode() = 0;
    virtual int PlanViewSettingsIndex() = 0;
    virtual int SideViewSettingsIndex() = 0;
    virtual ProjectSettings::Tab SettingsTab() = 0;
    virtual void ApplyThemeToEntity(const view::EntityPtr& entity);
    virtual void CenterViewOn(view::VenueView3D* view, const math::Vec3& point);
    virtual QString ItemBaseName(const Node::Ptr& node);

    // ---- Interface parts implemented by the frame ------------------------
    void onEntitiesSelected(const std::vector<Id>& ids) override;
    void onThemeChanged(const UiTypes::UiTheme& theme) override;
    void onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name, const QVariant& value) override;

    // ---- Views -----------------------------------------------------------
    void SetPlanView(view::VenueView3D* view);
    void SetSideView(view::VenueView3D* view);
    // Pushes a value to the tab's tool-bar controls; nothing without an updater.
    void SetGridValue(const QString& propertyName, const QVariant& value);

    // ---- Generic property edits ------------------------------------------
    // Each applies one value of the node through its table: undoable true
    // records one undo step whose redo and undo call the same setter with
    // undoable false; undoable false applies at once and records nothing.
    void SetBoolValue(const Node::Ptr& node, int propertyId, bool value, bool undoable);
    // Also refreshes the visibility of the node's SPL map.
    void SetVisibleValue(const Node::Ptr& node, int propertyId, bool value, bool undoable);
    void SetDoubleValue(const Node::Ptr& node, int propertyId, double value, bool undoable);
    // A number the item's SPL map is built from (a surface's listener
    // height): every applied change, also by undo and redo, rebuilds the map.
    void SetMapDoubleValue(const Node::Ptr& node, int propertyId, double value, bool undoable);
    void SetColorValue(const Node::Ptr& node, int propertyId, const QColor& value, bool undoable);
    void SetStringValue(const Node::Ptr& node, int propertyId, const std::string& value, bool undoable);

    // Push one model value into the node's list row.
    void UpdateEntityListBool(const Node::Ptr& node, int propertyId, bool value);
    void UpdateEntityListDouble(const Node::Ptr& node, int propertyId, double value);
    void UpdateEntityListColor(const Node::Ptr& node, int propertyId, const QColor& value);
    void UpdateEntityListString(const Node::Ptr& node, int propertyId, const std::string& value);

    // The one gate of every adapter edit. True when the edit is handled:
    // refused silently by CanModify, or recorded as one undo step. False when
    // undoable is false and the caller applies the edit itself.
    bool MakeValueCommand(const Node::Ptr& node, int propertyId, bool undoable, const QString& text,
                          std::function<void()> doFn, std::function<void()> undoFn);
    // The gate of a property edit of the generic road; a tab whose items the
    // engine can keep as they were puts its own gate here.
    virtual bool MakePropertyCommand(const Node::Ptr& node, int propertyId, bool undoable, const QString& text,
                                     std::function<void()> doFn, std::function<void()> undoFn);
    // The same gate for the "Delete %1" command of a node.
    bool MakeDeleteCommand(const Node::Ptr& node, bool undoable, const QString& text, std::function<void()> doFn,
                           std::function<void()> undoFn);

    // ---- Declared here, built with zoom and cameras ----------------------
    void ZoomIn();
    void ZoomOut();
    double ZoomLevelForView(std::uint64_t viewId);
    void ZoomAtCursor(std::uint64_t viewId, double level, double x, double y);
    // Stores the view's camera in the project unless a zoom anchor frames it.
    void StoreCamera(std::uint64_t viewId);
    view::VenueView3D* FindView(std::uint64_t viewId) const;

    // ---- Declared here, built with selection -----------------------------
    // The one road of every selection change. Replace proposes the listed
    // entities, extend toggles each; updateList tells the entity list.
    void SetSelection(bool replace, const std::vector<view::EntityPtr>& entities, bool updateList, bool fromView);
    // Flips one entity; its previous state (false for null).
    bool ToggleEntitySelected(const view::EntityPtr& entity);
    void SelectAll();
    int SelectedCount() const;

    // ---- Declared here, built with adorners, titles and framing -----------
    // Kind 1 selection, 2 listener plane; RemoveAdorners takes 3 for all kinds.
    void AddAdorner(view::VenueView3D* view, const view::EntityPtr& entity, int kind);
    void RemoveAdorners(view::VenueView3D* view, const view::EntityPtr& entity, int kind);
    void UpdateViews();
    void UpdateViewTitle(view::VenueView3D* view);
    math::BBox EntitiesBoundingBox(bool onlyShown);
    void FrameViewOnDefaultBox(view::VenueView3D* view);
    void SetViewColors(const QColor& grid1, const QColor& grid2, const QColor& grid3, const QColor& background);

    // ---- Adding, removing and loading ------------------------------------
    // Where a node operation stands in a run of like operations: the run
    // announces entitiesChanged once, when it ends (at Last, or at the end of
    // the step whose last item was refused), a lone operation (Only) at once.
    enum BatchPosition : int { First = 0, Last = 1, Middle = 2, Only = 3 };
    // A macro is undone in reverse order, so undo bodies swap First and Last.
    static BatchPosition ReverseBatchPosition(BatchPosition position);
    // The position of element index of a run of count elements.
    static BatchPosition PositionInRun(std::size_t index, std::size_t count);

    // Empties the tab (and removes its items from the current venue), then
    // applies the project's stored zoom levels and cameras.
    void Reset(bool defaultFraming);
    // The tool bar's Add: the default item, placed on a free spot, selected.
    void AddNewItem(bool undoable);
    // Undoable pushes one "Add %1" step whose redo adds the node; otherwise
    // the node gets its row, its entity in every view, its links and its
    // placement entry, and with addToModel also its place in the venue and
    // its SPL map.
    void AddNode(const Node::Ptr& node, bool undoable, bool addToModel, bool select, BatchPosition position);
    // Every view draws the tab's items in the order the venue holds them, as
    // after opening the project; other entities keep their places.
    void DrawInVenueOrder();
    // The reverse of AddNode; a locked item refuses silently unless
    // unlockFirst.
    void RemoveNode(const Node::Ptr& node, bool undoable, bool unlockFirst, bool removeFromModel,
                    BatchPosition position);
    // "<base> <n>" with the smallest n that no node of the venue uses.
    QString MakeUniqueName(const Node::Ptr& node);
    // The node named exactly name, passing over the first skipCount matches.
    Node::Ptr FindNodeByName(const std::string& name, int skipCount) const;
    // The surface entity of a surface node; empty for any other node.
    view::EntityPtr CreateQuadEntity(const Node::Ptr& node);
    bool IsMetricUnits() const;

    // ---- Clipboard -----------------------------------------------------------
    // Snapshots of the selected nodes into the shared clipboard (emptied when
    // nothing is taken); skipLocked leaves locked items out, as a cut does.
    void CopySelected(bool skipLocked, int cutFlag);
    // Every selected node removed as one "Delete" step.
    void DeleteSelected(bool undoable);
    // Copy then delete of the selected items that may go; when none may, the
    // clipboard keeps what it held.
    void CutSelected();
    // The selected items the delete gate lets go, in selection order.
    std::vector<Node::Ptr> DeletableSelected();
    // The clipboard's nodes this tab accepts, made anew, unlocked, renamed and
    // placed on free spots, added as one step ("Paste" for two or more) and
    // selected.
    void Paste();
    static NodeSnapshot SnapshotNode(const Node& node);
    // Null when the node factory cannot make the node; children it cannot
    // make are left out.
    static Node::Ptr RestoreNode(const NodeSnapshot& snapshot);
    // The name itself when no node uses it, else the first free
    // "Copy <n> of <name>".
    QString UniqueCopyName(const QString& name) const;

    // ---- Declared here, built with mouse actions --------------------------
    void NudgeSelected(int direction, bool fine);
    void HandleMouseAction(const view::MouseAction& action);

    // ---- Mouse actions, drags and nudging ----------------------------------
    using DragCommit = std::function<void(bool changed, const view::MouseAction& action)>;
    using DragUpdate = std::function<void(const view::MouseAction& action)>;
    // The attached view with that identifier becomes the active one.
    void SetActiveView(std::uint64_t viewId);
    // The nearest hit under a pixel of the view; empty for none.
    std::shared_ptr<view::HitPoint> HitTestAt(view::VenueView3D* view, int x, int y);
    // What the view draws along the ray, adorners and items, nearest first.
    std::vector<std::shared_ptr<view::HitPoint>> HitTestList(view::VenueView3D* view, const math::Ray& ray);
    std::vector<view::EntityPtr> CollectEntities(const std::function<bool(const view::EntityPtr&)>& predicate) const;
    void BeginDragSelected(const view::MouseAction& action);
    void BeginSelectionDrag(const view::MouseAction& action);
    // Commits a drag still running, then makes this one the running drag.
    void StartIterativeOperation(const std::string& name, const view::MouseAction& action, DragCommit commit,
                                 DragUpdate update);
    void PanView(const view::MouseAction& action);
    // Pans the view just enough to show the box with a margin.
    void KeepBoxInView(view::VenueView3D* view, const math::BBox& box);
    bool IsSelectionDragActive() const { return selectionDragActive; }
    const IterativeUndoOperation* DragOperation() const { return dragOperation.get(); }

    // ---- Read by tests and the GUI-test interface ------------------------
    EntitySelectionControl* EntityList() const { return entityList; }
    view::VenueView3D* PlanView() const { return planView; }
    view::VenueView3D* SideView() const { return sideView; }
    view::VenueView3D* ActiveView() const { return activeView; }
    const std::vector<view::VenueView3D*>& Views() const { return views; }
    double PlanZoomLevel() const { return planZoomLevel; }
    double SideZoomLevel() const { return sideZoomLevel; }
    bool IsZoomPaired() const { return zoomPaired; }
    const SelectionSet& Selection() const { return selection; }
    const NodeEntityMap& Links() const { return links; }
    QAction* UndoAction() const { return undoAction; }
    QAction* RedoAction() const { return redoAction; }
    const KeyboardShortcutHandler& Shortcuts() const { return shortcuts; }
    const AnimationQueue& Animations() const { return animations; }
    bool IsDayTheme() const { return dayTheme; }

    IBindablePropertyUpdater* toolbarUpdater = nullptr;
    SplAdapter* splAdapter = nullptr;

signals:
    void entitiesChanged();
    // One node of the venue walked by LoadVenue, whether or not this tab
    // shows it: the progress of opening a project.
    void venueNodeLoaded();

public slots:
    void setPlanViewZoomLevel(double zoomLevel, bool storeCamera = true);
    void setSideViewZoomLevel(double zoomLevel, bool storeCamera = true);
    void setViewZoomLevel(double zoomLevel, quanvel::view::VenueView3D* view);
    void onZoomPairedChanged(quanvel::ProjectSettings::Tab tab);

protected:
    // Makes the view's mouse handler, keeps it and enters the view in views.
    void AttachMouseHandler(view::VenueView3D* view);
    // Looks from far along direction at target; a stored camera position
    // other than the origin replaces the eye.
    void ResetViewCamera(bool defaultFraming, view::VenueView3D* view, const math::Vec3& direction,
                         const math::Vec3& target, const math::Vec3& up, const math::Vec3& stored);
    // The stored theme colours into one view.
    void ApplyViewColors(view::VenueView3D* view);
    // Zooms one view keeping the world point under the cursor in place.
    void AnchoredZoom(view::VenueView3D* view, view::VenueView3D* other, void (ModelAdapter::*setter)(double, bool),
                      double level, double x, double y);

    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    view::VenueView3D* activeView = nullptr;
    double planZoomLevel = 100.0;
    double sideZoomLevel = 100.0;
    bool zoomPaired = true;
    SelectionSet selection;
    bool loading = false;
    std::array<QColor, 3> gridColors;
    QColor backgroundColor;
    bool dayTheme = true;
    bool unitSignalsConnected = false;
    std::vector<view::VenueView3D*> views;
    view::VenueView3D* planView = nullptr;
    view::VenueView3D* sideView = nullptr;
    std::unique_ptr<IterativeUndoOperation> dragOperation;
    std::vector<std::shared_ptr<view::MouseHandler>> mouseHandlers;
    EntitySelectionControl* entityList = nullptr;
    NodeEntityMap links;
    std::unique_ptr<PlacementTracker> placement;
    AnimationQueue animations;
    bool selectionDragActive = false;
    KeyboardShortcutHandler shortcuts;

protected:
    // One node operation of a run (an add, a delete, a move). The undo stack
    // replays a step of many items one operation at a time: the run's first
    // operation holds back what each operation would otherwise redo for every
    // item (the entity list's layout, the fit of the SPL maps' planes and the
    // visibility of all maps, the selection of each added item in turn), and
    // its last releases it; when the last never comes (an item refused), the
    // end of the undo or redo does, or else the next turn of the event loop.
    class RunStep
    {
    public:
        RunStep(ModelAdapter& adapter, BatchPosition position);
        ~RunStep();
        RunStep(const RunStep&) = delete;
        RunStep& operator=(const RunStep&) = delete;

    private:
        ModelAdapter& adapter;
        BatchPosition position;
    };
    // An operation at position changed the tab's items: told at once when it
    // stands alone, else once when its run ends, whichever item ends it.
    void AnnounceChange(BatchPosition position);

private:
    // An added item becomes the only selected one; within a run only the
    // last one so selected is, once, when the run ends.
    void SelectAdded(const view::EntityPtr& entity, BatchPosition position);
    void EndRun();
    std::shared_ptr<void> runHold;
    view::EntityPtr runSelection;
    bool runChanged = false;
    // Where the next AddNode puts its node among the venue's items (an
    // undone delete, at the place the item had); -1 after the last.
    int venuePlace = -1;

    // The tab's fifteen keys: select all, zoom, nudging, cut, copy, paste.
    void RegisterShortcuts();
    // Forwards a visibility edit to the SPL map of the node.
    void RefreshSplVisibility(const Node::Ptr& node);

    template <typename T, typename Setter, typename ListUpdate>
    void ProcessGenericValue(const Node::Ptr& node, int propertyId, const T& value, bool undoable,
                             const PropertyField<T>* table, Setter setter, ListUpdate listUpdate);
};

} // namespace quanvel
