#pragma once

#include "src/views/GridControl/IBindablePropertyImpl.h"

#include <QColor>
#include <QWidget>

#include <memory>

class QColorDialog;
class QLabel;

namespace quanvel {

class IconPropertyImpl;

// A colour: a narrow strip painted in the chosen colour beside an icon button
// that opens the colour dialog (parentless and modal). The bound value is a
// QColor; its alpha is carried but not shown.
class ColorPickerPropertyImpl : public QWidget, public IBindablePropertyImpl
{
    Q_OBJECT
    Q_PROPERTY(QVariant squish_display_value READ squish_get_display_value WRITE squish_set_display_value)
    Q_PROPERTY(QVariant squish_bound_value READ squish_get_bound_value WRITE squish_set_bound_value)
    Q_PROPERTY(bool squish_has_focus READ squish_get_has_focus WRITE squish_set_has_focus)

public:
    explicit ColorPickerPropertyImpl(const QString& name);
    ~ColorPickerPropertyImpl() override;

    // Paints the strip; an invalid colour is ignored.
    void updateChosenColor(const QColor& color);
    void setSelected(bool selected);

    QLabel* strip() const { return m_strip; }
    IconPropertyImpl* button() const { return m_button; }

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseColor();

    QColor m_color{QStringLiteral("#ff8632")};
    std::unique_ptr<QColorDialog> m_dialog;
    Qt::FocusPolicy m_savedFocusPolicy = Qt::TabFocus;
    QLabel* m_strip = nullptr;
    IconPropertyImpl* m_button = nullptr;
};

} // namespace quanvel
