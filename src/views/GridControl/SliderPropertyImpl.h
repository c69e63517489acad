#pragma once

#include "src/views/GridControl/IBindablePropertyImpl.h"

#include <QWidget>

namespace quanvel {

class MyPropertyButton;
class MySlider;

// Whole number within a range: a horizontal slider between a "-" and a "+"
// button. Every change, by dragging, stepping or clicking, is reported at once.
class SliderPropertyImpl : public QWidget, public IBindablePropertyImpl
{
    Q_OBJECT
    Q_PROPERTY(QVariant squish_display_value READ squish_get_display_value WRITE squish_set_display_value)
    Q_PROPERTY(QVariant squish_bound_value READ squish_get_bound_value WRITE squish_set_bound_value)
    Q_PROPERTY(bool squish_has_focus READ squish_get_has_focus WRITE squish_set_has_focus)

public:
    explicit SliderPropertyImpl(const QString& name);
    ~SliderPropertyImpl() override;

    // Throws std::logic_error (after logging it) unless minimum < maximum.
    void configure(int minimum, int maximum);

    MyPropertyButton* subtractButton() const { return m_subtract; }
    MySlider* slider() const { return m_slider; }
    MyPropertyButton* addButton() const { return m_add; }

    // IBindablePropertyImpl
    void squish_set_display_value(QVariant value) override;
    QVariant squish_get_display_value() const override;
    QVariant boundValue() const override;
    void applyTheme(const UiTypes::UiTheme& theme) override;
    void setControlEnabled(bool enabled, bool resetValue) override;
    QWidget* widget() override { return this; }
    bool onSetBoundValue(const QVariant& value) override;

protected:
    QWidget* focusTarget() const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    MyPropertyButton* m_subtract = nullptr;
    MySlider* m_slider = nullptr;
    MyPropertyButton* m_add = nullptr;
    Qt::FocusPolicy m_savedFocusPolicy = Qt::TabFocus;
};

} // namespace quanvel
