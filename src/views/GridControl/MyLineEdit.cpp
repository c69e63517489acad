#include "src/views/GridControl/MyLineEdit.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace quanvel {

MyLineEdit::MyLineEdit(QWidget* parent) : QLineEdit(parent) {}

bool MyLineEdit::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The field would take the key for an empty text undo; left unclaimed,
        // it reaches the shortcut.
        if ((key->matches(QKeySequence::Undo) && !isUndoAvailable())
            || (key->matches(QKeySequence::Redo) && !isRedoAvailable())) {
            event->ignore();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void MyLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    emit focusGained();
}

void MyLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit focusLost();
}

} // namespace quanvel
