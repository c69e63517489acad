#pragma once

#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/data/Scene/LoudspeakerClusterNode.h"
#include "src/views/Adapters/BeamPropertyField.h"
#include "src/views/Adapters/ModelAdapter.h"
#include "src/views/Adapters/WldFileTransferer.h"
#include "src/views/Tabs/BaseComponents/IPropertyChangeListener.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace quanvel {

namespace view {
class BeamSpeakerEntity;
}
class ArrayStepState;

using LoudspeakerClusterNodePtr = std::shared_ptr<LoudspeakerClusterNode>;

// The model adapter of the loudspeakers/analysis tab: beam-steered arrays are
// its items, drawn in the plan and side views with one adorner per view, and
// the venue's surfaces are shown read-only as context for the arrays' maps.
// Every array edit passes MakeCommand, so a locked array takes only its
// unlock and every change is one undo step.
class SpeakerTabAdapter : public ModelAdapter, public IPropertyChangeListener
{
    Q_OBJECT

public:
    SpeakerTabAdapter(EntitySelectionControl* entityList, QObject* tab);
    ~SpeakerTabAdapter() override;

    // ---- Slots of the frame ----------------------------------------------
    void ZoomToFit() override;
    void LoadVenue() override;
    bool AllowSelection(const std::vector<Id>& current, const std::vector<Id>& proposed, bool fromView) override;
    const PropertyField<int>* IntProperties(const Node::Ptr& node, int propertyId) override;
    const PropertyField<double>* DoubleProperties(const Node::Ptr& node, int propertyId) override;
    const PropertyField<bool>* BoolProperties(const Node::Ptr& node, int propertyId) override;
    const PropertyField<QColor>* ColorProperties(const Node::Ptr& node, int propertyId) override;
    const PropertyField<std::string>* StringProperties(const Node::Ptr& node, int propertyId) override;
    void SetEntitySelected(const view::EntityPtr& entity, bool selected, int adornerKind) override;
    view::EntityPtr CreateAdorner(view::Viewport& viewport, const view::EntityPtr& entity, double size, bool sideView,
                                  int kind) override;
    int AdornerKind(const view::EntityPtr& adorner) override;
    void HandleAdornerPress(const view::MouseAction& action) override;
    std::shared_ptr<view::MouseHandler> CreateMouseHandler(view::VenueView3D* view) override;
    void UpdateEntityProperties(const view::EntityPtr& entity) override;
    bool IsSelectable(const view::EntityPtr& entity) override;
    bool IsKnownNode(const Node::Ptr& node) override;
    bool IsShown(const view::EntityPtr& entity) override;
    bool IsHitTestable(const view::EntityPtr& entity) override;
    bool CanModify(const Node::Ptr& node, int propertyId) override;
    bool CanPaste(const Node::Ptr& node) override;
    bool CanDragHorizontally(const view::EntityPtr& entity, std::uint64_t viewId) override;
    math::Vec3 EntityCenter(const view::EntityPtr& entity) override;
    void MoveNode(const view::EntityPtr& entity, const math::Vec3& delta, bool undoable, bool applyToNode,
                  int batchPosition) override;
    view::EntityPtr CreateEntity(const Node::Ptr& node) override;
    bool IsNodeLocked(const Node::Ptr& node) override;
    void SetNodeLocked(const Node::Ptr& node, bool locked) override;
    void AddEntityListRow(const Node::Ptr& node) override;
    Node::Ptr CreateDefaultNode() override;
    int PlanViewSettingsIndex() override { return 2; }
    int SideViewSettingsIndex() override { return 3; }
    ProjectSettings::Tab SettingsTab() override { return ProjectSettings::Speaker; }
    void ApplyThemeToEntity(const view::EntityPtr& entity) override;
    void CenterViewOn(view::VenueView3D* view, const math::Vec3& point) override;
    QString ItemBaseName(const Node::Ptr& node) override;

    // The per-beam tables (two records each, beam 0 and beam 1).
    virtual const BeamPropertyField<double>* BeamDoubleProperties(const Node::Ptr& node, int propertyId);
    virtual const BeamPropertyField<bool>* BeamBoolProperties(const Node::Ptr& node, int propertyId);

    // ---- Panel and list --------------------------------------------------
    void onEntityValueChanged(Id id, const QString& propertyName, PropertyValueKind& kind,
                              const QVariant& value) override;
    void onEntityPropertyFocus(Id id, const QString& propertyName, bool focused) override;
    void onPropertyValueChanged(const QString&, PropertyValueKind&, const QVariant&) override {}
    void onPropertyFocusChanged(const QString&, bool) override {}
    void UpdateEntityListText(const Node::Ptr& node, int propertyId, const QString& text);
    // The module count the panel shows; 0 (logged) without a panel.
    int getArrayLengthModules();
    double getArrayLength();

    // ---- Per-beam edits --------------------------------------------------
    void SetBeamDoubleValue(const Node::Ptr& node, int propertyId, double value, bool undoable);
    void SetBeamBoolValue(const Node::Ptr& node, int propertyId, bool value, bool undoable);

    // The gate of every array edit: true when handled (refused by CanModify,
    // recorded as one undo step, or leaving the array as it was, which
    // records none), false when the caller applies it.
    bool MakeCommand(const Node::Ptr& node, int propertyId, bool undoable, const QString& text,
                     std::function<void()> doFn, std::function<void()> undoFn);
    // An array's name, delay, mute, lock and visibility pass the same gate.
    bool MakePropertyCommand(const Node::Ptr& node, int propertyId, bool undoable, const QString& text,
                             std::function<void()> doFn, std::function<void()> undoFn) override;

    // ---- Array edits -----------------------------------------------------
    // Snapshots of beams, held by the undo steps of edits that replace or
    // re-clamp beams, so that undo restores every setting of each beam.
    using BeamDataPtr = std::shared_ptr<BeamSpeakerClusterNode::BeamData>;
    using BeamDataList = std::vector<BeamDataPtr>;
    using BeamDataListPtr = std::shared_ptr<BeamDataList>;
    // One snapshot per beam of the array, beam 0 first.
    static BeamDataListPtr SnapshotBeams(const BeamSpeakerClusterNode& node);
    // Puts back the snapshots of the beams the array still has.
    static void RestoreBeams(BeamSpeakerClusterNode& node, const BeamDataList& snapshots);

    // Pitch and yaw in radians as the model keeps them; gain in dB.
    void SetArrayPitch(const Node::Ptr& node, double pitch, bool undoable);
    void SetArrayYaw(const Node::Ptr& node, double yaw, bool undoable);
    void SetClusterGain(const Node::Ptr& node, double dB, bool undoable);
    // Moves the array by delta, kept inside the venue limits; without
    // applyToNode only the entity moves (the preview of a drag).
    void MoveArray(const Node::Ptr& node, const math::Vec3& delta, bool undoable, bool applyToNode,
                   int batchPosition);
    // The array's top point to the panel's X, Y and Top.
    void MoveArrayToPanelPosition(const Node::Ptr& node);
    // The Modules, Top, Centre or Bottom field was edited.
    void ApplyArrayHeightFields(const Node::Ptr& node, int propertyId);
    // Empty snapshots with undoable take one of every beam before the change.
    void SetModuleCount(const Node::Ptr& node, int count, BeamDataListPtr snapshots, bool undoable);
    void ResizeArrayModules(const Node::Ptr& node, int count);
    // The beam the views draw as edited (0 main, 1 second); not part of the model.
    void SelectBeam(const Node::Ptr& node, int beam);
    // Starts dragging the throw edge of the hit handle in the side view.
    void BeginBeamEdgeDrag(const view::MouseAction& action, const view::EntityPtr& entity,
                           const view::EntityPtr& adorner);

    // ---- Beam edits ------------------------------------------------------
    // Beam count (1 or 2) and shape choice (0 to 2, propertyId 44 for beam 0,
    // 55 for beam 1). A snapshot given by undo brings back the beam that was
    // replaced or removed; a new edit passes none.
    void SetBeamCount(const Node::Ptr& node, int count, BeamDataPtr snapshot, int secondAlgorithm, bool undoable);
    void SetBeamAlgorithm(const Node::Ptr& node, int propertyId, int choice, BeamDataPtr snapshot, bool undoable);
    // One throw field (46 to 49 for beam 0, 57 to 60 for beam 1), as one undoable edit.
    void SetBeamThrow(const Node::Ptr& node, int propertyId, double value);
    // Moves a beam's throw edges by the deltas, clamped to the beam's limits.
    // Without applyToNode only the entity changes (a drag's preview).
    void SetBeamShape(const Node::Ptr& node, int beam, double topRearAngleDelta, double topRearDistanceDelta,
                      double bottomFrontAngleDelta, double bottomFrontDistanceDelta, bool undoable,
                      bool applyToNode);
    // Undo passes the snapshot of the beam before the edit, which restores
    // the throw exactly: the engine derives it from steering and spread.
    void SetBeamSteering(const Node::Ptr& node, int beam, double angle, bool undoable,
                         BeamDataPtr snapshot = nullptr);
    void SetBeamSpreading(const Node::Ptr& node, int beam, double angle, bool undoable,
                          BeamDataPtr snapshot = nullptr);
    // The list's values of the beam count and of the per-beam fields; false
    // for an identifier that is no beam value.
    bool DispatchBeamValue(const Node::Ptr& node, int propertyId, const QVariant& value);

    // ---- Geometry --------------------------------------------------------
    void GetMedialPlane(const LoudspeakerClusterNodePtr& speaker, math::Vec3& p1, math::Vec3& p2, math::Vec3& p3,
                        math::Vec3& p4);
    // The same across a box of the venue already taken (MedialPlaneBox), so
    // that a fit of many planes walks the venue once.
    void GetMedialPlane(const LoudspeakerClusterNodePtr& speaker, const math::BBox& venue, math::Vec3& p1,
                        math::Vec3& p2, math::Vec3& p3, math::Vec3& p4);
    // The map adapter asks this tab for its medial planes.
    void InstallMedialPlanes(SplAdapter& spl);
    static void EnsureMinimumSplBox(const LoudspeakerClusterNodePtr& speaker, math::Vec3& p1, math::Vec3& p2,
                                    math::Vec3& p3, math::Vec3& p4);

    // What the medial planes span: the arrays as the tab draws them and the
    // venue's surfaces as they are, whether or not the tab has taken them yet.
    math::BBox MedialPlaneBox();

    void ReloadSurfaces();
    void RemoveSurfaces();
    // A reader of the tab's views while they are hidden (the GUI-test
    // interface) first has the surfaces the tab has not taken yet brought in.
    void BringSurfacesUpToDate();
    void GetSingleSelection(bool& single, LoudspeakerClusterNodePtr& node, view::EntityPtr& entity);
    void markEntitiesDirty();

    // ---- Side view, switches and send -----------------------------------
    // Turns the side view to a lone selected array and shows only it there;
    // otherwise shows every array from the default side.
    void UpdateSpeakerSideView();
    void HandleSelectionChanged(const std::vector<Id>& previous, const std::vector<Id>& proposed) override;
    void HandleItemRenamed(const Node::Ptr& node) override;
    void onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name, const QVariant& value) override;

    WldFileTransferer& Transferer() { return transferer; }
    double SideViewYaw() const { return sideViewYaw; }

signals:
    void wldTransferCompleted(bool wasSuccessful, QString errorMessage);

public slots:
    // The venue's surfaces come again at once where the tab shows, and
    // otherwise when it next shows: they are only the views' faint context,
    // and rebuilding them for a hidden tab made every edit of a large venue
    // cost a third more.
    void handleSurfacesChanged();
    void handleSendToWLDClicked();
    // Raises the selected arrays by the smallest headroom among them, one step.
    void setSpeakersToMaxGain();
    void handleShowSPLMapClicked(bool isOn);
    void handleAutoCalculateClicked(bool isOn);
    void handleRecalculateClicked();
    void SplEntityUpdate(bool sideView, bool add, quanvel::view::EntityPtr entity);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The array, its entity and the panel as the state holds them.
    void RestoreArrayState(const Node::Ptr& node, const ArrayStepState& state);
    std::shared_ptr<view::BeamSpeakerEntity> BeamEntityOf(const Node::Ptr& node) const;
    // Reads the beams back from the engine into the entity and the panel.
    void ShowBeamValues(const std::shared_ptr<BeamSpeakerClusterNode>& array,
                        const std::shared_ptr<view::BeamSpeakerEntity>& entity);

    // What sets one of a beam's angles: its field for beam 0 and for beam 1,
    // the text of its step, the edit that the step replays and the array's
    // setter.
    struct BeamAngle
    {
        int property[2];
        const char* text;
        void (SpeakerTabAdapter::*edit)(const Node::Ptr&, int, double, bool, BeamDataPtr);
        void (BeamSpeakerClusterNode::*set)(unsigned, double);
    };
    // The angle set to target, within the beam's limits, from old as the
    // entity shows it: one step, its undo bringing back the snapshot of the
    // whole beam; nothing when the beam has it already.
    void ApplyBeamAngle(const BeamAngle& angle, const Node::Ptr& node,
                        const std::shared_ptr<BeamSpeakerClusterNode>& array,
                        const std::shared_ptr<view::BeamSpeakerEntity>& entity, int beam, double target, double old,
                        bool undoable, BeamDataPtr snapshot);

    template <typename T>
    void ProcessGenericBeamValue(const Node::Ptr& node, int propertyId, const T& value, bool undoable,
                                 const BeamPropertyField<T>* table,
                                 void (SpeakerTabAdapter::*setter)(const Node::Ptr&, int, T, bool));

    // The tab holds the venue's surfaces as they are.
    void SurfacesTaken();
    // The surfaces' maps in the plan view drawn in the order of the
    // surfaces given, the venue's.
    void OrderSurfaceMaps(const std::vector<Node::Ptr>& surfaces);

    WldFileTransferer transferer;
    double sideViewYaw = 0.0;
    // The venue's surfaces changed while the tab was hidden.
    bool surfacesStale = false;
};

} // namespace quanvel
