// Reshaping and turning a surface by the handles of its adorner. While the
// mouse moves only the surface's entity follows; the release puts the entity
// back and records the whole drag as one "Move points %1" or "Rotate %1" step,
// so that undo returns to the shape the drag started from.
#include "src/views/Adapters/VenueTabAdapter.h"

#include "src/math/Transforms.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/MouseAction.h"
#include "src/views/Render/QuadAdornerEntity.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Render/Viewport.h"

#include <QColor>
#include <QFont>

#include <algorithm>
#include <cmath>

namespace quanvel {

namespace {

// Handle parts of a surface's adorner: corners P1..P4, the midpoints of the
// edges P1-P2, P2-P3, P3-P4 and P4-P1, and the rotate handle.
constexpr int kFirstCorner = 2;
constexpr int kLastCorner = 5;
constexpr int kFirstEdge = 6;
constexpr int kLastEdge = 9;
constexpr int kRotateHandle = 10;
constexpr int kBackEdge = 7;
constexpr int kFrontEdge = 9;

constexpr double kHalfPi = 1.5707963267948966;
// Ctrl turns in steps of 22.5 degrees, to the nearest step.
constexpr double kRotateStep = 0.39269908169872414;
constexpr double kHalfRotateStep = 0.19634954084936207;

bool isCorner(int handle)
{
    return handle >= kFirstCorner && handle <= kLastCorner;
}

bool isEdge(int handle)
{
    return handle >= kFirstEdge && handle <= kLastEdge;
}

// The corners (0-based) a handle moves: its own corner, or both ends of its edge.
std::array<bool, 4> cornersMovedBy(int handle)
{
    std::array<bool, 4> moved{};
    if (isCorner(handle)) {
        moved[std::size_t(handle - kFirstCorner)] = true;
    } else if (isEdge(handle)) {
        const int first = handle - kFirstEdge;
        moved[std::size_t(first)] = true;
        moved[std::size_t((first + 1) % 4)] = true;
    }
    return moved;
}

VenueTabAdapter::Corners cornersOf(const view::QuadEntity& quad)
{
    return {quad.p1(), quad.p2(), quad.p3(), quad.p4()};
}

math::Vec3 frontMidpoint(const VenueTabAdapter::Corners& p)
{
    return (p[0] + p[3]) * 0.5;
}

// The surface's handle adorner that the view draws now: the selection change
// of the press renews the adorners of a surface that stays selected, so the
// one hit may be gone.
std::shared_ptr<view::QuadAdornerEntity> drawnAdorner(view::VenueView3D* view, const view::EntityPtr& surface)
{
    for (const view::EntityPtr& entity : view->entities())
        if (auto adorner = std::dynamic_pointer_cast<view::QuadAdornerEntity>(entity))
            if (adorner->adornedEntity() == surface)
                return adorner;
    return {};
}

} // namespace

// A press on a handle leaves the handle's surface the only selected item and
// starts its drag; Ctrl may be held from the start, the venue views report
// handle presses with Ctrl as adorner presses.
void VenueTabAdapter::HandleAdornerPress(const view::MouseAction& action)
{
    auto adorner = std::dynamic_pointer_cast<view::QuadAdornerEntity>(action.entity);
    if (!adorner && action.hit)
        adorner = std::dynamic_pointer_cast<view::QuadAdornerEntity>(action.hit->entity);
    const auto surface = adorner ? std::dynamic_pointer_cast<view::QuadEntity>(adorner->adornedEntity()) : nullptr;
    if (!surface)
        return;
    std::vector<view::EntityPtr> others;
    for (Id id : selection.Selected())
        if (id != surface->uniqueId())
            if (view::EntityPtr other = links.EntityForId(id))
                others.push_back(other);
    if (!others.empty())
        SetSelection(false, others, true, false);

    const int handle = action.hit ? action.hit->part : 0;
    if (handle == kRotateHandle)
        BeginRotateDrag(action, surface);
    else if (isCorner(handle) || isEdge(handle))
        BeginShapeDrag(action, surface);
}

void VenueTabAdapter::BeginShapeDrag(const view::MouseAction& action,
                                     const std::shared_ptr<view::QuadEntity>& entity)
{
    view::VenueView3D* view = FindView(action.viewId);
    if (!action.hit || !view || !entity || !entity->isVisible() || entity->isLocked())
        return;
    const Node::Ptr node = links.NodeForEntity(entity);
    if (!node)
        return;
    // Every update would need the inverse: a transform without one (only a
    // project file can hold it) refuses the drag here, told once.
    if (!InverseOf(entity, true))
        return;

    const int handle = action.hit->part;
    const bool corner = isCorner(handle);
    const bool edge = isEdge(handle);
    const Corners startCorners = cornersOf(*entity);
    const math::Mat4 startTransform = entity->transform();
    const math::Vec3 startCentre = math::TransformPoint(startTransform, frontMidpoint(startCorners));
    const std::shared_ptr<view::QuadAdornerEntity> adorner = drawnAdorner(view, entity);
    if (adorner) {
        if (corner)
            adorner->setActiveHandle(true, IsMetricUnits(), handle - 1);
        const QFont font = view->font();
        if (dayTheme)
            adorner->setTooltip(font.family(), font.pointSize(), QColor(QStringLiteral("#242424")),
                                QColor(QStringLiteral("#F8F8F8")));
        else
            adorner->setTooltip(font.family(), font.pointSize(), QColor(QStringLiteral("#F8F8F8")),
                                QColor(QStringLiteral("#575757")));
    }

    DragUpdate update = [this, entity, view, node, handle, corner, edge](const view::MouseAction& a) {
        if (entity->isLocked())
            return;
        const bool plan = view != sideView;
        const math::Mat4 m = entity->transform();
        const Corners p = cornersOf(*entity);
        const std::array<bool, 4> moved = cornersMovedBy(handle);
        const int first = corner ? handle - kFirstCorner : handle - kFirstEdge;
        const math::Vec3 point =
            corner ? p[std::size_t(first)] : (p[std::size_t(first)] + p[std::size_t((first + 1) % 4)]) * 0.5;
        const QPoint h = view->viewport().WorldToScreen(math::TransformPoint(m, point));
        const double ppm = std::max(view->viewport().pixelsPerMeter(), 0.001);

        // The handle goes from where it is now to the mouse, along its direction.
        math::Vec3 delta;
        if (plan) {
            const bool acrossDepth = handle != kBackEdge && handle != kFrontEdge;
            const double alpha = entity->rotation() + (acrossDepth ? kHalfPi : 0.0);
            const double c = std::cos(alpha), s = std::sin(alpha);
            const double along = (a.position.x() - h.x()) * c + (h.y() - a.position.y()) * s;
            const std::optional<math::Mat4> inverse = InverseOf(entity, false);
            if (!inverse)
                return;
            const math::Vec3 world(along * c / ppm, along * s / ppm, 0.0);
            delta = math::TransformPoint(*inverse, world) - math::TransformPoint(*inverse, math::Vec3());
        } else {
            delta = math::Vec3(0.0, 0.0, (h.y() - a.position.y()) / ppm);
        }
        Corners d{};
        for (std::size_t i = 0; i < 4; ++i)
            if (moved[i])
                d[i] = delta;
        // A corner mirrors into its edge's other corner unless Ctrl is held;
        // an edge moves the opposite edge the other way only while it is.
        // Height never mirrors.
        const bool symmetric = plan && (a.ctrl ? edge : corner);
        MoveCorners(node, math::Vec3(), d[0], d[1], d[2], d[3], false, false, symmetric, Only);
        UpdateViews();
    };

    DragCommit commit = [this, entity, node, adorner, startCorners, startTransform,
                         startCentre](bool changed, const view::MouseAction&) {
        if (adorner)
            adorner->setActiveHandle(false, IsMetricUnits(), -1);
        if (!changed)
            return;
        const Corners now = cornersOf(*entity);
        const math::Vec3 t = math::TransformPoint(entity->transform(), frontMidpoint(now)) - startCentre;
        Corners d;
        for (std::size_t i = 0; i < 4; ++i)
            d[i] = now[i] - startCorners[i];
        // The preview is put back exactly (a move back could be refused by
        // the rules); the step's redo applies the whole drag.
        entity->setP1(startCorners[0]);
        entity->setP2(startCorners[1]);
        entity->setP3(startCorners[2]);
        entity->setP4(startCorners[3]);
        entity->setTransform(startTransform);
        MoveCorners(node, t, d[0], d[1], d[2], d[3], true, true, false, Only);
        UpdateViews();
    };

    StartIterativeOperation("Quad shape drag", action, std::move(commit), std::move(update));
}

void VenueTabAdapter::BeginRotateDrag(const view::MouseAction& action,
                                      const std::shared_ptr<view::QuadEntity>& entity)
{
    view::VenueView3D* view = FindView(action.viewId);
    if (!view || !entity || !entity->isVisible() || entity->isLocked())
        return;
    const Node::Ptr node = links.NodeForEntity(entity);
    if (!node || !InverseOf(entity, true))
        return;
    const double start = entity->rotation();

    // The surface's depth points from its front-edge midpoint towards the mouse.
    DragUpdate update = [this, entity, view, node](const view::MouseAction& a) {
        const Corners p = cornersOf(*entity);
        const QPoint pivot =
            view->viewport().WorldToScreen(math::TransformPoint(entity->transform(), frontMidpoint(p)));
        if (a.position == pivot)
            return;
        const math::Vec3 back = (p[1] + p[2]) * 0.5;
        const double depthAngle = std::atan2(back.y, back.x);
        const double mouseAngle = std::atan2(pivot.y() - a.position.y(), a.position.x() - pivot.x());
        double target = mouseAngle - depthAngle;
        if (a.ctrl)
            target = std::floor((target + kHalfRotateStep) / kRotateStep) * kRotateStep;
        RotateQuad(node, target - entity->rotation(), false, false);
        UpdateEntityProperties(entity);
        UpdateViews();
    };

    DragCommit commit = [this, entity, node, start](bool changed, const view::MouseAction&) {
        if (!changed)
            return;
        const double turned = entity->rotation();
        RotateQuad(node, start - turned, false, false);
        RotateQuad(node, turned - start, true, true);
        UpdateEntityProperties(entity);
        UpdateViews();
    };

    StartIterativeOperation("Quad rotate", action, std::move(commit), std::move(update));
}

} // namespace quanvel
