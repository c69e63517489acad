#pragma once

#include <QMetaType>
#include <QPointF>

namespace quanvel::view {

// A view's mouse or wheel event as the mouse handlers read it.
struct MouseEvent
{
    int type = 0;      // QEvent type: 2 press, 3 release, 4 double-click, 5 move, 31 wheel
    int modifiers = 0; // Shift 1, Ctrl 4, Alt 8; nothing else
    QPointF pos;       // widget pixels
    QPointF globalPos;
    int buttons = 0;
    int timestamp = 0;
    int delta = 0; // wheel only: 120 per notch of a standard wheel
    QPointF windowPos;
    int button = 0;
};

} // namespace quanvel::view

Q_DECLARE_METATYPE(quanvel::view::MouseEvent)
