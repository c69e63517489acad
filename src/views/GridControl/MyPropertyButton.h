#pragma once

#include <QPushButton>

namespace quanvel {

// Push button of the property grid: reports focus changes, and clicks at once
// on Return, Enter or Space (on the press, not the release).
class MyPropertyButton : public QPushButton
{
    Q_OBJECT

public:
    explicit MyPropertyButton(QWidget* parent = nullptr);

signals:
    void focusGained();
    void focusLost();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace quanvel
