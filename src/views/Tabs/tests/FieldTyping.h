#pragma once

// A number typed into a panel's line-edit field as a user types it: a click
// into the field (which selects its text), the keys, then Return.

#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BoundPropertiesGrid.h"
#include "src/views/GridControl/LineEditPropertyImpl.h"
#include "src/views/GridControl/MyLineEdit.h"

#include <QString>
#include <QTest>

namespace quanvel::test {

inline MyLineEdit* lineEditOf(BoundPropertiesGrid* grid, const char* name)
{
    BindableProperty* property = grid->property(QString::fromLatin1(name));
    auto* control = property != nullptr ? dynamic_cast<LineEditPropertyImpl*>(property->control()) : nullptr;
    return control != nullptr ? control->textField() : nullptr;
}

// False when the field is missing or never took the focus.
inline bool typeIntoField(BoundPropertiesGrid* grid, const char* name, const QString& text)
{
    MyLineEdit* edit = lineEditOf(grid, name);
    if (edit == nullptr)
        return false;
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
    if (!QTest::qWaitFor([edit] { return edit->hasFocus() && edit->selectedText() == edit->text(); }, 10000))
        return false;
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    return true;
}

} // namespace quanvel::test
