#pragma once

#include <QLineEdit>

namespace quanvel {

// Text field that reports focus changes after its own focus handling, and
// leaves the undo and redo keys to the window's shortcuts (the project's undo
// and redo) while it has no text edit of its own to undo or redo, as after a
// committed value.
class MyLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit MyLineEdit(QWidget* parent = nullptr);

signals:
    void focusGained();
    void focusLost();

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace quanvel
