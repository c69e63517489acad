#pragma once

#include "src/views/Render/CursorOverride.h"
#include "src/views/Render/Entity.h"
#include "src/views/Render/MouseAction.h"
#include "src/views/Render/MouseEvent.h"
#include "src/views/Render/MouseHelper.h"

#include <QObject>
#include <QPoint>

#include <cstdint>
#include <memory>

namespace quanvel::view {

struct HitPoint;

// Turns a view's raw mouse events into MouseAction records for its adapter:
// a press on an entity starts an entity drag, on a handle a handle drag, with
// Ctrl alone a pan, elsewhere a rubber band; moves continue it and the release
// ends it. The handler also sets the cursor and zooms with the wheel through
// its MouseHelper. It changes no model data itself.
class MouseHandler : public QObject
{
    Q_OBJECT

public:
    // Cursor requests beyond the toolkit's own shapes.
    static constexpr int CursorKeep = 1000;    // leave everything as it is
    static constexpr int CursorRestore = 1001; // the normal cursor
    static constexpr int CursorRotate = 1002;  // the rotate cursor
    static constexpr int CursorHold = 1003;    // leave the cursor, but remember the request

    // Modifier bits of a MouseEvent.
    static constexpr int kShiftBit = 1;
    static constexpr int kCtrlBit = 4;
    static constexpr int kAltBit = 8;

    // A Ctrl-press on an entity released within this many pixels on both
    // axes is a click that selects it, not a pan.
    static constexpr int kClickSlopPixels = 3;

    // Zoom levels per unit of wheel delta: a standard notch (120) is 4 levels.
    static constexpr double kWheelDeltaPerLevel = 30.0;
    // The level the wheel starts from when the adapter gives none.
    static constexpr double kDefaultZoomLevel = 50.0;

    explicit MouseHandler(QObject* parent = nullptr);
    ~MouseHandler() override;

    void setMouseHelper(std::shared_ptr<MouseHelper> helper) { m_mouseHelper = std::move(helper); }
    const std::shared_ptr<MouseHelper>& mouseHelper() const { return m_mouseHelper; }
    void setViewId(std::uint64_t id) { m_viewId = id; }
    std::uint64_t viewId() const { return m_viewId; }
    CursorOverride& cursor() { return m_cursor; }
    int cursorCode() const { return m_cursorCode; }

    // Shows the cursor for a request (a toolkit shape or one of the codes
    // above) unless it is the one already shown; emits nothing.
    void ApplyCursor(int request);

    static bool IsCtrlOnly(int modifiers) { return modifiers == kCtrlBit; }

public slots:
    void HandleMouseEvent(const quanvel::view::MouseEvent& event);

signals:
    void MouseAction(quanvel::view::MouseAction action);

protected:
    enum class State
    {
        Idle,
        DraggingEntity,
        SelectingBox,
        Panning,
        DraggingAdorner,
    };

    virtual void OnDoubleClick(const MouseEvent& event);
    virtual void OnMouseMove(const MouseEvent& event);
    virtual void OnMousePress(const MouseEvent& event);
    virtual void OnMouseRelease(const MouseEvent& event);
    virtual void OnWheel(const MouseEvent& event);
    virtual bool IsOwnEntity(const EntityPtr& entity) const;
    virtual bool IsOwnAdorner(const EntityPtr& entity) const;
    virtual bool IsHandleHit(const std::shared_ptr<HitPoint>& hit) const;
    virtual void UpdateHoverCursor(const std::shared_ptr<HitPoint>& hit, int modifiers);

    // Stores the state, applies the cursor request and, for a code other
    // than 0, emits the action.
    void SetStateAndEmit(State state, int cursorRequest, int code, bool ctrl);

    State state() const { return m_state; }
    const EntityPtr& hoveredEntity() const { return m_hoveredEntity; }
    const std::shared_ptr<HitPoint>& hoveredHit() const { return m_hoveredHit; }
    QPoint pressPosition() const { return m_pressPosition; }
    QPoint currentPosition() const { return m_currentPosition; }

private:
    std::shared_ptr<HitPoint> hitTestAt(QPoint pixel);

    std::shared_ptr<MouseHelper> m_mouseHelper;
    QPoint m_pressPosition;
    QPoint m_currentPosition;
    QPoint m_moveDelta;
    std::shared_ptr<HitPoint> m_hoveredHit;
    EntityPtr m_hoveredEntity;
    std::uint64_t m_viewId = 0;
    State m_state = State::Idle;
    CursorOverride m_cursor;
    int m_cursorCode = CursorRestore;
    bool m_hitTestFailureReported = false;
};

} // namespace quanvel::view
