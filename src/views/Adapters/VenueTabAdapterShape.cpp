// Moving, reshaping and turning a surface. Every road (panel value, handle
// drag, whole-surface drag or nudge) ends in MoveCorners or RotateQuad, which
// constrain the proposal first: the surface stays four-cornered, its
// front-edge midpoint stays its local origin, and it may neither grow past
// 300 m (100 m in height) nor leave the venue.
#include "src/views/Adapters/VenueTabAdapter.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Scene/QuadNode.h"
#include "src/data/Scene/VenueLimits.h"
#include "src/math/FloatCompare.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Render/QuadEntity.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace quanvel {

namespace {

constexpr int kDeleteOrMove = BoundProperty::None; // the gate's id for moving, reshaping and turning
constexpr int kNodeModified = 3;

// Each limit carries a 0.01 slack so that a size typed as exactly 300 or 100 passes after
// rounding; kGrowthSlack gives the same tolerance when comparing a new size with the old one in
// CheckShapeSize.
constexpr double kMaxSpan = 300.01;
constexpr double kMaxHeight = 100.01;
constexpr double kGrowthSlack = 0.01;

// Returns a reference, so the caller can write one axis in place: 0 selects x, 1 selects y, and
// any other value selects z.
double& component(math::Vec3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// A near-zero length is returned as exactly 0.0, so sums of lengths can be tested against zero
// without leftover float noise.
double length(const math::Vec3& v)
{
    const double l = v.length();
    return math::IsNearlyZero(l) ? 0.0 : l;
}

// The node's transform turned about its local z axis so that its rotation
// becomes angle.
void setNodeRotation(QuadNode& quad, double angle)
{
    // The spin is the difference between the target and the current angle, multiplied on the right
    // so the turn happens about the node's own z axis. For example, rotationZ 30 and angle 0 give
    // a spin of -30, which leaves the node unrotated.
    math::Mat4 spin;
    math::RotateZ(spin, angle - quad.rotationZ());
    quad.setTransform(math::Multiply(quad.localTransform(), spin));
    quad.setRotationZ(angle);
}

// Works in whatever frame the corners are given in; callers pass entity-local corners, so the box
// measures the surface itself, unaffected by its placement or rotation.
math::BBox localBox(const VenueTabAdapter::Corners& p)
{
    // Not BBox::Expanded: a corner at the origin would read as an empty box.
    math::BBox box(p[0], p[0]);
    for (int i = 1; i < 4; ++i) {
        box.min = {std::min(box.min.x, p[i].x), std::min(box.min.y, p[i].y), std::min(box.min.z, p[i].z)};
        box.max = {std::max(box.max.x, p[i].x), std::max(box.max.y, p[i].y), std::max(box.max.z, p[i].z)};
    }
    return box;
}

VenueTabAdapter::Corners cornersOf(const view::QuadEntity& quad)
{
    return {quad.p1(), quad.p2(), quad.p3(), quad.p4()};
}

// When a moves along the axis and its partner b does not move, b follows (or
// mirrors, with sign -1); the same the other way round.
void pairUp(math::Vec3& a, math::Vec3& b, bool (*along)(const math::Vec3&), double sign)
{
    // Only one direction is applied: if both vectors pass the axis test, a is checked first, so
    // a's motion is the one copied onto b.
    if (along(a) && VenueTabAdapter::IsZeroVector(b))
        b = a * sign;
    else if (along(b) && VenueTabAdapter::IsZeroVector(a))
        a = b * sign;
}

} // namespace

bool VenueTabAdapter::IsAlongX(const math::Vec3& v)
{
    // x must be more than 100 times each of the other two components, and the test is strict, so
    // the zero vector and exact diagonals never count as along any axis.
    return std::abs(v.x) > 100.0 * std::abs(v.y) && std::abs(v.x) > 100.0 * std::abs(v.z);
}

bool VenueTabAdapter::IsAlongY(const math::Vec3& v)
{
    return std::abs(v.y) > 100.0 * std::abs(v.x) && std::abs(v.y) > 100.0 * std::abs(v.z);
}

bool VenueTabAdapter::IsAlongZ(const math::Vec3& v)
{
    return std::abs(v.z) > 100.0 * std::abs(v.x) && std::abs(v.z) > 100.0 * std::abs(v.y);
}

bool VenueTabAdapter::IsZeroVector(const math::Vec3& v)
{
    return math::IsNearlyZero(v.length());
}

// The whole length along the strongest axis, ties going to x before y
// before z.
void VenueTabAdapter::SnapToDominantAxis(math::Vec3& v)
{
    // For example, (3, 4, 0) has length 5 and its strongest axis is y, so it becomes (0, 5, 0);
    // (-3, 3, 0) is a tie, goes to x with a negative sign and becomes about (-4.24, 0, 0). The
    // zero vector stays zero.
    const double l = length(v);
    int axis = std::abs(v.y) > std::abs(v.x) ? 1 : 0;
    if (std::abs(v.z) > std::abs(component(v, axis)))
        axis = 2;
    const double sign = component(v, axis) < 0 ? -1.0 : 1.0;
    math::Vec3 snapped;
    component(snapped, axis) = sign * l;
    v = snapped;
}

std::optional<math::Mat4> VenueTabAdapter::InverseOf(const std::shared_ptr<view::QuadEntity>& entity,
                                                     bool report) const
{
    // A std::domain_error thrown by the inversion is turned into an empty result; report only
    // decides whether the refusal is logged.
    try {
        return math::Inverse(entity->transform());
    } catch (const std::domain_error&) {
        if (report)
            TidewellLogger::instance().log(
                LogLevel::Error, QStringLiteral("Refused to edit surface \"%1\": its transform cannot be inverted")
                                     .arg(QString::fromUtf8(entity->name().c_str())));
        return std::nullopt;
    }
}

// Builds the proposed corners q in entity-local space, where the front-edge midpoint p0 is the
// origin, then turns them into per-corner deltas for MoveCorners. A move of p0 itself is passed on
// as the world translation t instead.
void VenueTabAdapter::ModifyShape(const Node::Ptr& node, int propertyId, double value, bool undoable)
{
    const std::shared_ptr<view::QuadEntity> entity = SurfaceEntityOf(node);
    if (!entity)
        return;
    const std::optional<math::Mat4> inverse = InverseOf(entity, true);
    if (!inverse) {
        UpdateEntityProperties(entity); // the typed value reverts
        return;
    }
    const math::Mat4& m = entity->transform();
    const Corners p = cornersOf(*entity);
    const math::Vec3 p0 = (p[0] + p[3]) * 0.5;
    Corners q = p;
    math::Vec3 newP0 = p0;
    bool symmetric = false;

    if (propertyId >= BoundProperty::Quad_P0X && propertyId <= BoundProperty::Quad_P0Z) {
        math::Vec3 world = math::TransformPoint(m, p0);
        component(world, propertyId - BoundProperty::Quad_P0X) = value;
        newP0 = math::TransformPoint(*inverse, world);
    } else if (propertyId == BoundProperty::Quad_FrontWidth) {
        // For example, with p0 at the origin and a front width of 10, P1 goes to (0, 5, 0) and P4
        // to (0, -5, 0), so the front edge is centred on p0 in y.
        q[0] = p0 + math::Vec3(0, value / 2, 0);
        q[3] = p0 - math::Vec3(0, value / 2, 0);
        symmetric = true;
    } else if (propertyId == BoundProperty::Quad_BackWidth) {
        const math::Vec3 back = (p[1] + p[2]) * 0.5;
        q[1] = back + math::Vec3(0, value / 2, 0);
        q[2] = back - math::Vec3(0, value / 2, 0);
        symmetric = true;
    } else if (propertyId == BoundProperty::Quad_BackDepth) {
        // Depth is measured from the local origin, so the value becomes the x of both back corners
        // directly; symmetric stays false because only x changes.
        q[1].x = q[2].x = value;
    } else if (propertyId == BoundProperty::Quad_BackHeight) {
        q[1].z = q[2].z = value;
        symmetric = true;
    } else if (propertyId >= BoundProperty::Quad_P1X && propertyId <= BoundProperty::Quad_P4Z) {
        // Twelve ids cover four corners with three axes each. For example, kP1X + 7 gives corner 2
        // (P3) and axis 1 (y).
        const int corner = (propertyId - BoundProperty::Quad_P1X) / 3;
        math::Vec3 world = math::TransformPoint(m, p[corner]);
        component(world, (propertyId - BoundProperty::Quad_P1X) % 3) = value;
        q[corner] = math::TransformPoint(*inverse, world);
    } else {
        // q still equals p here, so every delta is zero; MoveCorners then finds nothing to do and
        // refreshes the panel back to the stored values.
        TidewellLogger::instance().log(LogLevel::Error, "Unknown id in Modify Shape");
        symmetric = true;
    }

    const math::Vec3 t = math::TransformPoint(m, newP0) - math::TransformPoint(m, p0);
    Corners d;
    for (int i = 0; i < 4; ++i) {
        d[i] = q[i] - p[i];
        // Each delta is snapped to a single axis with its full length, so the IsAlong tests in
        // ConstrainShape can recognise it. An edit made in world coordinates on a rotated surface
        // would otherwise give a local delta with mixed components.
        SnapToDominantAxis(d[i]);
    }
    MoveCorners(node, t, d[0], d[1], d[2], d[3], undoable, true, symmetric, Only);
}

void VenueTabAdapter::MoveCorners(const Node::Ptr& node, const math::Vec3& tWorld, const math::Vec3& d1,
                                  const math::Vec3& d2, const math::Vec3& d3, const math::Vec3& d4, bool undoable,
                                  bool applyToNode, bool symmetric, int batchPosition)
{
    const std::shared_ptr<view::QuadEntity> entity = SurfaceEntityOf(node);
    if (!entity)
        return;
    // A preview (applyToNode false) is refused quietly: only the edit that
    // would reach the project is told.
    const std::optional<math::Mat4> inverse = InverseOf(entity, applyToNode);
    if (!inverse) {
        UpdateEntityProperties(entity);
        return;
    }
    const math::Mat4 m = entity->transform();
    const math::Vec3 zero;
    // Subtracting the image of the origin removes the translation part, so only the direction of
    // tWorld is carried into local space; the same is done in reverse after ConstrainShape.
    math::Vec3 t = math::TransformPoint(*inverse, tWorld) - math::TransformPoint(*inverse, zero);
    Corners d{d1, d2, d3, d4};
    double angle = 0.0;
    ConstrainShape(entity, t, d, angle, symmetric);
    t = math::TransformPoint(m, t) - math::TransformPoint(m, zero);

    // Zero here means either an empty proposal or one that ConstrainShape refused, which it
    // signals by zeroing t and every delta.
    const double size = length(t) + length(d[0]) + length(d[1]) + length(d[2]) + length(d[3]);
    if (math::IsNearlyZero(size)) {
        UpdateEntityProperties(entity); // a refused value reverts in the panel
        return;
    }

    if (applyToNode) {
        auto quad = std::dynamic_pointer_cast<QuadNode>(node);
        // Here the panel is not refreshed, unlike the zero-size case above.
        if (!quad || !CanModify(node, kDeleteOrMove))
            return; // refused silently
        if (undoable) {
            const QString text = QStringLiteral("Move points %1").arg(QString::fromUtf8(node->name().c_str()));
            // The step puts back the states the rules accepted when it was
            // made: replaying the change, or its negation, through the rules
            // could be refused on the way back (a surface larger than they
            // allow, or partly outside the venue) and round the corners.
            const QPointer<VenueTabAdapter> self(this);
            const ShapeState before = ShapeOf(*quad, *entity);
            auto after = std::make_shared<std::optional<ShapeState>>();
            auto doFn = [self, node, quad, t, d, batchPosition, after] {
                if (!self)
                    return;
                // After its first run the redo restores the recorded result, so later redos skip
                // the rules and come out exactly as the first run did.
                if (*after) {
                    self->RestoreShape(node, **after, batchPosition);
                    return;
                }
                const std::shared_ptr<view::QuadEntity> surface = self->SurfaceEntityOf(node);
                if (!surface || !self->CanModify(node, kDeleteOrMove))
                    return;
                self->ApplyMove(node, surface, t, d, true, batchPosition);
                *after = self->ShapeOf(*quad, *surface);
            };
            auto undoFn = [self, node, before, batchPosition] {
                if (self)
                    self->RestoreShape(node, before, ReverseBatchPosition(BatchPosition(batchPosition)));
            };
            MakeValueCommand(node, kDeleteOrMove, true, text, doFn, undoFn);
            return; // its redo does the rest
        }
    }
    // Reached for previews and for edits that are not undoable; a preview changes only the entity
    // and leaves the node alone.
    ApplyMove(node, entity, t, d, applyToNode, batchPosition);
}

void VenueTabAdapter::ApplyMove(const Node::Ptr& node, const std::shared_ptr<view::QuadEntity>& entity,
                                const math::Vec3& t, const Corners& d, bool applyToNode, int batchPosition)
{
    // A move of many surfaces fits the maps' planes once, when the run ends.
    const RunStep run(*this, applyToNode ? BatchPosition(batchPosition) : Only);
    if (applyToNode) {
        if (auto quad = std::dynamic_pointer_cast<QuadNode>(node)) {
            quad->setP1(quad->p1() + d[0]);
            quad->setP2(quad->p2() + d[1]);
            quad->setP3(quad->p3() + d[2]);
            quad->setP4(quad->p4() + d[3]);
            // The translation is appended while the node's rotation is zeroed, and the rotation is
            // then put back about the local z axis. The entity below instead has its translation
            // multiplied on the left of its transform.
            const double rotation = quad->rotationZ();
            setNodeRotation(*quad, 0.0);
            quad->setTransform(math::Multiply(quad->localTransform(), math::MakeTranslation(t.x, t.y, t.z)));
            setNodeRotation(*quad, rotation);
        }
        AnnounceChange(BatchPosition(batchPosition));
    }

    entity->setP1(entity->p1() + d[0]);
    entity->setP2(entity->p2() + d[1]);
    entity->setP3(entity->p3() + d[2]);
    entity->setP4(entity->p4() + d[3]);
    const double rotation = entity->rotation();
    entity->setRotation(0.0);
    entity->setTransform(math::Multiply(math::MakeTranslation(t.x, t.y, t.z), entity->transform()));
    entity->setRotation(rotation);

    UpdateEntityProperties(entity);
    if (splAdapter && applyToNode)
        splAdapter->NodeChanged(kNodeModified, node);
}

VenueTabAdapter::ShapeState VenueTabAdapter::ShapeOf(const QuadNode& node, const view::QuadEntity& entity) const
{
    return {{node.p1(), node.p2(), node.p3(), node.p4()}, node.localTransform(), cornersOf(entity),
            entity.transform()};
}

// Writes absolute corners and transforms, not deltas, so nothing is constrained or accumulated.
// The same ShapeState returns node and entity to one consistent pair.
void VenueTabAdapter::RestoreShape(const Node::Ptr& node, const ShapeState& state, int batchPosition)
{
    auto quad = std::dynamic_pointer_cast<QuadNode>(node);
    if (!quad || !CanModify(node, kDeleteOrMove))
        return;
    const RunStep run(*this, BatchPosition(batchPosition));
    quad->setP1(state.nodeCorners[0]);
    quad->setP2(state.nodeCorners[1]);
    quad->setP3(state.nodeCorners[2]);
    quad->setP4(state.nodeCorners[3]);
    quad->setTransform(state.nodeTransform);
    AnnounceChange(BatchPosition(batchPosition));

    if (const std::shared_ptr<view::QuadEntity> entity = SurfaceEntityOf(node)) {
        entity->setP1(state.entityCorners[0]);
        entity->setP2(state.entityCorners[1]);
        entity->setP3(state.entityCorners[2]);
        entity->setP4(state.entityCorners[3]);
        entity->setTransform(state.entityTransform);
        UpdateEntityProperties(entity);
    }
    if (splAdapter)
        splAdapter->NodeChanged(kNodeModified, node);
}

void VenueTabAdapter::RotateQuad(const Node::Ptr& node, double angle, bool undoable, bool applyToNode)
{
    // A turn of nearly zero and a null node are both ignored before any entity is looked up.
    if (math::IsNearlyZero(angle) || !node)
        return;
    const std::shared_ptr<view::QuadEntity> entity = SurfaceEntityOf(node);
    if (entity) {
        if (!InverseOf(entity, applyToNode)) {
            UpdateEntityProperties(entity);
            return;
        }
        math::Vec3 t;
        Corners d;
        // With zero t and zero deltas, the midpoint and size checks cannot refuse anything, so
        // only the venue-limit check can cut the angle to zero.
        ConstrainShape(entity, t, d, angle, false);
        if (math::IsNearlyZero(angle)) {
            UpdateEntityProperties(entity);
            return;
        }
    }
    if (applyToNode) {
        const QString text = QStringLiteral("Rotate %1").arg(QString::fromUtf8(node->name().c_str()));
        const QPointer<VenueTabAdapter> self(this);
        auto doFn = [self, node, angle] {
            if (self)
                self->RotateQuad(node, angle, false, true);
        };
        auto undoFn = [self, node, angle] {
            if (self)
                self->RotateQuad(node, -angle, false, true);
        };
        // When this returns true the command has taken over: its doFn re-enters with undoable
        // false and does the work. The undo turns by -angle through this same method, so it passes
        // through the rules again.
        if (MakeValueCommand(node, kDeleteOrMove, undoable, text, doFn, undoFn))
            return;
        if (auto quad = std::dynamic_pointer_cast<QuadNode>(node))
            setNodeRotation(*quad, quad->rotationZ() + angle);
        emit entitiesChanged();
    }
    if (entity) {
        entity->setRotation(entity->rotation() + angle);
        UpdateEntityProperties(entity);
    }
    if (splAdapter && applyToNode)
        splAdapter->NodeChanged(kNodeModified, node);
}

void VenueTabAdapter::MoveNode(const view::EntityPtr& entity, const math::Vec3& delta, bool undoable,
                               bool applyToNode, int batchPosition)
{
    if (!std::dynamic_pointer_cast<view::QuadEntity>(entity))
        return;
    const math::Vec3 zero;
    // A whole-surface move sends zero corner deltas and the symmetric flag, so only t reaches the
    // rules.
    MoveCorners(links.NodeForEntity(entity), delta, zero, zero, zero, zero, undoable, applyToNode, true,
                batchPosition);
}

// Runs its steps in a fixed order: pairing, mirroring, no passing, no inversion, then recentring.
// If the final size or venue check fails, everything is zeroed, and callers read that as a
// refusal.
void VenueTabAdapter::ConstrainShape(const std::shared_ptr<view::QuadEntity>& entity, math::Vec3& t, Corners& d,
                                     double& angle, bool symmetric)
{
    const Corners p = cornersOf(*entity);

    // A front or back corner moved alone in depth or height takes its
    // partner along: edges stay straight across the surface.
    pairUp(d[0], d[3], IsAlongX, 1.0);
    pairUp(d[1], d[2], IsAlongX, 1.0);
    pairUp(d[0], d[3], IsAlongZ, 1.0);
    pairUp(d[1], d[2], IsAlongZ, 1.0);

    if (symmetric) {
        // Symmetric edits mirror a front or back corner's y motion onto its partner, and mirror a
        // front corner's x motion onto the back corner on the same side.
        pairUp(d[0], d[3], IsAlongY, -1.0);
        pairUp(d[1], d[2], IsAlongY, -1.0);
        pairUp(d[0], d[1], IsAlongX, -1.0);
        pairUp(d[3], d[2], IsAlongX, -1.0);
    }

    // The back may not pass the front (compared on the +y side).
    if (p[0].x + d[0].x > p[1].x + d[1].x) {
        if (d[0].x > 0)
            d[0].x = d[3].x = p[1].x - p[0].x;
        if (d[1].x < 0)
            d[1].x = d[2].x = p[0].x - p[1].x;
    }

    // Neither edge may turn inside out across the surface.
    const double y1 = p[0].y + d[0].y, y2 = p[1].y + d[1].y, y3 = p[2].y + d[2].y, y4 = p[3].y + d[3].y;
    // Normally y1 > y4 and y2 > y3. This branch handles a front edge that would turn inside out at
    // least as far as the back edge; the next branch handles the back edge alone.
    if (y4 > y1 && y4 - y1 >= y3 - y2) {
        if (symmetric) {
            // For example, with P1.y = 5 and P4.y = -5, the deltas become -5 and +5, so both front
            // corners meet at y = 0. Back corners moving inward then take the same deltas.
            d[0].y = (p[3].y - p[0].y) / 2;
            d[3].y = -d[0].y;
        } else if (d[0].y < 0) {
            d[0].y = p[3].y - p[0].y;
        } else if (d[3].y > 0) {
            d[3].y = p[0].y - p[3].y;
        }
        if (d[1].y < 0)
            d[1].y = d[0].y;
        if (d[2].y > 0)
            d[2].y = d[3].y;
    } else if (y3 > y2) {
        if (symmetric) {
            d[1].y = (p[2].y - p[1].y) / 2;
            d[2].y = -d[1].y;
        } else if (d[1].y < 0) {
            d[1].y = p[2].y - p[1].y;
        } else if (d[2].y > 0) {
            d[2].y = p[1].y - p[2].y;
        }
        if (d[0].y < 0)
            d[0].y = d[1].y;
        if (d[3].y > 0)
            d[3].y = d[2].y;
    }

    // The front-edge midpoint stays the local origin: a move of it becomes a
    // move of the whole surface.
    if (IsZeroVector(t)) {
        // Only applies when no translation was proposed. For example, if front corners at y = ±5
        // get d[0] = (0, 2, 0) after mirroring d[3] = (0, -2, 0)... with d[0] = (0, 2, 0) alone, t
        // becomes (0, 1, 0) and every delta loses (0, 1, 0), so the back corners keep their world
        // place.
        const math::Vec3 oldMid = (p[0] + p[3]) * 0.5;
        const math::Vec3 newMid = (p[0] + d[0] + p[3] + d[3]) * 0.5;
        if (!math::Vec3::Equals(oldMid, newMid)) {
            t = newMid - oldMid;
            for (math::Vec3& di : d)
                di -= t;
        }
    }

    // Zeroing all three outputs is the refusal signal: MoveCorners sees a zero size and RotateQuad
    // sees a zero angle.
    if (!CheckShapeSize(entity, d) || !CheckVenueLimits(entity, t, d, angle)) {
        t = math::Vec3();
        d = Corners{};
        angle = 0.0;
    }
}

// A surface may not grow past 300 m across or 100 m in height; one already
// larger may keep or reduce that size.
bool VenueTabAdapter::CheckShapeSize(const std::shared_ptr<view::QuadEntity>& entity, const Corners& d) const
{
    const Corners p = cornersOf(*entity);
    Corners moved;
    for (int i = 0; i < 4; ++i)
        moved[i] = p[i] + d[i];
    // Measured in local space, so a rotation does not change the size. For example, an old span of
    // 250 and a new one of 310 is refused, while an old span of 320 shrinking to 315 passes, since
    // 315 does not exceed 320.01.
    const math::BBox before = localBox(p);
    const math::BBox after = localBox(moved);
    const math::Vec3 oldSize = before.max - before.min;
    const math::Vec3 newSize = after.max - after.min;
    auto grows = [](double now, double old, double limit) { return now > limit && now > old + kGrowthSlack; };
    return !grows(newSize.x, oldSize.x, kMaxSpan) && !grows(newSize.y, oldSize.y, kMaxSpan)
        && !grows(newSize.z, oldSize.z, kMaxHeight);
}

// A surface inside the venue stays wholly inside; one already partly outside
// may only bring its corners nearer.
bool VenueTabAdapter::CheckVenueLimits(const std::shared_ptr<view::QuadEntity>& entity, const math::Vec3& t,
                                       const Corners& d, double angle) const
{
    const Corners p = cornersOf(*entity);
    const math::Vec3 q = (p[0] + p[3]) * 0.5;
    math::Mat4 spin;
    math::RotateZ(spin, angle);
    // The turn is about the front-edge midpoint in local space, composed with the entity's
    // transform, so each corner is tested where it would land after the rotation.
    const math::Mat4 turned =
        math::Multiply(math::Multiply(entity->transform(), math::MakeTranslation(q.x, q.y, q.z)),
                       math::Multiply(spin, math::MakeTranslation(-q.x, -q.y, -q.z)));
    const bool inside = IsBoxInsideVenueLimits(entity->BoundingBox());
    for (int i = 0; i < 4; ++i) {
        const math::Vec3 now = math::TransformPoint(turned, p[i] + t + d[i]);
        if (IsInsideVenueLimits(now))
            continue;
        // For a surface that was not wholly inside, an outside corner is accepted only if its
        // distance from the world origin does not grow compared with its current turned position.
        if (inside || now.length() > math::TransformPoint(turned, p[i]).length())
            return false;
    }
    return true;
}

} // namespace quanvel
