#pragma once

#include "src/math/Matrix4T.h"
#include "src/views/Adapters/ModelAdapter.h"

#include <array>
#include <memory>
#include <optional>

namespace quanvel {

class QuadNode;

namespace view {
class QuadEntity;
}

// The model adapter of the venue tab: binds the venue's surfaces to their
// entities in the tab's plan and side views, to their list rows and to the
// surface panel, and shows the project's beam-steered arrays in the views,
// read-only, so that surfaces can be drawn around them. A locked surface
// refuses every edit but its unlock.
//
// The operations are spread over files by concern: VenueTabAdapter.cpp (the
// item kind), VenueTabAdapterShape.cpp (moving, reshaping and turning a
// surface), VenueTabAdapterSpeakers.cpp (the arrays shown as context),
// VenueTabAdapterProperties.cpp (the list and panel values),
// VenueTabAdapterHandles.cpp (the drags of a surface's handles).
class VenueTabAdapter : public ModelAdapter
{
    Q_OBJECT

public:
    using Corners = std::array<math::Vec3, 4>;

    VenueTabAdapter(EntitySelectionControl* entityList, QObject* venueTab);
    ~VenueTabAdapter() override;

    // ---- The item kind ---------------------------------------------------
    const PropertyField<int>* IntProperties(const Node::Ptr& node, int propertyId) override;
    const PropertyField<double>* DoubleProperties(const Node::Ptr& node, int propertyId) override;
    const PropertyField<bool>* BoolProperties(const Node::Ptr& node, int propertyId) override;
    const PropertyField<QColor>* ColorProperties(const Node::Ptr& node, int propertyId) override;
    const PropertyField<std::string>* StringProperties(const Node::Ptr& node, int propertyId) override;
    // Kind 1 the handle adorner, kind 2 the listener plane; of a surface only.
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
    // The world position of a surface's front-edge midpoint.
    math::Vec3 EntityCenter(const view::EntityPtr& entity) override;
    void MoveNode(const view::EntityPtr& entity, const math::Vec3& delta, bool undoable, bool applyToNode,
                  int batchPosition) override;
    view::EntityPtr CreateEntity(const Node::Ptr& node) override;
    bool IsNodeLocked(const Node::Ptr& node) override;
    // Stores the flag in the node only: no command, no entity, no signal.
    void SetNodeLocked(const Node::Ptr& node, bool locked) override;
    void AddEntityListRow(const Node::Ptr& node) override;
    // "Surface n", 15 m deep and 10 m wide (imperial 15.24 by 10.668 m).
    Node::Ptr CreateDefaultNode() override;
    int PlanViewSettingsIndex() override;
    int SideViewSettingsIndex() override;
    ProjectSettings::Tab SettingsTab() override;
    void ApplyThemeToEntity(const view::EntityPtr& entity) override;
    QString ItemBaseName(const Node::Ptr& node) override;

    void onEntityValueChanged(Id id, const QString& propertyName, PropertyValueKind& kind,
                              const QVariant& value) override;
    void onEntityPropertyFocus(Id id, const QString& propertyName, bool hasFocus) override;

    // ---- Moving, reshaping and turning a surface -------------------------
    // One panel value (position, width, depth, height, corner coordinate)
    // as a move of the surface and its corners.
    void ModifyShape(const Node::Ptr& node, int propertyId, double value, bool undoable);
    // Moves the surface by t (world) and its corners by d (local) as one
    // "Move points %1" step; applyToNode false changes only the entity.
    void MoveCorners(const Node::Ptr& node, const math::Vec3& t, const math::Vec3& d1, const math::Vec3& d2,
                     const math::Vec3& d3, const math::Vec3& d4, bool undoable, bool applyToNode, bool symmetric,
                     int batchPosition);
    // Turns the surface by angle (radians) about its front-edge midpoint as
    // one "Rotate %1" step.
    void RotateQuad(const Node::Ptr& node, double angle, bool undoable, bool applyToNode);
    // Keeps the proposal a well-formed surface whose front-edge midpoint stays
    // its local origin; a proposal that makes it too large or takes it out of
    // the venue becomes no change at all. All vectors local.
    void ConstrainShape(const std::shared_ptr<view::QuadEntity>& entity, math::Vec3& t, Corners& d, double& angle,
                        bool symmetric);
    bool CheckShapeSize(const std::shared_ptr<view::QuadEntity>& entity, const Corners& d) const;
    bool CheckVenueLimits(const std::shared_ptr<view::QuadEntity>& entity, const math::Vec3& t, const Corners& d,
                          double angle) const;

    static void SnapToDominantAxis(math::Vec3& v);
    static bool IsAlongX(const math::Vec3& v);
    static bool IsAlongY(const math::Vec3& v);
    static bool IsAlongZ(const math::Vec3& v);
    static bool IsZeroVector(const math::Vec3& v);

    // Takes the arrays' entities out of the views and makes them again from
    // the venue; the arrays stay in the model.
    void ReloadSpeakers();
    void RemoveSpeakerEntities();

    // ---- Dragging a surface's handles -------------------------------------
    // "Quad shape drag" of a corner or edge handle, "Quad rotate" of the
    // rotate handle: the entity follows the mouse, the release records one
    // step. Neither starts on a hidden or locked surface, from a view of
    // another adapter, or on a surface whose transform has no inverse.
    void BeginShapeDrag(const view::MouseAction& action, const std::shared_ptr<view::QuadEntity>& entity);
    void BeginRotateDrag(const view::MouseAction& action, const std::shared_ptr<view::QuadEntity>& entity);

public slots:
    // The loudspeaker tab's items changed: the arrays shown here are rebuilt.
    void handleSpeakersChanged();

private:
    // The inverse of the surface's transform. A project file can hold one
    // that cannot be inverted; the edit is then refused, and told (naming
    // the surface) when report is set.
    std::optional<math::Mat4> InverseOf(const std::shared_ptr<view::QuadEntity>& entity, bool report) const;
    std::shared_ptr<view::QuadEntity> SurfaceEntityOf(const Node::Ptr& node) const;

    // A surface's corners and placement as its node and its entity hold
    // them: what the undo and the redo of a "Move points" step put back.
    struct ShapeState
    {
        Corners nodeCorners;
        math::Mat4 nodeTransform;
        Corners entityCorners;
        math::Mat4 entityTransform;
    };
    ShapeState ShapeOf(const QuadNode& node, const view::QuadEntity& entity) const;
    // Moves the surface by t (world) and its corners by d (local), as the
    // rules accepted it; applyToNode false changes only the entity.
    void ApplyMove(const Node::Ptr& node, const std::shared_ptr<view::QuadEntity>& entity, const math::Vec3& t,
                   const Corners& d, bool applyToNode, int batchPosition);
    void RestoreShape(const Node::Ptr& node, const ShapeState& state, int batchPosition);
};

} // namespace quanvel
