#pragma once

#include "src/views/GridControl/IBindablePropertyImpl.h"
#include "src/views/GridControl/MyPropertyButton.h"

#include <QString>

class QPropertyAnimation;

namespace quanvel {

// Two-state switch for a boolean, drawn by itself: with the labels "OFF" and
// "ON" a 35 x 20 slide switch whose knob moves across in 120 ms, with any other
// labels a 24-pixel-high selector showing both labels. A click, or Space,
// Return or Enter while focused, toggles it and reports at once.
class ToggleSwitchPropertyImpl : public MyPropertyButton, public IBindablePropertyImpl
{
    Q_OBJECT
    Q_PROPERTY(int offset READ offset WRITE setOffset)
    Q_PROPERTY(QVariant squish_display_value READ squish_get_display_value WRITE squish_set_display_value)
    Q_PROPERTY(QVariant squish_bound_value READ squish_get_bound_value WRITE squish_set_bound_value)
    Q_PROPERTY(bool squish_has_focus READ squish_get_has_focus WRITE squish_set_has_focus)

public:
    explicit ToggleSwitchPropertyImpl(const QString& name);
    ~ToggleSwitchPropertyImpl() override;

    // Throws std::logic_error for an empty label. Labels other than both
    // defaults give the wide selector.
    void setLabels(const QString& offLabel, const QString& onLabel);

    // The knob's horizontal centre in pixels, driven by the animation.
    int offset() const { return m_offset; }
    void setOffset(int offset);

    // IBindablePropertyImpl
    void squish_set_display_value(QVariant value) override;
    QVariant squish_get_display_value() const override;
    QVariant boundValue() const override;
    void applyTheme(const UiTypes::UiTheme& theme) override;
    void setControlEnabled(bool enabled, bool resetValue) override;
    QWidget* widget() override { return this; }
    bool onSetBoundValue(const QVariant& value) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isSmallSwitch() const;
    void handleClicked(bool checked);
    // Starts the knob's slide towards the state on the next turn of the event loop.
    void scheduleKnobAnimation(bool on);
    void animateKnob(bool on);
    void paintSmallSwitch();
    void paintSelector();

    bool m_day = true;
    Qt::FocusPolicy m_savedFocusPolicy = Qt::TabFocus;
    QString m_offLabel;
    QString m_onLabel;
    int m_offset = 0;
    int m_knobCentreY = 7;
    int m_knobBase = 14;
    QPropertyAnimation* m_animation = nullptr;
};

} // namespace quanvel
