/*
 * Sets up the grid's push button to grow sideways with a minimum height of 30 and to take focus
 * only by Tab. It emits its focus signals before the base class handles the focus event.
 */
#include "src/views/GridControl/MyPropertyButton.h"

#include <QKeyEvent>

namespace quanvel {

MyPropertyButton::MyPropertyButton(QWidget* parent) : QPushButton(parent)
{
    setMinimumHeight(30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void MyPropertyButton::focusInEvent(QFocusEvent* event)
{
    emit focusGained();
    // A null event only emits the signal and skips the base handler.
    if (event != nullptr)
        QPushButton::focusInEvent(event);
}

void MyPropertyButton::focusOutEvent(QFocusEvent* event)
{
    emit focusLost();
    if (event != nullptr)
        QPushButton::focusOutEvent(event);
}

void MyPropertyButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The click runs at once on the press, and the accepted event never reaches the base class
        // for these three keys.
        click();
        event->accept();
        return;
    default:
        QPushButton::keyPressEvent(event);
    }
}

} // namespace quanvel
