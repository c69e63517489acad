#pragma once

#include <QTest>
#include <QWidget>

namespace quanvel::test {

// A left click in the middle of a widget, as a user clicks a button or a box.
inline void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

} // namespace quanvel::test
