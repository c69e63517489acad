// What the mouse and the arrow keys do in the two views: selecting by click,
// Ctrl-click and rubber band, moving the selection by dragging (a preview on
// the view entities, one recorded step on release) or by a fixed nudge step,
// and panning, which stops before the venue leaves the line of sight.
#include "src/views/Adapters/ModelAdapter.h"

#include "src/data/Undo/IterativeUndoOperation.h"
#include "src/data/Undo/UndoManager.h"
#include "src/math/Ray.h"
#include "src/views/Render/GridEntity.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/MouseAction.h"
#include "src/views/Render/MouseHandler.h"
#include "src/views/Render/MouseHelper.h"
#include "src/views/Render/SelectionBoxEntity.h"
#include "src/views/Render/VenueView3D.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>

namespace quanvel {

namespace {

// The camera's line of sight may pass at most this far from the origin.
constexpr double kPanLimitMeters = 1200.0;
// Venue height range a rubber band covers along the viewing direction.
constexpr double kVenueExtent = 1000.0;

// Nudge steps in metres: a coarse and a fine one per unit system, the imperial ones being exact
// conversions of 3 feet and 3 inches.
constexpr double kNudgeMetric = 1.0;
constexpr double kNudgeMetricFine = 0.1;
constexpr double kNudgeImperial = 0.9144; // 3 feet
constexpr double kNudgeImperialFine = 0.0762; // 3 inches

// Every pixel-to-metre conversion in this file divides by this value; the floor of 0.001 keeps
// those divisions finite when the viewport reports zero or a negative scale.
double viewPixelsPerMeter(view::VenueView3D* view)
{
    return std::max(view->viewport().pixelsPerMeter(), 0.001);
}

// A box still empty takes the other box whole, so that the first item's box is not joined with an
// empty starting box.
math::BBox united(const math::BBox& box, const math::BBox& more)
{
    if (box.isEmpty())
        return more;
    return box.Expanded(more.min).Expanded(more.max);
}

// How far to move a visible range [a, b] so that it shows [c, d]: just past
// the near edge when the range fits, else the wanted range's nearer end to
// the middle of the view.
double ShiftToShowRange(double a, double b, double c, double d, double ppm)
{
    // Example for the fitting case: visible [0, 10], wanted [-3, 2], ppm 10 gives -3 - 0 - 1 = -4,
    // so the view shows [-4, 6] with a 10-pixel margin before -3. For the other case: visible [0,
    // 10], wanted [20, 40] gives 20 - 10 + 5 = 15, so the view becomes [15, 25], centred on 20. A
    // wanted range that overlaps but does not fit gives 0.
    if (b - a > d - c) {
        if (a > c)
            return c - a - 10 / ppm;
        if (d > b)
            return d - b + 10 / ppm;
        return 0;
    }
    const double h = (b - a) / 2;
    if (c > b)
        return c - b + h;
    if (a > d)
        return d - a - h;
    return 0;
}

// Inclusive: an inner range that touches an edge counts as inside.
bool insideOnAxis(double low, double high, double innerLow, double innerHigh)
{
    return innerLow >= low && innerHigh <= high;
}

// True only when inner lies within outer on all three axes. The rubber band and KeepBoxInView both
// rely on this whole-box test.
bool boxInside(const math::BBox& outer, const math::BBox& inner)
{
    return insideOnAxis(outer.min.x, outer.max.x, inner.min.x, inner.max.x)
           && insideOnAxis(outer.min.y, outer.max.y, inner.min.y, inner.max.y)
           && insideOnAxis(outer.min.z, outer.max.z, inner.min.z, inner.max.z);
}

} // namespace

// ---- Wiring -----------------------------------------------------------------

void ModelAdapter::AttachMouseHandler(view::VenueView3D* view)
{
    if (!view)
        return;
    // The view is entered in views and coloured before the handler is made, so a view without a
    // handler still draws and can still be found by its identifier.
    views.push_back(view);
    ApplyViewColors(view);
    std::shared_ptr<view::MouseHandler> handler = CreateMouseHandler(view);
    if (!handler)
        return; // the view stays attached without mouse input

    // The lambdas capture this and the raw view pointer; they stay valid only as long as the
    // adapter and the view outlive the handler kept in mouseHandlers. Zoom goes through viewId
    // rather than the pointer.
    auto helper = std::make_shared<view::MouseHelper>();
    helper->hitTest = [this, view](int x, int y) { return HitTestAt(view, x, y); };
    const std::uint64_t viewId = view->uniqueId();
    helper->zoomLevel = [this, viewId] { return ZoomLevelForView(viewId); };
    helper->setZoomLevel = [this, viewId](double level, QPointF at) { ZoomAtCursor(viewId, level, at.x(), at.y()); };
    handler->setMouseHelper(std::move(helper));
    handler->setViewId(viewId);
    handler->cursor().setTarget(view);
    mouseHandlers.push_back(handler);

    // Mouse events reach the handler, and the handler's actions come back to HandleMouseAction,
    // which is the single entry point for every view attached here.
    connect(view, &view::VenueView3D::mouseEvent, handler.get(), &view::MouseHandler::HandleMouseEvent);
    connect(handler.get(), &view::MouseHandler::MouseAction, this,
            [this](const view::MouseAction& action) { HandleMouseAction(action); });
}

void ModelAdapter::SetActiveView(std::uint64_t viewId)
{
    if (view::VenueView3D* view = FindView(viewId))
        activeView = view;
}

void ModelAdapter::HandleMouseAction(const view::MouseAction& action)
{
    using Code = view::MouseAction::Code;
    // Codes outside the EntityPress to SelectBoxRelease range of the enum are ignored before the
    // view is made active. This depends on the enum keeping that order.
    if (action.code < Code::EntityPress || action.code > Code::SelectBoxRelease)
        return;
    SetActiveView(action.viewId);

    switch (action.code) {
    case Code::EntityPress: {
        if (!IsSelectable(action.entity))
            return;
        const std::vector<Id> current = selection.Selected();
        const bool alreadySelected =
            std::find(current.begin(), current.end(), action.entity->uniqueId()) != current.end();
        // A press on an item of the selection keeps it, so that all of it moves.
        if (action.ctrl || !alreadySelected)
            SetSelection(!action.ctrl, {action.entity}, true, true);
        // A Ctrl-click only toggles an item and never starts a drag. A locked item can be selected
        // but does not start a drag.
        if (!action.ctrl && !action.entity->isLocked())
            BeginDragSelected(action);
        break;
    }
    case Code::AdornerPress:
        HandleAdornerPress(action);
        break;
    case Code::AdornerMove:
    case Code::EntityMove:
    case Code::SelectBoxMove:
        // Moves and releases of every kind go to whichever operation is running, because
        // dragOperation holds at most one at a time.
        if (dragOperation && dragOperation->inProgress())
            dragOperation->update(action);
        break;
    case Code::AdornerRelease:
    case Code::EntityRelease:
    case Code::SelectBoxRelease:
        if (dragOperation && dragOperation->inProgress())
            dragOperation->commit(action);
        break;
    case Code::PanMove:
        PanView(action);
        break;
    case Code::PanRelease:
        StoreCamera(action.viewId);
        break;
    case Code::SelectBoxPress:
        BeginSelectionDrag(action);
        break;
    default:
        break;
    }
}

void ModelAdapter::StartIterativeOperation(const std::string& name, const view::MouseAction& action,
                                           DragCommit commit, DragUpdate update)
{
    // The running drag is committed with the new press's action before it is replaced, so a drag
    // that never received its release is still recorded rather than destroyed uncommitted.
    if (dragOperation && dragOperation->inProgress())
        dragOperation->commit(action);
    dragOperation = std::make_unique<IterativeUndoOperation>(std::move(commit), name);
    dragOperation->setUpdateFunction(std::move(update));
}

// ---- Hit tests --------------------------------------------------------------

std::shared_ptr<view::HitPoint> ModelAdapter::HitTestAt(view::VenueView3D* view, int x, int y)
{
    if (!view)
        return {};
    const math::Ray ray = view->viewport().ScreenToRay(x, y);
    // A direction far shorter than unit length is taken to mean the viewport could not make a ray,
    // so nothing is hit.
    if (ray.getDirection().length() < 0.5)
        return {};
    const std::vector<std::shared_ptr<view::HitPoint>> hits = HitTestList(view, ray);
    return hits.empty() ? nullptr : hits.front();
}

std::vector<std::shared_ptr<view::HitPoint>> ModelAdapter::HitTestList(view::VenueView3D* view, const math::Ray& ray)
{
    std::vector<std::shared_ptr<view::HitPoint>> hits;
    if (!view)
        return hits;
    const double ppm = viewPixelsPerMeter(view);
    // Only what this view draws lies under its pixels: the other view's
    // adorners have handles of their own size and place.
    const std::vector<view::EntityPtr> drawn = view->entities();
    const std::unordered_set<const view::Entity*> inView = [&drawn] {
        std::unordered_set<const view::Entity*> set;
        for (const view::EntityPtr& e : drawn)
            set.insert(e.get());
        return set;
    }();
    auto test = [&](const view::EntityPtr& entity) {
        if (!entity || !entity->isVisible() || !inView.count(entity.get()))
            return;
        if (std::shared_ptr<view::HitPoint> hit = entity->HitTest(ray, entity, ppm))
            hits.push_back(std::move(hit));
    };
    // Adorners are tested before items. Because the sort below is stable, an adorner stays ahead
    // of an item at the same distance.
    for (const view::EntityPtr& adorner : links.All().adorners)
        test(adorner);
    for (const view::EntityPtr& entity : CollectEntities([this](const view::EntityPtr& e) { return IsHitTestable(e); }))
        test(entity);
    std::stable_sort(hits.begin(), hits.end(),
                     [](const auto& a, const auto& b) { return a->distance < b->distance; });
    return hits;
}

std::vector<view::EntityPtr> ModelAdapter::CollectEntities(
    const std::function<bool(const view::EntityPtr&)>& predicate) const
{
    std::vector<view::EntityPtr> result;
    for (const view::EntityPtr& entity : links.All().entities) {
        if (predicate(entity))
            result.push_back(entity);
    }
    return result;
}

// ---- Moving the selection by dragging ------------------------------------------

void ModelAdapter::BeginDragSelected(const view::MouseAction& action)
{
    const std::vector<Id> ids = selection.Selected();
    // This is re-evaluated at every update and at the commit, so an item that becomes hidden or
    // locked during the drag is left where it is.
    auto movable = [this](Id id) {
        const view::EntityPtr entity = links.EntityForId(id);
        return entity && entity->isVisible() && !entity->isLocked() ? entity : nullptr;
    };
    view::EntityPtr anchor;
    int count = 0;
    for (Id id : ids) {
        if (view::EntityPtr entity = movable(id)) {
            if (!anchor)
                anchor = entity;
            ++count;
        }
    }
    if (!anchor)
        return;
    view::VenueView3D* view = FindView(action.viewId);
    if (!view)
        return;
    // The first movable item in selection order anchors the drag. The displacement recorded on
    // release is the anchor's centre now minus this start.
    const math::Vec3 start = EntityCenter(anchor);
    // Where each item stood: the preview is put back exactly, whatever rules
    // the moves of the preview passed (a move back could be refused).
    std::map<Id, math::Mat4> startTransforms;
    for (Id id : ids)
        if (view::EntityPtr entity = movable(id))
            startTransforms[id] = entity->transform();

    DragUpdate update = [this, view, anchor, ids, movable](const view::MouseAction& a) {
        const double ppm = viewPixelsPerMeter(view);
        const view::Camera& camera = view->viewport().camera();
        const bool h = CanDragHorizontally(anchor, a.viewId);
        const bool v = CanDragVertically(anchor, a.viewId);
        // Per event, a.delta is pixels converted to metres along the camera's Right and Up axes.
        // The y component is negated so that a positive pixel y moves along -Up. An axis the
        // anchor may not move along contributes zero.
        const math::Vec3 delta = camera.Right() * (h ? a.delta.x() / ppm : 0.0)
                                 + camera.Up() * (v ? -a.delta.y() / ppm : 0.0);
        for (Id id : ids) {
            if (view::EntityPtr entity = movable(id))
                MoveNode(entity, delta, false, false, Only);
        }
        UpdateViews();
    };

    DragCommit commit = [this, anchor, start, startTransforms, count, ids, view, movable](bool changed,
                                                                                         const view::MouseAction& a) {
        if (!changed) {
            // A click without movement: the item clicked is all that stays selected.
            if (IsSelectable(a.entity))
                SetSelection(true, {a.entity}, true, true);
            return;
        }
        // The preview is taken back and the whole displacement recorded.
        const math::Vec3 delta = EntityCenter(anchor) - start;
        if (count > 1)
            UndoManager::Instance().BeginMacro(QStringLiteral("Move selected"));
        math::BBox box;
        std::size_t i = 0;
        for (Id id : ids) {
            view::EntityPtr entity = movable(id);
            if (!entity)
                continue;
            const auto from = startTransforms.find(id);
            if (from != startTransforms.end())
                entity->setTransform(from->second);
            // The positions count only the items still movable, so the run's entity-list and SPL
            // updates are held back until the last of them.
            MoveNode(entity, delta, true, true, PositionInRun(i, std::size_t(count)));
            box = united(box, entity->BoundingBox());
            ++i;
        }
        if (count > 1)
            UndoManager::Instance().EndMacro();
        // The united box of the moved items is kept on screen, and the resulting camera is stored.
        KeepBoxInView(view, box);
        StoreCamera(a.viewId);
    };

    StartIterativeOperation("Drag selected", action, std::move(commit), std::move(update));
}

// ---- Rubber band -------------------------------------------------------------

void ModelAdapter::BeginSelectionDrag(const view::MouseAction& action)
{
    view::VenueView3D* view = FindView(action.viewId);
    if (!view || !view->selectionBox())
        return;
    // The band starts only when the adapter allows the selection to become empty.
    if (!AllowSelection(selection.Selected(), {}, true))
        return;
    // A list with one empty entry clears the selection through the full road.
    const std::vector<view::EntityPtr> cleared = {view::EntityPtr()};
    SetSelection(true, cleared, true, true);

    std::shared_ptr<view::SelectionBoxEntity> band = view->selectionBox();
    const QPoint pressed = action.position;
    band->setStartPt(pressed);
    band->markDirty();
    selectionDragActive = true;

    DragUpdate update = [this, band, view, pressed](const view::MouseAction& a) {
        band->setEndPt(a.position);
        band->markDirty();
        // The band's corners are normalised, so a drag in any direction gives the same rectangle.
        // The bottom-left and top-right pixels become the world corners of the area.
        const int left = std::min(pressed.x(), a.position.x());
        const int right = std::max(pressed.x(), a.position.x());
        const int top = std::min(pressed.y(), a.position.y());
        const int bottom = std::max(pressed.y(), a.position.y());
        const math::Vec3 p1 = view->viewport().ScreenToRay(left, bottom).getOrigin();
        const math::Vec3 p2 = view->viewport().ScreenToRay(right, top).getOrigin();
        math::BBox area(p1, p2);
        // Along the viewing direction the band reaches through the whole venue.
        if (view == planView) {
            area.min.z = -kVenueExtent;
            area.max.z = kVenueExtent;
        } else {
            area.min.y = -kVenueExtent;
            area.max.y = kVenueExtent;
        }
        std::vector<view::EntityPtr> covered;
        for (const view::EntityPtr& entity : view->entities()) {
            // Only items lying wholly inside the band and drawn in this view are selected. Each
            // move replaces the whole selection.
            if (entity && boxInside(area, entity->BoundingBox()) && IsSelectable(entity))
                covered.push_back(entity);
        }
        SetSelection(true, covered, true, true);
    };

    DragCommit commit = [this, band, cleared](bool, const view::MouseAction&) {
        // Zero start and end points hide the band.
        band->setStartPt(QPoint(0, 0));
        band->setEndPt(QPoint(0, 0));
        band->markDirty();
        selectionDragActive = false;
        std::vector<view::EntityPtr> selected;
        for (Id id : selection.Selected()) {
            if (view::EntityPtr entity = links.EntityForId(id))
                selected.push_back(entity);
        }
        // Cleared and selected again, so that the selection hooks see the
        // final selection as one change.
        SetSelection(true, cleared, true, true);
        SetSelection(true, selected, true, true);
    };

    StartIterativeOperation("Selection drag", action, std::move(commit), std::move(update));
}

// ---- Panning -----------------------------------------------------------------

void ModelAdapter::PanView(const view::MouseAction& action)
{
    view::VenueView3D* view = FindView(action.viewId);
    if (!view || !view->grid())
        return;
    // Panning needs a grid; a view without one does not pan.
    const double ppm = viewPixelsPerMeter(view);
    const view::Camera& camera = view->viewport().camera();
    // The scene follows the pointer.
    math::Vec3 offset = camera.Right() * (-action.delta.x() / ppm) + camera.Up() * (action.delta.y() / ppm);

    // The line of sight from the new eye position, far beyond the venue, may
    // not pass further from the origin than the limit.
    const math::Vec3 p = camera.position() + offset;
    const math::Vec3 along = camera.Forward() * (10.0 * p.length());
    const double lengthSquared = along.squaredLength();
    // t is the parameter of the point on the segment from p along the line of sight that lies
    // nearest the origin. It is clamped to the segment, and it is 0 when p is the origin, where
    // along has zero length.
    const double t = lengthSquared > 0 ? std::clamp(-p.dot(along) / lengthSquared, 0.0, 1.0) : 0.0;
    const math::Vec3 closest = p + along * t;
    const double distance = closest.length();
    if (distance > kPanLimitMeters)
        offset -= closest * ((distance - kPanLimitMeters) / distance);

    if (offset.x == 0 && offset.y == 0 && offset.z == 0)
        return;
    view->viewport().Pan(offset);
    // The grid labels follow the new camera; without this they would show the old extent.
    view->grid()->UpdateLabels(view->viewport());
}

// ---- Nudging -----------------------------------------------------------------

void ModelAdapter::NudgeSelected(int direction, bool fine)
{
    if (!activeView)
        return;
    const bool metric = IsMetricUnits();
    const double step = metric ? (fine ? kNudgeMetricFine : kNudgeMetric) : (fine ? kNudgeImperialFine : kNudgeImperial);
    const view::Camera& camera = activeView->viewport().camera();
    math::Vec3 delta;
    // Directions 0 to 3 are right, up, left and down on screen. Any other value does nothing.
    switch (direction) {
    case 0: delta = camera.Right() * step; break;
    case 1: delta = camera.Up() * step; break;
    case 2: delta = camera.Right() * -step; break;
    case 3: delta = camera.Up() * -step; break;
    default: return;
    }
    const bool horizontal = direction == 0 || direction == 2;
    const std::uint64_t viewId = activeView->uniqueId();

    const std::vector<Id> ids = selection.Selected();
    std::vector<view::EntityPtr> mayMove;
    for (Id id : ids) {
        view::EntityPtr entity = links.EntityForId(id);
        // Each item is filtered by the rule for the nudge's axis in the active view before
        // visibility and locks are checked.
        if (entity && (horizontal ? CanDragHorizontally(entity, viewId) : CanDragVertically(entity, viewId)))
            mayMove.push_back(entity);
    }
    if (mayMove.empty())
        return;

    // The macro is chosen from the whole selection's size, not from the number of items that
    // actually move.
    const bool macro = ids.size() >= 2;
    if (macro)
        UndoManager::Instance().BeginMacro(tr("Move selected"));
    std::vector<view::EntityPtr> moving;
    for (const view::EntityPtr& entity : mayMove) {
        if (entity->isVisible() && !entity->isLocked())
            moving.push_back(entity);
    }
    math::BBox box;
    for (std::size_t i = 0; i < moving.size(); ++i) {
        // Every nudged item is applied to its node and recorded, with run positions so that the
        // run's updates come once.
        MoveNode(moving[i], delta, true, true, PositionInRun(i, moving.size()));
        box = united(box, moving[i]->BoundingBox());
    }
    if (!moving.empty())
        KeepBoxInView(activeView, box);
    // The camera is stored and the views redrawn even when no item moved.
    StoreCamera(viewId);
    UpdateViews();
    if (macro)
        UndoManager::Instance().EndMacro();
}

// ---- Keeping moved items in sight ----------------------------------------------

void ModelAdapter::KeepBoxInView(view::VenueView3D* view, const math::BBox& box)
{
    if (!view || !view->grid())
        return;
    const double ppm = viewPixelsPerMeter(view);
    // The margin is 15 pixels expressed in metres; at 50 pixels per metre that is 0.3 m on every
    // side of the box.
    const double m = 15 / ppm;
    math::BBox wanted = box;
    wanted.min -= math::Vec3{m, m, m};
    wanted.max += math::Vec3{m, m, m};
    // The grid's box stands for the area the view shows.
    const math::BBox visible = view->grid()->BoundingBox();
    if (boxInside(visible, wanted))
        return;
    math::Vec3 shift{ShiftToShowRange(visible.min.x, visible.max.x, wanted.min.x, wanted.max.x, ppm),
                     ShiftToShowRange(visible.min.y, visible.max.y, wanted.min.y, wanted.max.y, ppm),
                     ShiftToShowRange(visible.min.z, visible.max.z, wanted.min.z, wanted.max.z, ppm)};
    // Only the screen axes of the view move its camera.
    if (view == planView) {
        shift.z = 0;
    } else {
        shift.x = 0;
        shift.y = 0;
    }
    // A zero shift leaves the camera, and a zoom anchor that frames it, alone.
    if (shift.x == 0 && shift.y == 0 && shift.z == 0)
        return;
    // The pan moves the camera by the shift, so the visible range moves by the amounts
    // ShiftToShowRange computed.
    view->viewport().Pan(shift);
}

} // namespace quanvel
