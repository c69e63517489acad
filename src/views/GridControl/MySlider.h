#pragma once

#include <QSlider>

namespace quanvel {

// Slider that reports focus changes after its own focus handling.
class MySlider : public QSlider
{
    Q_OBJECT

public:
    explicit MySlider(QWidget* parent = nullptr);
    explicit MySlider(Qt::Orientation orientation, QWidget* parent = nullptr);

signals:
    void focusGained();
    void focusLost();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace quanvel
