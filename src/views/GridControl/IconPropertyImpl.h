#pragma once

#include "src/views/GridControl/IBindablePropertyImpl.h"
#include "src/views/GridControl/IconRenderer.h"
#include "src/views/GridControl/MyPropertyButton.h"

namespace quanvel {

// Push button that shows nothing but an icon; the picture follows the theme,
// the checked state, hovering, the enabled state and a "selected" mark set by
// its owner. The bound value is the checked state.
class IconPropertyImpl : public MyPropertyButton, public IBindablePropertyImpl
{
    Q_OBJECT
    Q_PROPERTY(QVariant squish_display_value READ squish_get_display_value WRITE squish_set_display_value)
    Q_PROPERTY(QVariant squish_bound_value READ squish_get_bound_value WRITE squish_set_bound_value)
    Q_PROPERTY(bool squish_has_focus READ squish_get_has_focus WRITE squish_set_has_focus)

public:
    explicit IconPropertyImpl(const QString& name);
    ~IconPropertyImpl() override;

    // Takes a copy of the renderer's pictures and theme and the checkable flag.
    // The picture shows from the next refresh on (the first theme change).
    void setIconRenderer(const IconRenderer& renderer, bool checkable);
    const IconRenderer& iconRenderer() const { return m_renderer; }

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    // IBindablePropertyImpl
    void squish_set_display_value(QVariant value) override;
    QVariant squish_get_display_value() const override;
    QVariant boundValue() const override;
    void applyTheme(const UiTypes::UiTheme& theme) override;
    void setControlEnabled(bool enabled, bool resetValue) override;
    QWidget* widget() override { return this; }
    bool onSetBoundValue(const QVariant& value) override;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

    // Shows the picture for the current situation: selected outranks disabled,
    // disabled outranks hovered; checked gives the On state.
    void refreshIcon(bool checked);

private:
    IconRenderer m_renderer;
    Qt::FocusPolicy m_savedFocusPolicy = Qt::TabFocus;
    bool m_selected = false;
    bool m_hovered = false;
    // What the last refresh showed (mode, then 1 for On); -1 for nothing yet.
    int m_shownMode = -1;
    bool m_shownChecked = false;
};

} // namespace quanvel
