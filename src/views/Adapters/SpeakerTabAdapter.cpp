// The loudspeaker tab's frame: which nodes it shows, which entities can be
// picked and edited, which adorner each array carries in each view, the values
// pushed to the list and panel, new arrays, loading and the medial plane of an
// array's SPL map.
#include "src/views/Adapters/SpeakerTabAdapter.h"

#include "acoustics/beams/LoudspeakerRegistry.h"
#include "acoustics/engine/IVelkorAcoustics.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/CurrentAcousticsEngine.h"
#include "src/data/Scene/LoudspeakerNode.h"
#include "src/data/Scene/QuadNode.h"
#include "src/data/Scene/TreeIter.h"
#include "src/math/FloatCompare.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/SpeakerBeamOptions.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Adapters/WaitCursor.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Shell/OpenLocalFile.h"
#include "src/views/Render/BeamSpeakerAdornerEntity.h"
#include "src/views/Render/BeamSpeakerBuilder.h"
#include "src/views/Render/FieldEntity.h"
#include "src/views/Render/ListenerPlaneAdorner.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/SpeakerAdornerEntity.h"
#include "src/views/Render/SpeakerAdornerTheme.h"
#include "src/views/Render/SpeakerLinesAdornerEntity.h"
#include "src/views/Render/SpeakerPlanMouseHandler.h"
#include "src/views/Render/SpeakerSideMouseHandler.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace quanvel {

namespace {

// Adorner kinds reported by AdornerKind and passed to RemoveAdorners and AddAdorner: selection
// adorners go with arrays, plane adorners with surfaces.
constexpr int kSelectionAdorner = 1;
constexpr int kPlaneAdorner = 2;
// Height of one module; getArrayLength multiplies the panel's module count by it, so 8 modules
// give 7.88.
constexpr double kModuleHeight = 0.985;
// Surfaces are context here: drawn fainter than in the venue tab.
constexpr double kSurfaceOpacityFactor = 0.6;

void logError(const char* text)
{
    TidewellLogger::instance().log(LogLevel::Error, text);
}

std::shared_ptr<BeamSpeakerClusterNode> arrayOf(const Node::Ptr& node)
{
    return std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
}

// Takes the translation column and divides by the w element, so a matrix with translation (4, 6,
// 2) and w 2 gives (2, 3, 1).
math::Vec3 positionOf(const math::Matrix4T& m)
{
    return math::Vec3{m(0, 3), m(1, 3), m(2, 3)} / m(3, 3);
}

} // namespace

// Forwards the file transferer's completion as wldTransferCompleted and redraws adorners whenever
// the project's throw-lines switch changes, then marks the present adorners dirty and applies the
// zoom pairing for the speaker tab.
SpeakerTabAdapter::SpeakerTabAdapter(EntitySelectionControl* entityList, QObject* tab)
    : ModelAdapter(entityList, tab)
{
    connect(&transferer, &WldFileTransferer::transferCompleted, this,
            [this](bool ok, const QString& message) { emit wldTransferCompleted(ok, message); });
    connect(&ProjectDefinition::instance().settings(), &ProjectSettings::throwLinesChanged, this,
            &SpeakerTabAdapter::markEntitiesDirty);
    markEntitiesDirty();
    onZoomPairedChanged(ProjectSettings::Speaker);
}

SpeakerTabAdapter::~SpeakerTabAdapter() = default;

void SpeakerTabAdapter::markEntitiesDirty()
{
    // Only adorners are marked dirty, so they redraw when the throw-lines switch flips; null slots
    // are skipped.
    for (const view::EntityPtr& adorner : links.All().adorners) {
        if (adorner)
            adorner->markDirty();
    }
}

// ---- Slots ------------------------------------------------------------------

void SpeakerTabAdapter::ZoomToFit()
{
    ModelAdapter::ZoomToFit();
    // A lone array keeps the side view turned to it.
    if (selection.CountSelected() == 1)
        UpdateSpeakerSideView();
}

void SpeakerTabAdapter::LoadVenue()
{
    // The panel and the engine take the project's switches before the base load runs;
    // SurfacesTaken then treats the surfaces as current and drops any pending reload and its view
    // filters.
    const ProjectSettings& settings = ProjectDefinition::instance().settings();
    const bool autoCalculate = settings.getAutoCalculate();
    SetGridValue(QStringLiteral("Toolbar_ThrowLines"), QVariant(settings.getThrowLines()));
    SetGridValue(QStringLiteral("Spl_ShowSplMap"), QVariant(settings.getSplVisibility()));
    SetGridValue(QStringLiteral("Spl_AutoCalculate"), QVariant(autoCalculate));
    // With no current engine the switch reaches only the panel and the SPL adapter.
    if (auto engine = CurrentAcousticsEngine())
        engine->setEnabled(autoCalculate);
    ModelAdapter::LoadVenue();
    SurfacesTaken();
    if (splAdapter) {
        // The maps follow the venue's edits as the project's switch says.
        splAdapter->SetAutoCalculate(autoCalculate);
        splAdapter->UpdateSplMaps(false);
    }
}

// Selections from the list or the plan view always pass, as does any side-view selection that does
// not start from exactly one item; only a lone item whose adorner is a beam adorner blocks it.
bool SpeakerTabAdapter::AllowSelection(const std::vector<Id>& current, const std::vector<Id>&, bool fromView)
{
    if (!fromView || activeView == planView)
        return true;
    if (current.size() != 1)
        return true;
    // The side view stays on a lone array showing its beam handles: a press
    // there drags a beam edge instead of changing the selection.
    return !std::dynamic_pointer_cast<view::BeamSpeakerAdornerEntity>(links.AdornerForId(current.front()));
}

// A null entity is ignored and the trailing kind argument is unused: the selection adorners are
// always the ones rebuilt, in both views.
void SpeakerTabAdapter::SetEntitySelected(const view::EntityPtr& entity, bool selected, int)
{
    if (!entity)
        return;
    entity->setSelected(selected);
    // Every array keeps exactly one adorner per view, rebuilt here because
    // which one it gets depends on the whole selection.
    RemoveAdorners(planView, entity, kSelectionAdorner);
    RemoveAdorners(sideView, entity, kSelectionAdorner);
    AddAdorner(planView, entity, kSelectionAdorner);
    AddAdorner(sideView, entity, kSelectionAdorner);
}

// Surfaces get a listener-plane adorner; arrays get throw lines when unselected, beam handles when
// they are the only selection and no selection drag is active, and a plain selection adorner
// otherwise.
view::EntityPtr SpeakerTabAdapter::CreateAdorner(view::Viewport& viewport, const view::EntityPtr& entity,
                                                 double size, bool sideView, int)
{
    if (!entity)
        return nullptr;
    view::EntityPtr adorner;
    if (std::dynamic_pointer_cast<view::QuadEntity>(entity)) {
        adorner = std::make_shared<view::ListenerPlaneAdorner>(&viewport, entity, size);
    } else {
        // While a selection drag is active, even a single selected array gets the plain adorner
        // rather than beam handles.
        const bool single = selection.CountSelected() == 1 && !selectionDragActive;
        if (!entity->isSelected())
            adorner = std::make_shared<view::SpeakerLinesAdornerEntity>(&viewport, entity, size, sideView);
        else if (single)
            adorner = std::make_shared<view::BeamSpeakerAdornerEntity>(&viewport, entity, size, sideView);
        else
            adorner = std::make_shared<view::SpeakerAdornerEntity>(&viewport, entity, size, sideView);
    }
    ApplyThemeToEntity(adorner);
    return adorner;
}

// Classifies by what the adorner decorates: a surface's adorner is the plane kind, any other
// non-null adorner, including one that is not an AdornerEntity, is a selection adorner, and null
// gives 0.
int SpeakerTabAdapter::AdornerKind(const view::EntityPtr& adorner)
{
    if (!adorner)
        return 0;
    if (auto base = std::dynamic_pointer_cast<view::AdornerEntity>(adorner)) {
        if (std::dynamic_pointer_cast<view::QuadEntity>(base->adornedEntity()))
            return kPlaneAdorner;
    }
    return kSelectionAdorner;
}

// Each view gets a new handler of its own kind; a null view, or one that is neither the plan nor
// the side view, gets none.
std::shared_ptr<view::MouseHandler> SpeakerTabAdapter::CreateMouseHandler(view::VenueView3D* view)
{
    if (view && view == planView)
        return std::make_shared<view::SpeakerPlanMouseHandler>();
    if (view && view == sideView)
        return std::make_shared<view::SpeakerSideMouseHandler>();
    return nullptr;
}

// Only visible, unlocked arrays can be picked; surfaces are shown but can never be selected.
bool SpeakerTabAdapter::IsSelectable(const view::EntityPtr& entity)
{
    return std::dynamic_pointer_cast<view::SpeakerEntity>(entity) && entity->isVisible() && !entity->isLocked();
}

bool SpeakerTabAdapter::IsKnownNode(const Node::Ptr& node)
{
    // Arrays and surfaces are the only node kinds this tab takes; other venue nodes get no entity
    // here.
    return arrayOf(node) || std::dynamic_pointer_cast<QuadNode>(node);
}

bool SpeakerTabAdapter::IsShown(const view::EntityPtr& entity)
{
    if (!entity)
        return false;
    // Listener-plane adorners are shown together with arrays and surfaces; any other kind, and
    // anything hidden, is left out.
    const bool kind = std::dynamic_pointer_cast<view::SpeakerEntity>(entity) ||
                      std::dynamic_pointer_cast<view::QuadEntity>(entity) ||
                      std::dynamic_pointer_cast<view::ListenerPlaneAdorner>(entity);
    return kind && entity->isVisible();
}

bool SpeakerTabAdapter::IsHitTestable(const view::EntityPtr& entity)
{
    // Unlike IsSelectable, hit testing ignores visibility and lock, so hidden or locked arrays
    // still count for hits.
    return std::dynamic_pointer_cast<view::SpeakerEntity>(entity) != nullptr;
}

bool SpeakerTabAdapter::CanModify(const Node::Ptr& node, int propertyId)
{
    // A locked array still accepts the lock property so it can be unlocked; surfaces accept every
    // property and other nodes none.
    if (auto array = arrayOf(node))
        return !array->isLocked() || propertyId == BoundProperty::Entity_Lock;
    return std::dynamic_pointer_cast<QuadNode>(node) != nullptr;
}

bool SpeakerTabAdapter::CanPaste(const Node::Ptr& node)
{
    return arrayOf(node) != nullptr;
}

// Arrays drag horizontally in every view but the side view; with no side view, no view is
// excluded.
bool SpeakerTabAdapter::CanDragHorizontally(const view::EntityPtr& entity, std::uint64_t viewId)
{
    if (!std::dynamic_pointer_cast<view::SpeakerEntity>(entity))
        return false;
    return !(sideView && viewId == sideView->id());
}

math::Vec3 SpeakerTabAdapter::EntityCenter(const view::EntityPtr& entity)
{
    // Only arrays have a centre here; any other entity gives a default-constructed vector.
    if (!std::dynamic_pointer_cast<view::SpeakerEntity>(entity))
        return {};
    return positionOf(entity->transform());
}

view::EntityPtr SpeakerTabAdapter::CreateEntity(const Node::Ptr& node)
{
    // A new array entity starts deselected, so SetEntitySelected gives it its throw-lines adorner
    // in both views; a builder failure gives null.
    if (arrayOf(node)) {
        view::EntityPtr entity = view::MakeBeamSpeakerEntity(node);
        if (!entity)
            return nullptr;
        SetEntitySelected(entity, false, kSelectionAdorner);
        ApplyThemeToEntity(entity);
        return entity;
    }
    // Anything else goes through the base quad factory, and only a QuadEntity is faded: opacity
    // 1.0 becomes 0.6, while 0 stays 0 and is not marked dirty because the product equals it.
    view::EntityPtr entity = CreateQuadEntity(node);
    if (auto quad = std::dynamic_pointer_cast<view::QuadEntity>(entity)) {
        const double opacity = quad->opacity() * kSurfaceOpacityFactor;
        if (!math::AlmostEqual(opacity, quad->opacity())) {
            quad->setOpacity(opacity);
            quad->markDirty();
        }
    }
    return entity;
}

// Only arrays lock in this tab: surfaces always read unlocked, and SetNodeLocked leaves them
// unchanged.
bool SpeakerTabAdapter::IsNodeLocked(const Node::Ptr& node)
{
    auto array = arrayOf(node);
    return array && array->isLocked();
}

void SpeakerTabAdapter::SetNodeLocked(const Node::Ptr& node, bool locked)
{
    if (auto array = arrayOf(node))
        array->setLocked(locked);
}

// Only arrays get a list row, with a default colour and the third flag passed as false.
void SpeakerTabAdapter::AddEntityListRow(const Node::Ptr& node)
{
    auto array = arrayOf(node);
    if (!array || !entityList)
        return;
    entityList->addEntity(array->id(), QString::fromStdString(array->name()), false, array->isVisible(),
                          array->isLocked(), QColor(), array->isMuted());
}

// Needs the plan view; loads the loudspeaker library and keeps its folder for the warning, makes
// one module and one cluster, registers the cluster with the engine if there is one, and names the
// node uniquely.
Node::Ptr SpeakerTabAdapter::CreateDefaultNode()
{
    if (!planView) {
        logError("No plan view");
        return nullptr;
    }
    const std::string folder = EnsureLoudspeakersLoaded();
    auto module = LoudspeakerNode::create("Pyxo10");
    if (!module) {
        logError("Could not allocate speaker");
        // Without the package nothing in the program can make an array: the
        // user has to install it, and needs to know where.
        showWarningMessage(
            QCoreApplication::translate("SpeakerTabAdapter",
                                        "No loudspeaker package for \"Pyxo10\" was found, so no array can be added.\n\n"
                                        "Loudspeaker packages (\".lpk\" files) go in the folder:\n%1")
                .arg(QDir::toNativeSeparators(QString::fromStdString(folder))),
            QCoreApplication::translate("SpeakerTabAdapter", "No Loudspeaker Package"));
        return nullptr;
    }
    // The node and the engine share this one cluster object.
    auto cluster = acoustics::createLoudspeakerCluster();
    auto node = BeamSpeakerClusterNode::create(cluster);
    if (!node) {
        logError("Could not allocate speaker cluster");
        return nullptr;
    }
    if (auto engine = CurrentAcousticsEngine())
        engine->addLoudspeakerCluster(cluster);
    // The first module of an array without beams brings one "Steer / Spread"
    // beam with it.
    node->addChild(module);
    // MakeUniqueName starts from ItemBaseName, which is "Pyxo10 Array" for any array node.
    node->setName(MakeUniqueName(node).toStdString());
    return node;
}

// The base theme comes first, then the speaker entity and adorner themes for the current dayTheme
// flag; both are given every entity, whatever its kind.
void SpeakerTabAdapter::ApplyThemeToEntity(const view::EntityPtr& entity)
{
    ModelAdapter::ApplyThemeToEntity(entity);
    view::ApplySpeakerEntityTheme(entity, dayTheme);
    view::ApplySpeakerAdornerTheme(entity, dayTheme);
}

void SpeakerTabAdapter::CenterViewOn(view::VenueView3D* view, const math::Vec3& point)
{
    // With one array selected the side view is placed on that array instead.
    if (selection.CountSelected() == 1 && view != planView)
        return;
    ModelAdapter::CenterViewOn(view, point);
}

// Base text for unique names; nodes that are not arrays get a placeholder.
QString SpeakerTabAdapter::ItemBaseName(const Node::Ptr& node)
{
    return arrayOf(node) ? QStringLiteral("Pyxo10 Array") : QStringLiteral("unspecified item name");
}

// ---- Panel values -----------------------------------------------------------

void SpeakerTabAdapter::UpdateEntityListText(const Node::Ptr& node, int propertyId, const QString& text)
{
    // Writes to the list property named by the bound id; does nothing when there is no list or no
    // node.
    if (!entityList || !node)
        return;
    entityList->updatePropertyValue(node->id(), boundPropertyName(propertyId), QVariant(text));
}

// The module count comes from the list's bound Beam_Modules property, not from any one array; with
// no list or no property it logs an error and gives 0, which makes the array length 0.
int SpeakerTabAdapter::getArrayLengthModules()
{
    BindableProperty* property = entityList ? entityList->getBoundProperty(QStringLiteral("Beam_Modules")) : nullptr;
    if (!property) {
        logError("Unable to find property for Beam_Modules");
        return 0;
    }
    return property->value().toInt();
}

double SpeakerTabAdapter::getArrayLength()
{
    return getArrayLengthModules() * kModuleHeight;
}

void SpeakerTabAdapter::UpdateEntityProperties(const view::EntityPtr& entity)
{
    // Only beam array entities feed the panel; the node is found through the entity's unique id,
    // and nothing is pushed if there is none.
    auto speaker = std::dynamic_pointer_cast<view::BeamSpeakerEntity>(entity);
    if (!speaker)
        return;
    const Node::Ptr node = links.NodeForId(speaker->uniqueId());
    if (!node)
        return;
    UpdateEntityListText(node, BoundProperty::Entity_Name, QString::fromStdString(speaker->name()));
    UpdateEntityListBool(node, BoundProperty::Entity_Transparency, speaker->isTransparent());
    UpdateEntityListBool(node, BoundProperty::Entity_Visibility, speaker->isVisible());
    UpdateEntityListBool(node, BoundProperty::Entity_Lock, speaker->isLocked());
    UpdateEntityListBool(node, BoundProperty::Entity_Mute, speaker->isMuted());
    UpdateEntityListText(node, BoundProperty::Beam_Comments, QString::fromUtf8(speaker->comments()));
    if (entityList)
        entityList->updatePropertyValue(node->id(), boundPropertyName(BoundProperty::Beam_Modules),
                                        QVariant(speaker->numModules()));
    // A beam count with no choice text leaves the panel's previous text in place.
    const auto& counts = speaker_options::BeamCountTexts();
    if (auto it = counts.find(speaker->numBeams()); it != counts.end())
        UpdateEntityListText(node, BoundProperty::Beam_Beams, it->second);

    // The top is the array's origin; the centre and bottom lie straight down its local z axis, so
    // pitch moves them. With 4 modules on the panel the length is 3.94, the centre is at local z
    // -1.97 and the bottom at -3.94, each then mapped to world height.
    const math::Matrix4T& m = speaker->transform();
    const math::Vec3 position = positionOf(m);
    UpdateEntityListDouble(node, BoundProperty::Beam_PosX, position.x);
    UpdateEntityListDouble(node, BoundProperty::Beam_PosY, position.y);
    UpdateEntityListDouble(node, BoundProperty::Beam_TopPosition, position.z);
    const double length = getArrayLength();
    UpdateEntityListDouble(node, BoundProperty::Beam_CenterPosition, math::TransformPoint(m, {0, 0, -length / 2}).z);
    UpdateEntityListDouble(node, BoundProperty::Beam_BottomPosition, math::TransformPoint(m, {0, 0, -length}).z);
    UpdateEntityListDouble(node, BoundProperty::Beam_YawPosition, speaker->rotation());
    // Pitch is shown with its sign reversed.
    UpdateEntityListDouble(node, BoundProperty::Beam_PitchPosition, -speaker->pitch());
    UpdateEntityListDouble(node, BoundProperty::Cluster_Gain, speaker->clusterGain());
    UpdateEntityListDouble(node, BoundProperty::Cluster_Delay, speaker->clusterDelay());

    // Per-beam values, beam 0 then beam 1, with the identifiers of each beam.
    struct BeamIds
    {
        int bottomDistance, bottomAngle, topDistance, topAngle, steering, spreading, smoothing, gain, shape;
    };
    // Panel identifiers for each beam, in BeamIds field order; every identifier of beam 1 is beam
    // 0's plus 11.
    static constexpr BeamIds kIds[2] = {{48, 49, 46, 47, 50, 51, 52, 45, 44}, {59, 60, 57, 58, 61, 62, 63, 56, 55}};
    // Both beams are always written, one field at a time across both beams.
    for (int b = 0; b < 2; ++b)
        UpdateEntityListDouble(node, kIds[b].bottomDistance, speaker->beam(b).bottomFrontDistance());
    for (int b = 0; b < 2; ++b)
        UpdateEntityListDouble(node, kIds[b].bottomAngle, speaker->beam(b).bottomFrontAngle());
    for (int b = 0; b < 2; ++b)
        UpdateEntityListDouble(node, kIds[b].topDistance, speaker->beam(b).topRearDistance());
    for (int b = 0; b < 2; ++b)
        UpdateEntityListDouble(node, kIds[b].topAngle, speaker->beam(b).topRearAngle());
    for (int b = 0; b < 2; ++b)
        UpdateEntityListDouble(node, kIds[b].steering, speaker->beam(b).steering());
    for (int b = 0; b < 2; ++b)
        UpdateEntityListDouble(node, kIds[b].spreading, speaker->beam(b).spreading());
    for (int b = 0; b < 2; ++b)
        UpdateEntityListBool(node, kIds[b].smoothing, speaker->beam(b).smoothing());
    for (int b = 0; b < 2; ++b)
        UpdateEntityListDouble(node, kIds[b].gain, speaker->beam(b).gain());
    const auto& shapes = speaker_options::BeamShapeTexts();
    for (int b = 0; b < 2; ++b) {
        // The beam's algorithm number is used as the shape key as it stands; a number with no
        // entry leaves the panel's text unchanged.
        if (auto it = shapes.find(static_cast<int>(speaker->beam(b).algorithm())); it != shapes.end())
            UpdateEntityListText(node, kIds[b].shape, it->second);
    }
}

// ---- Medial plane -----------------------------------------------------------

void SpeakerTabAdapter::InstallMedialPlanes(SplAdapter& spl)
{
    // The callbacks hold a guarded pointer, so once this adapter is destroyed they return an empty
    // box or default-constructed corners without touching it.
    const QPointer<SpeakerTabAdapter> self(this);
    spl.setPlaneBoxFunction([self] { return self ? self->MedialPlaneBox() : math::BBox(); });
    // The venue box passed in by the SPL adapter is used as given, not recomputed.
    spl.setQuadPointsFunction([self](const LoudspeakerClusterNodePtr& node, const math::BBox& venue) {
        SplAdapter::QuadPoints corners;
        if (self)
            self->GetMedialPlane(node, venue, corners.p1, corners.p2, corners.p3, corners.p4);
        return corners;
    });
}

// Convenience form that works out the box from the tab's current entities, adorners and surfaces.
void SpeakerTabAdapter::GetMedialPlane(const LoudspeakerClusterNodePtr& speaker, math::Vec3& p1, math::Vec3& p2,
                                       math::Vec3& p3, math::Vec3& p4)
{
    GetMedialPlane(speaker, MedialPlaneBox(), p1, p2, p3, p4);
}

// Builds a vertical plane through the array along its facing. The box corners are moved into the
// array's frame, their spread along local x gives the plane's ends, and these are turned back to
// the array's plan position. The plane runs from the box floor to 3 above its top; p1 and p2 sit
// at the largest local x and p3 and p4 at the smallest. With no array, the plane spans the box's x
// range at y 0.
void SpeakerTabAdapter::GetMedialPlane(const LoudspeakerClusterNodePtr& speaker, const math::BBox& box,
                                       math::Vec3& p1, math::Vec3& p2, math::Vec3& p3, math::Vec3& p4)
{
    const double bottom = box.min.z;
    const double top = box.max.z + 3.0;
    if (!speaker) {
        p1 = {box.max.x, 0, bottom};
        p2 = {box.max.x, 0, top};
        p3 = {box.min.x, 0, top};
        p4 = {box.min.x, 0, bottom};
    } else {
        const math::Vec3 pos = positionOf(speaker->localTransform());
        const double yaw = speaker->getZRotation();
        // Maps world points into a frame centred on the array with its yaw removed, so local x
        // measures distance along its facing.
        math::Matrix4T toArray = math::MakeTranslation(-pos.x, -pos.y, -pos.z);
        math::RotateZ(toArray, -yaw);
        double umin = 0, umax = 0;
        const math::Vec3 corners[4] = {{box.min.x, box.min.y, 0},
                                       {box.min.x, box.max.y, 0},
                                       {box.max.x, box.max.y, 0},
                                       {box.max.x, box.min.y, 0}};
        // With the array at the origin, yaw 0, and a box running from x -5 to 20, umin is -5 and
        // umax is 20, so the plane is 25 wide.
        for (int i = 0; i < 4; ++i) {
            const double u = math::TransformPoint(toArray, corners[i]).x;
            umin = i == 0 ? u : std::min(umin, u);
            umax = i == 0 ? u : std::max(umax, u);
        }
        math::Matrix4T turn;
        math::RotateZ(turn, yaw);
        // Heights stay absolute: only the plan position is added back, so the plane's z values
        // come from the box, not from the array.
        const math::Vec3 base{pos.x, pos.y, 0};
        p1 = math::TransformPoint(turn, {umax, 0, bottom}) + base;
        p2 = math::TransformPoint(turn, {umax, 0, top}) + base;
        p3 = math::TransformPoint(turn, {umin, 0, top}) + base;
        p4 = math::TransformPoint(turn, {umin, 0, bottom}) + base;
    }
    // Both branches end with the minimum-size widening.
    EnsureMinimumSplBox(speaker, p1, p2, p3, p4);
}

// Joins the bounding boxes of every non-surface entity, every non-plane adorner and the world box
// of every surface node in the venue tree; empty boxes are skipped, so if all are empty the
// default box is returned.
math::BBox SpeakerTabAdapter::MedialPlaneBox()
{
    math::BBox box;
    const auto add = [&box](const math::BBox& b) {
        if (!b.isEmpty())
            box = box.Expanded(b.min).Expanded(b.max);
    };
    for (const view::EntityPtr& entity : links.All().entities)
        if (entity && !std::dynamic_pointer_cast<view::QuadEntity>(entity))
            add(entity->BoundingBox());
    // A surface's listener line in the side view is left out: it has its ends
    // only once drawn, where that view's camera puts them.
    for (const view::EntityPtr& adorner : links.All().adorners)
        if (adorner && AdornerKind(adorner) != kPlaneAdorner)
            add(adorner->BoundingBox());
    // The surfaces from the venue, with the outline their entities draw.
    const Node::Ptr root = ProjectDefinition::instance().venue().root();
    for (TreeIterT<Node::Ptr> it(root); !it.atEnd(); it.next())
        if (const auto quad = std::dynamic_pointer_cast<QuadNode>(it.current()))
            add(quad->worldBox());
    return box;
}

void SpeakerTabAdapter::EnsureMinimumSplBox(const LoudspeakerClusterNodePtr&, math::Vec3& p1, math::Vec3& p2,
                                            math::Vec3& p3, math::Vec3& p4)
{
    // Near-zero squared lengths count as 0, so the size check below rejects them.
    auto length = [](const math::Vec3& v) {
        const double squared = v.squaredLength();
        return math::AlmostEqual(squared, 0.0) ? 0.0 : std::sqrt(squared);
    };
    const double w = length(p1 - p4);
    const double h = length(p1 - p2);
    // A degenerate plane is logged and left as it is, which avoids dividing by almost 0.
    if (std::fabs(w) < 1e-6 || std::fabs(h) < 1e-6) {
        logError("Width or height too small in EnsureMinimumSplBox");
        return;
    }
    if (w < 15.0) {
        // Each end moves out by the whole shortfall, so the plane ends up
        // 30 - w wide; stored maps were computed on planes of that size.
        const double d = (15.0 - w) / w;
        // With w = 10, d is 0.5, so p1 and p4 each move 5 outward along the bottom edge, and p2
        // and p3 do the same on the top edge.
        const math::Vec3 along = p1 - p4;
        p1 += along * d;
        p4 -= along * d;
        const math::Vec3 alongTop = p2 - p3;
        p2 += alongTop * d;
        p3 -= alongTop * d;
    }
    // Only the top edge rises, so the height becomes exactly 5: with h = 2, e is 1.5 and p2 and p3
    // move up by 3.
    if (h < 5.0) {
        const double e = (5.0 - h) / h;
        const math::Vec3 up = (p2 - p1) * e;
        p2 += up;
        p3 += up;
    }
}

// ---- Surfaces and loading ---------------------------------------------------

void SpeakerTabAdapter::RemoveSurfaces()
{
    // Collected into a separate list first, so the removals below do not run inside the walk of
    // the link list.
    std::vector<Node::Ptr> surfaces;
    for (const Node::Ptr& node : links.All().nodes) {
        if (std::dynamic_pointer_cast<QuadNode>(node))
            surfaces.push_back(node);
    }
    for (const Node::Ptr& node : surfaces)
        RemoveNode(node, false, true, false, Only);
}

void SpeakerTabAdapter::handleSurfacesChanged()
{
    // Reloads at once when there is no view, when either view is on screen, or when the window
    // itself is hidden. Otherwise the reload waits for a view's show event, and the filters are
    // installed only once however many changes arrive.
    const view::VenueView3D* any = planView ? planView : sideView;
    const bool viewShown = (planView && planView->isVisible()) || (sideView && sideView->isVisible());
    // A window not shown (a test, a start) has no tab to wait for.
    if (!any || viewShown || !any->window()->isVisible()) {
        ReloadSurfaces();
        return;
    }
    if (surfacesStale)
        return;
    surfacesStale = true;
    for (view::VenueView3D* view : {planView, sideView})
        if (view)
            view->installEventFilter(this);
}

bool SpeakerTabAdapter::eventFilter(QObject* watched, QEvent* event)
{
    // Before the view's own handling: it draws and fits what it holds.
    if (event->type() == QEvent::Show && surfacesStale && (watched == planView || watched == sideView))
        ReloadSurfaces();
    // The base filter still sees every event, including the show event just handled.
    return ModelAdapter::eventFilter(watched, event);
}

// Lets callers force a pending reload; does nothing when no reload is pending.
void SpeakerTabAdapter::BringSurfacesUpToDate()
{
    if (surfacesStale)
        ReloadSurfaces();
}

// Clears the pending flag and removes the view filters once surfaces have come in by any path.
void SpeakerTabAdapter::SurfacesTaken()
{
    if (!surfacesStale)
        return;
    surfacesStale = false;
    for (view::VenueView3D* view : {planView, sideView})
        if (view)
            view->removeEventFilter(this);
}

// Rebuilds the tab's surfaces from the venue tree: old ones are removed, each QuadNode is added in
// tree order, and the SPL maps are then ordered the same way. The loading flag is restored rather
// than cleared, so a reload inside a load leaves it set.
void SpeakerTabAdapter::ReloadSurfaces()
{
    SurfacesTaken();
    const Node::Ptr root = ProjectDefinition::instance().venue().root();
    std::vector<Node::Ptr> surfaces;
    for (TreeIterT<Node::Ptr> it(root); !it.atEnd(); it.next())
        if (std::dynamic_pointer_cast<QuadNode>(it.current()))
            surfaces.push_back(it.current());
    // The first look at the tab after edits of a large venue takes them all.
    const WaitCursor busy(WaitCursor::isLong(surfaces.size()));
    const bool wasLoading = loading;
    loading = true;
    RemoveSurfaces();
    // A missing root is only logged, and by then the old surfaces are already gone.
    if (!root)
        logError("Missing root node in load venue");
    for (const Node::Ptr& surface : surfaces)
        AddNode(surface, false, false, true, Only);
    OrderSurfaceMaps(surfaces);
    loading = wasLoading;
}

// Ranks each SPL map entity by its surface's position in the venue tree, and the plan view sorts
// by that rank; unranked entities get -1. Surfaces A, B and C give ranks 0, 1 and 2.
void SpeakerTabAdapter::OrderSurfaceMaps(const std::vector<Node::Ptr>& surfaces)
{
    if (!planView || !splAdapter)
        return;
    std::unordered_map<const Node*, std::int64_t> order;
    // emplace keeps the first rank if a node appears more than once.
    for (const Node::Ptr& surface : surfaces)
        order.emplace(surface.get(), std::int64_t(order.size()));
    std::unordered_map<const view::Entity*, std::int64_t> rankOfMap;
    for (const SplAdapter::PairingPtr& pairing : splAdapter->pairings()) {
        const auto found = pairing->node ? order.find(pairing->node.get()) : order.end();
        if (pairing->entity && found != order.end())
            rankOfMap.emplace(pairing->entity.get(), found->second);
    }
    // A surface whose delete was undone gets its map anew, after the others.
    planView->orderEntities([&rankOfMap](const view::Entity& entity) -> std::int64_t {
        const auto found = rankOfMap.find(&entity);
        return found == rankOfMap.end() ? -1 : found->second;
    });
}

// The outputs are reset first, so single is false and node and entity are null unless exactly one
// item is selected; even then, node stays null if the entity's node is not a loudspeaker cluster.
void SpeakerTabAdapter::GetSingleSelection(bool& single, LoudspeakerClusterNodePtr& node, view::EntityPtr& entity)
{
    const std::vector<Id> ids = selection.Selected();
    single = ids.size() == 1;
    node.reset();
    entity.reset();
    if (!single)
        return;
    entity = links.EntityForId(ids.front());
    if (entity)
        node = std::dynamic_pointer_cast<LoudspeakerClusterNode>(links.NodeForId(entity->uniqueId()));
}

} // namespace quanvel
