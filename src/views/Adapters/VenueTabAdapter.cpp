// The venue tab's item kind: surfaces, with the arrays of the loudspeaker tab
// shown read-only around them.
#include "src/views/Adapters/VenueTabAdapter.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/data/Scene/QuadNode.h"
#include "src/math/Matrix4T.h"
#include "src/views/Adapters/PlacementTracker.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Render/BeamSpeakerBuilder.h"
#include "src/views/Render/ListenerPlaneAdorner.h"
#include "src/views/Render/QuadAdornerEntity.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/SpeakerEntity.h"
#include "src/views/Render/VenueMouseHandler.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"

namespace quanvel {

namespace {

// CreateAdorner builds these kinds and AdornerKind reports them back; AdornerKind returns 0 for an
// adorner of neither type.
constexpr int kSelectionAdorner = 1;
constexpr int kListenerPlaneAdorner = 2;

// Function-local statics are built on first use and then shared, so callers get a reference that
// stays valid.
const QColor& NewSurfaceColor()
{
    static const QColor color(QStringLiteral("#ff8632"));
    return color;
}

const QString& SurfaceBaseName()
{
    static const QString name = QStringLiteral("Surface");
    return name;
}

// Each overload gives null for anything that is not a surface, so it doubles as the type test used
// throughout the adapter.
std::shared_ptr<QuadNode> asQuad(const Node::Ptr& node)
{
    return std::dynamic_pointer_cast<QuadNode>(node);
}

std::shared_ptr<view::QuadEntity> asQuad(const view::EntityPtr& entity)
{
    return std::dynamic_pointer_cast<view::QuadEntity>(entity);
}

} // namespace

VenueTabAdapter::VenueTabAdapter(EntitySelectionControl* entityList, QObject* venueTab)
    : ModelAdapter(entityList, venueTab)
{
    // Runs the zoom-pairing handler once for the venue tab at construction rather than waiting for
    // a change.
    onZoomPairedChanged(ProjectSettings::Venue);
}

VenueTabAdapter::~VenueTabAdapter() = default;

view::EntityPtr VenueTabAdapter::CreateAdorner(view::Viewport& viewport, const view::EntityPtr& entity, double size,
                                               bool sideView, int kind)
{
    // Only a surface entity gets an adorner; any other entity gets null.
    if (!asQuad(entity))
        return nullptr;
    view::EntityPtr adorner;
    if (kind == kSelectionAdorner)
        adorner = std::make_shared<view::QuadAdornerEntity>(&viewport, entity, size, sideView);
    else if (kind == kListenerPlaneAdorner)
        adorner = std::make_shared<view::ListenerPlaneAdorner>(&viewport, entity, size);
    // An unknown kind leaves the adorner null, and nothing is themed.
    if (adorner)
        ApplyThemeToEntity(adorner);
    return adorner;
}

int VenueTabAdapter::AdornerKind(const view::EntityPtr& adorner)
{
    // The listener-plane type is tested first. The order only matters if one adorner type derives
    // from the other.
    if (dynamic_cast<const view::ListenerPlaneAdorner*>(adorner.get()))
        return kListenerPlaneAdorner;
    if (dynamic_cast<const view::QuadAdornerEntity*>(adorner.get()))
        return kSelectionAdorner;
    return 0;
}

std::shared_ptr<view::MouseHandler> VenueTabAdapter::CreateMouseHandler(view::VenueView3D*)
{
    return std::make_shared<view::VenueMouseHandler>();
}

bool VenueTabAdapter::IsSelectable(const view::EntityPtr& entity)
{
    // Only visible, unlocked surfaces are selectable; the arrays shown as context never are.
    return asQuad(entity) && entity->isVisible() && !entity->isLocked();
}

bool VenueTabAdapter::IsKnownNode(const Node::Ptr& node)
{
    return asQuad(node) || std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
}

bool VenueTabAdapter::IsShown(const view::EntityPtr& entity)
{
    if (!entity)
        return false;
    // Surfaces, speaker entities and listener-plane adorners follow their own visibility flag;
    // every other entity is hidden.
    if (asQuad(entity) || dynamic_cast<const view::SpeakerEntity*>(entity.get())
        || dynamic_cast<const view::ListenerPlaneAdorner*>(entity.get()))
        return entity->isVisible();
    return false;
}

bool VenueTabAdapter::IsHitTestable(const view::EntityPtr& entity)
{
    // Only surfaces take part in hit testing, so a click can never pick an array.
    return asQuad(entity) != nullptr;
}

// Every edit road asks here first. A locked surface accepts only a change of
// its lock; arrays are edited in their own tab and pass.
bool VenueTabAdapter::CanModify(const Node::Ptr& node, int propertyId)
{
    // A locked surface still accepts its lock property, which is the only way to unlock it.
    if (auto quad = asQuad(node))
        return !quad->isLocked() || propertyId == BoundProperty::Entity_Lock;
    // Arrays pass here; any node that is neither a surface nor an array is refused.
    return std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node) != nullptr;
}

bool VenueTabAdapter::CanPaste(const Node::Ptr& node)
{
    return asQuad(node) != nullptr;
}

math::Vec3 VenueTabAdapter::EntityCenter(const view::EntityPtr& entity)
{
    auto quad = asQuad(entity);
    if (!quad)
        return {};
    // P1 and P4 are the ends of the front edge, so their local midpoint is mapped to world by the
    // surface's transform. With P1 (0,5,0) and P4 (0,-5,0) the midpoint is the local origin,
    // giving the transform's translation.
    return math::TransformPoint(quad->transform(), (quad->p1() + quad->p4()) * 0.5);
}

view::EntityPtr VenueTabAdapter::CreateEntity(const Node::Ptr& node)
{
    if (asQuad(node))
        return CreateQuadEntity(node);
    // Every non-surface node goes to the beam-speaker builder. It may return null, and only a
    // non-null entity is themed.
    view::EntityPtr entity = view::MakeBeamSpeakerEntity(node);
    if (entity)
        ApplyThemeToEntity(entity);
    return entity;
}

bool VenueTabAdapter::IsNodeLocked(const Node::Ptr& node)
{
    auto quad = asQuad(node);
    // False for every node that is not a surface.
    return quad && quad->isLocked();
}

void VenueTabAdapter::SetNodeLocked(const Node::Ptr& node, bool locked)
{
    // Nodes that are not surfaces are ignored.
    if (auto quad = asQuad(node))
        quad->setLocked(locked);
}

void VenueTabAdapter::AddEntityListRow(const Node::Ptr& node)
{
    auto quad = asQuad(node);
    // Arrays get no list row, and nothing is added when there is no list.
    if (!quad || !entityList)
        return;
    entityList->addEntity(quad->id(), QString::fromUtf8(quad->name().c_str()), quad->isTransparent(),
                          quad->isVisible(), quad->isLocked(), quad->color(), false);
}

Node::Ptr VenueTabAdapter::CreateDefaultNode()
{
    TidewellLogger& log = TidewellLogger::instance();
    // Without a plan view no node is made; the error is logged and null is returned.
    if (!planView) {
        log.log(LogLevel::Error, "No plan view");
        return nullptr;
    }
    const double earHeight = ProjectDefinition::instance().settings().getDefaultEarHeight();
    const math::Vec3 zero;
    // The corners start at zero and are set from the default footprint below.
    auto quad = QuadNode::create("unnamed quad", zero, zero, zero, zero, NewSurfaceColor(), earHeight, 0.0);
    if (!quad) {
        log.log(LogLevel::Error, "Could not allocate quad");
        return nullptr;
    }
    // The footprint's x is the depth and its y the width. The front edge P4–P1 lies at x = 0 and
    // the back edge at x = d, centred on y = 0. For 15 by 10 this gives P1 (0,5,0), P2 (15,5,0),
    // P3 (15,-5,0) and P4 (0,-5,0), so the front-edge midpoint is the local origin.
    const math::Vec3 footprint = PlacementTracker::DefaultFootprint(*quad, IsMetricUnits()).footprint;
    const double d = footprint.x;
    const double w = footprint.y;
    quad->setP1({0, w / 2, 0});
    quad->setP2({d, w / 2, 0});
    quad->setP3({d, -w / 2, 0});
    quad->setP4({0, -w / 2, 0});
    quad->setTransparent(true);

    // The placeholder name is replaced by a unique one built from the item's base name.
    quad->setName(MakeUniqueName(quad).toStdString());
    return quad;
}

int VenueTabAdapter::PlanViewSettingsIndex()
{
    // Index 0 holds the plan view's settings and index 1 the side view's.
    return 0;
}

int VenueTabAdapter::SideViewSettingsIndex()
{
    return 1;
}

ProjectSettings::Tab VenueTabAdapter::SettingsTab()
{
    return ProjectSettings::Venue;
}

void VenueTabAdapter::ApplyThemeToEntity(const view::EntityPtr& entity)
{
    ModelAdapter::ApplyThemeToEntity(entity);
    // The base theme is applied first, then the speaker theme, to every entity that passes through
    // here.
    view::ApplySpeakerEntityTheme(entity, dayTheme);
}

QString VenueTabAdapter::ItemBaseName(const Node::Ptr& node)
{
    // Surfaces are named from "Surface"; every other node keeps the base naming.
    if (asQuad(node))
        return SurfaceBaseName();
    return ModelAdapter::ItemBaseName(node);
}

std::shared_ptr<view::QuadEntity> VenueTabAdapter::SurfaceEntityOf(const Node::Ptr& node) const
{
    // A null node gives null, as does an id whose entity is not a surface.
    return node ? asQuad(links.EntityForId(node->id())) : nullptr;
}

} // namespace quanvel
