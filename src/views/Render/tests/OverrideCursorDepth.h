#pragma once

#include <QApplication>
#include <QCursor>

#include <vector>

namespace quanvel::test {

// How many override cursors the application holds. The stack cannot be read,
// so each entry is popped, counted and put back in its order.
inline int overrideCursorDepth()
{
    int depth = 0;
    std::vector<QCursor> popped;
    while (const QCursor* c = QApplication::overrideCursor()) {
        popped.push_back(*c);
        QApplication::restoreOverrideCursor();
        ++depth;
    }
    for (auto it = popped.rbegin(); it != popped.rend(); ++it)
        QApplication::setOverrideCursor(*it);
    return depth;
}

} // namespace quanvel::test
