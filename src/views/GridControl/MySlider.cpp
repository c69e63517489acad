/*
 * Slider in the default or a given orientation whose focus signals are emitted after QSlider has
 * handled the focus event.
 */
#include "src/views/GridControl/MySlider.h"

namespace quanvel {

MySlider::MySlider(QWidget* parent) : QSlider(parent) {}

MySlider::MySlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {}

void MySlider::focusInEvent(QFocusEvent* event)
{
    QSlider::focusInEvent(event);
    emit focusGained();
}

void MySlider::focusOutEvent(QFocusEvent* event)
{
    QSlider::focusOutEvent(event);
    emit focusLost();
}

} // namespace quanvel
