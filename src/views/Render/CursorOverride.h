#pragma once

#include <QPointer>
#include <QWidget>

namespace quanvel::view {

// The cursor a mouse handler shows: set on its view widget or, without a
// target, pushed as the application's override cursor. Only one cursor is
// ever in force: a new one first undoes the previous.
class CursorOverride
{
public:
    static constexpr const char* kRotateCursorImage = ":/Resources/Cursors/rotate_win.png";
    static constexpr double kRotateCursorPixelRatio = 1.75;

    void setShape(int shape);
    void setRotateCursor();
    // Back to the normal cursor, whether or not one was set.
    void restore();
    void setTarget(QWidget* widget);

    bool isActive() const { return m_active; }

private:
    void apply(const QCursor& cursor);

    bool m_active = false;
    // A view can go before its handler: its cursor then needs no undoing, and
    // the application's cursor must not be touched in its place.
    bool m_hasTarget = false;
    QPointer<QWidget> m_target;
};

} // namespace quanvel::view
