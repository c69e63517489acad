/*
 * Switches a mouse handler's cursor between a Qt shape, a rotate image and the normal cursor,
 * either on a target widget or on the application's override stack. apply undoes the cursor it set
 * before setting the next, so repeated changes do not pile up overrides.
 */
#include "src/views/Render/CursorOverride.h"

#include <QApplication>
#include <QCursor>
#include <QPixmap>

namespace quanvel::view {

void CursorOverride::setShape(int shape)
{
    // The int goes to Qt::CursorShape unchecked, so callers pass Qt shape values.
    apply(QCursor(static_cast<Qt::CursorShape>(shape)));
}

void CursorOverride::setRotateCursor()
{
    QPixmap picture(QString::fromLatin1(kRotateCursorImage));
    // With a ratio of 1.75 the image is drawn at its pixel size divided by 1.75 in logical pixels.
    picture.setDevicePixelRatio(kRotateCursorPixelRatio);
    apply(QCursor(picture));
}

void CursorOverride::restore()
{
    if (!m_hasTarget)
        QApplication::restoreOverrideCursor();
    else if (m_target)
        m_target->unsetCursor();
    m_active = false;
}

void CursorOverride::setTarget(QWidget* widget)
{
    m_target = widget;
    // Records whether a target was given at all, apart from whether the QPointer has since gone
    // null.
    m_hasTarget = widget != nullptr;
}

void CursorOverride::apply(const QCursor& cursor)
{
    if (m_active) {
        if (!m_hasTarget)
            QApplication::restoreOverrideCursor();
        else if (m_target)
            m_target->unsetCursor();
    }
    m_active = true;
    if (!m_hasTarget)
        QApplication::setOverrideCursor(cursor);
    else if (m_target)
        m_target->setCursor(cursor);
}

} // namespace quanvel::view
