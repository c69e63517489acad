#pragma once

// The toolkit drops a mouse move to where the pointer already is, and the
// pointer is the process's: a test run before in the same process (the whole
// program, or --gtest_repeat) may have left it at the very point of a window
// at the same place to which a test moves first, and the widget there would
// never see the mouse arrive. Put beside that point first, the pointer's move
// to it is a move.

#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace quanvel::test {

inline void placeMouseBeside(QWidget* widget, QPoint point)
{
    QTest::mouseMove(widget, point + QPoint(1, 1));
}

inline void placeMouseBeside(QWindow* window, QPoint point)
{
    QTest::mouseMove(window, point + QPoint(1, 1));
}

} // namespace quanvel::test
