/*
 * Turns each mouse event of a view into a hit test, one step of a press-move-release state machine
 * and, where that step calls for it, an emitted MouseAction. HandleMouseEvent rounds the position,
 * hit-tests it through the MouseHelper, and stores the hovered hit and entity with the press,
 * current and delta positions. It then calls the virtual On* handler for the event type. Those
 * handlers choose a state, a cursor request and an action code and pass them to SetStateAndEmit,
 * which builds the action from the stored fields. A press picks the state, moves repeat its move
 * code, and a release emits its end code and returns to Idle.
 */
#include "src/views/Render/MouseHandler.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/views/Render/AdornerEntity.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/PixelRange.h"

#include <QEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

namespace quanvel::view {

namespace {

// To the nearest pixel, halves away from zero.
int toPixel(double v)
{
    // ClampToPixelRange runs first, so lround always gets a finite value within ±1e8: 2.5 gives 3,
    // -2.5 gives -3, and NaN gives 0.
    return static_cast<int>(std::lround(ClampToPixelRange(v)));
}

QPoint toPixel(const QPointF& p)
{
    return {toPixel(p.x()), toPixel(p.y())};
}

bool isAdorner(const EntityPtr& entity)
{
    // A null entity gives false, since dynamic_cast of a null pointer is null.
    return dynamic_cast<const AdornerEntity*>(entity.get()) != nullptr;
}

} // namespace

MouseHandler::MouseHandler(QObject* parent)
    : QObject(parent)
{
}

MouseHandler::~MouseHandler() = default;

std::shared_ptr<HitPoint> MouseHandler::hitTestAt(QPoint pixel)
{
    // Without a helper or a hitTest callback, every event is treated as over empty space.
    if (!m_mouseHelper || !m_mouseHelper->hitTest)
        return {};
    // Hit tests run on every mouse move, inside the toolkit's event
    // delivery: whatever goes wrong in one must not leave this handler, or
    // the program ends. The cursor is then over nothing.
    try {
        return m_mouseHelper->hitTest(pixel.x(), pixel.y());
    } catch (const std::exception& e) {
        // The flag is only ever set, so only the first failure in the handler's life is logged;
        // later failures still return an empty hit.
        if (!m_hitTestFailureReported) {
            m_hitTestFailureReported = true;
            TidewellLogger::instance().log(LogLevel::Error,
                                           QStringLiteral("Hit test failed: %1").arg(QString::fromUtf8(e.what())));
        }
    } catch (...) {
        if (!m_hitTestFailureReported) {
            m_hitTestFailureReported = true;
            TidewellLogger::instance().log(LogLevel::Error, "Hit test failed: unknown exception");
        }
    }
    return {};
}

void MouseHandler::HandleMouseEvent(const MouseEvent& event)
{
    const QPoint position = toPixel(event.pos);
    // Every event type is hit-tested first, wheel and release included, so the On* handlers and
    // the emitted action see what lies under this event's position.
    m_hoveredHit = hitTestAt(position);
    m_hoveredEntity = m_hoveredHit ? m_hoveredHit->entity : EntityPtr();

    switch (event.type) {
    case QEvent::MouseButtonPress:
        // A press restarts both positions and zeroes the delta. The first move's delta then counts
        // from the press point, and the release's click-slop test compares against it.
        m_pressPosition = m_currentPosition = position;
        m_moveDelta = QPoint();
        OnMousePress(event);
        break;
    case QEvent::MouseButtonRelease:
        // The delta is left alone, so a release action carries the delta of the last move.
        m_currentPosition = position;
        OnMouseRelease(event);
        break;
    case QEvent::MouseButtonDblClick:
        m_pressPosition = m_currentPosition = position;
        m_moveDelta = QPoint();
        OnDoubleClick(event);
        break;
    case QEvent::MouseMove:
        // Previous position (100, 50), now (103, 48): the delta is (3, -2).
        m_moveDelta = position - m_currentPosition;
        m_currentPosition = position;
        OnMouseMove(event);
        break;
    case QEvent::Wheel:
        // The wheel changes no stored position or state.
        OnWheel(event);
        break;
    default:
        break;
    }
}

void MouseHandler::ApplyCursor(int request)
{
    // A request equal to the last stored one does nothing. CursorKeep returns before it is stored.
    // CursorHold is stored without touching the cursor, so a later CursorRestore still restores.
    if (request == m_cursorCode)
        return;
    switch (request) {
    case CursorKeep:
        return;
    case CursorRestore:
        m_cursor.restore();
        break;
    case CursorRotate:
        m_cursor.setRotateCursor();
        break;
    case CursorHold:
        break;
    case Qt::SizeVerCursor:
    case Qt::SizeHorCursor:
    case Qt::SizeBDiagCursor:
    case Qt::SizeFDiagCursor:
    case Qt::SizeAllCursor:
    case Qt::PointingHandCursor:
    case Qt::ClosedHandCursor:
        m_cursor.setShape(request);
        break;
    // An unknown request is logged, then stored like the others, so repeating it logs nothing
    // more.
    default: TidewellLogger::instance().log(LogLevel::Error, "Unknown cursor request"); break;
    }
    m_cursorCode = request;
}

void MouseHandler::SetStateAndEmit(State state, int cursorRequest, int code, bool ctrl)
{
    m_state = state;
    ApplyCursor(cursorRequest);
    // Code 0 changes only the state and the cursor; no action is emitted.
    if (code == 0)
        return;
    view::MouseAction action;
    // Every field comes from what HandleMouseEvent stored for this event.
    action.delta = m_moveDelta;
    action.entity = m_hoveredEntity;
    action.hit = m_hoveredHit;
    action.position = m_currentPosition;
    action.code = code;
    action.viewId = m_viewId;
    action.ctrl = ctrl;
    emit MouseAction(action);
}

void MouseHandler::OnDoubleClick(const MouseEvent&)
{
}

void MouseHandler::OnMousePress(const MouseEvent& event)
{
    const EntityPtr& e = m_hoveredEntity;
    // plain means an entity that is not an adorner. With nothing under the cursor, plain, visible
    // and locked are all false.
    const bool plain = e && !isAdorner(e);
    const bool visible = e && e->isVisible();
    const bool locked = e && e->isLocked();
    const bool ctrlOnly = IsCtrlOnly(event.modifiers);

    // Without Ctrl, a visible plain entity starts an entity drag. If it is locked, the state still
    // becomes DraggingEntity but no press is emitted, so its moves and release are still reported.
    if (plain && !ctrlOnly) {
        if (visible)
            SetStateAndEmit(State::DraggingEntity, locked ? CursorHold : int(Qt::SizeAllCursor),
                            locked ? 0 : int(MouseAction::EntityPress), ctrlOnly);
        else
            SetStateAndEmit(State::SelectingBox, CursorKeep, MouseAction::SelectBoxPress, ctrlOnly);
    } else if (!visible && !ctrlOnly) {
        // Reached without Ctrl when there is nothing under the cursor or the entity is an
        // invisible adorner.
        SetStateAndEmit(State::SelectingBox, CursorKeep, MouseAction::SelectBoxPress, ctrlOnly);
    } else if (ctrlOnly && !IsHandleHit(m_hoveredHit)) {
        // Ctrl alone pans unless a subclass reports a handle hit. The cursor is a closed hand over
        // empty space or an adorner; over a plain entity it is the normal cursor, or is left as it
        // is when the entity is locked.
        int cursor = Qt::ClosedHandCursor;
        if (plain)
            cursor = locked ? CursorHold : CursorRestore;
        SetStateAndEmit(State::Panning, cursor, MouseAction::PanPress, ctrlOnly);
    } else if (e && isAdorner(e)) {
        // A visible adorner without Ctrl, or with Ctrl when IsHandleHit reports a handle.
        SetStateAndEmit(State::DraggingAdorner, CursorKeep, MouseAction::AdornerPress, ctrlOnly);
    } else {
        // The remaining cases, such as Ctrl on a reported handle of a plain entity, keep the state
        // and emit nothing.
        SetStateAndEmit(m_state, CursorKeep, 0, ctrlOnly);
    }
}

void MouseHandler::OnMouseMove(const MouseEvent& event)
{
    const bool ctrlOnly = IsCtrlOnly(event.modifiers);
    switch (m_state) {
    case State::Idle:
        // Idle moves emit nothing; only a subclass's hover cursor can change.
        UpdateHoverCursor(m_hoveredHit, event.modifiers);
        break;
    case State::DraggingEntity:
        // During an entity drag, a locked entity under the cursor holds the cursor request.
        SetStateAndEmit(m_state, m_hoveredEntity && m_hoveredEntity->isLocked() ? CursorHold : CursorKeep,
                        MouseAction::EntityMove, ctrlOnly);
        break;
    case State::SelectingBox:
        SetStateAndEmit(m_state, CursorKeep, MouseAction::SelectBoxMove, ctrlOnly);
        break;
    case State::Panning:
        SetStateAndEmit(m_state, Qt::ClosedHandCursor, MouseAction::PanMove, ctrlOnly);
        break;
    case State::DraggingAdorner:
        SetStateAndEmit(m_state, CursorKeep, MouseAction::AdornerMove, ctrlOnly);
        break;
    }
}

void MouseHandler::OnMouseRelease(const MouseEvent& event)
{
    const bool ctrlOnly = IsCtrlOnly(event.modifiers);
    int code = 0;
    switch (m_state) {
    case State::DraggingAdorner:
        code = MouseAction::AdornerRelease;
        break;
    case State::Panning: {
        const EntityPtr& e = m_hoveredEntity;
        // A press at (100, 100) and a release at (102, 97) are within the 3-pixel slop on both
        // axes; a release at (104, 100) is not.
        const bool still = std::abs(m_pressPosition.x() - m_currentPosition.x()) <= kClickSlopPixels
                           && std::abs(m_pressPosition.y() - m_currentPosition.y()) <= kClickSlopPixels;
        const bool clickable = e && !isAdorner(e) && e->isVisible() && !e->isLocked();
        // Ctrl is read at release. A still Ctrl-click on a visible, unlocked plain entity is
        // reported as EntityPress so it can be selected; otherwise the pan ends.
        code = still && clickable && ctrlOnly ? MouseAction::EntityPress : MouseAction::PanRelease;
        break;
    }
    case State::DraggingEntity:
        code = MouseAction::EntityRelease;
        break;
    case State::SelectingBox:
        code = MouseAction::SelectBoxRelease;
        break;
    case State::Idle:
        break;
    }
    // Every release returns to Idle and asks for the normal cursor. From Idle the code stays 0 and
    // nothing is emitted.
    SetStateAndEmit(State::Idle, CursorRestore, code, ctrlOnly);
}

void MouseHandler::OnWheel(const MouseEvent& event)
{
    if (!m_mouseHelper)
        return;
    // One notch (delta 120) from level 50 gives 54, and a notch back gives 46; the level is not
    // clamped here.
    const double base = m_mouseHelper->zoomLevel ? m_mouseHelper->zoomLevel() : kDefaultZoomLevel;
    const double level = base + event.delta / kWheelDeltaPerLevel;
    // The zoom keeps the unrounded event.pos under the cursor. Without the setter, the wheel does
    // nothing.
    if (m_mouseHelper->setZoomLevel)
        m_mouseHelper->setZoomLevel(level, event.pos);
}

// The base handler claims no entity or adorner as its own, reports no handle hits and sets no
// hover cursor.
bool MouseHandler::IsOwnEntity(const EntityPtr&) const
{
    return false;
}

bool MouseHandler::IsOwnAdorner(const EntityPtr&) const
{
    return false;
}

// With this false, Ctrl over anything, adorners included, pans in the base handler.
bool MouseHandler::IsHandleHit(const std::shared_ptr<HitPoint>&) const
{
    return false;
}

void MouseHandler::UpdateHoverCursor(const std::shared_ptr<HitPoint>&, int)
{
}

} // namespace quanvel::view
