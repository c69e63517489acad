#pragma once

#include "src/views/GridControl/IconPropertyImpl.h"

namespace quanvel {

// Page button of the tab tool bar: a checkable text button whose text turns
// bold and underlined while checked. Given pictures for both themes it behaves
// as an icon button instead (the main-menu button).
class TabPropertyImpl : public IconPropertyImpl
{
    Q_OBJECT
    Q_PROPERTY(QVariant squish_display_value READ squish_get_display_value WRITE squish_set_display_value)
    Q_PROPERTY(QVariant squish_bound_value READ squish_get_bound_value WRITE squish_set_bound_value)
    Q_PROPERTY(bool squish_has_focus READ squish_get_has_focus WRITE squish_set_has_focus)

public:
    explicit TabPropertyImpl(const QString& name);
    ~TabPropertyImpl() override;

    // Sets the text; with pictures for both themes the tab becomes a
    // non-checkable icon button.
    void setTabText(const QString& text, const IconRenderer& renderer);

    // IBindablePropertyImpl
    void squish_set_display_value(QVariant value) override;
    QVariant squish_get_display_value() const override;
    void applyTheme(const UiTypes::UiTheme& theme) override;
    int propertyType() const override;
    bool onSetBoundValue(const QVariant& value) override;

private:
    bool showsIcons() const { return iconRenderer().hasIcons(); }
    void restyleTab(bool checked);

    bool m_dayLook = true;
};

} // namespace quanvel
