#pragma once

#include "src/views/GridControl/IBindablePropertyImpl.h"

#include <QComboBox>
#include <QStringList>

namespace quanvel {

// Drop-down list of text options; the bound value is the chosen option's text.
// Besides value changes it reports the row under the pointer or keyboard cursor
// while the list is open (ItemHighlighted).
class ComboBoxPropertyImpl : public QComboBox, public IBindablePropertyImpl
{
    Q_OBJECT
    Q_PROPERTY(QVariant squish_display_value READ squish_get_display_value WRITE squish_set_display_value)
    Q_PROPERTY(QVariant squish_bound_value READ squish_get_bound_value WRITE squish_set_bound_value)
    Q_PROPERTY(bool squish_has_focus READ squish_get_has_focus WRITE squish_set_has_focus)

public:
    explicit ComboBoxPropertyImpl(const QString& name);
    ~ComboBoxPropertyImpl() override;

    // Replaces the options and selects the first, without any event.
    void setOptions(const QStringList& options);

    void showPopup() override;
    void hidePopup() override;

    // IBindablePropertyImpl
    void squish_set_display_value(QVariant value) override;
    QVariant squish_get_display_value() const override;
    QVariant boundValue() const override;
    void applyTheme(const UiTypes::UiTheme& theme) override;
    void setControlEnabled(bool enabled, bool resetValue) override;
    QWidget* widget() override { return this; }
    bool onSetBoundValue(const QVariant& value) override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Qt::FocusPolicy m_savedFocusPolicy = Qt::StrongFocus;
    bool m_day = true;
    bool m_popupShown = false;
};

} // namespace quanvel
