#include "src/views/Adapters/WaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace quanvel {

WaitCursor::WaitCursor(bool shown) : m_shown(shown)
{
    // The platform takes the cursor at once: the event loop is not needed.
    if (m_shown)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    if (m_shown)
        QApplication::restoreOverrideCursor();
}

} // namespace quanvel
