#pragma once

#include "src/views/GridControl/IBindablePropertyImpl.h"
#include "src/views/GridControl/UnitType.h"

#include <QLocale>
#include <QString>
#include <QWidget>

class QLabel;

namespace quanvel {

class MyLineEdit;

// One-line field for a text or a number, with the unit label to its right.
// Numbers are held in model (SI) units and shown in the user's units; a typed
// number is committed when the field loses focus (or on Return), clamped to the
// limits and formatted to the precision.
class LineEditPropertyImpl : public QWidget, public IBindablePropertyImpl
{
    Q_OBJECT
    Q_PROPERTY(QVariant squish_display_value READ squish_get_display_value WRITE squish_set_display_value)
    Q_PROPERTY(QVariant squish_bound_value READ squish_get_bound_value WRITE squish_set_bound_value)
    Q_PROPERTY(bool squish_has_focus READ squish_get_has_focus WRITE squish_set_has_focus)

public:
    explicit LineEditPropertyImpl(const QString& name);
    ~LineEditPropertyImpl() override;

    // Called once, right after construction.
    void setUnitType(UnitType type);
    void setMaxLength(int length);
    // Limits in model units; each must stay on its side of the other.
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    // Decimals shown while the field does not have focus.
    void setPrecision(int precision);

    UnitType unitType() const { return m_unitType; }
    MyLineEdit* textField() const { return m_edit; }
    QLabel* unitLabelWidget() const { return m_label; }

    // IBindablePropertyImpl
    void squish_set_display_value(QVariant value) override;
    QVariant squish_get_display_value() const override;
    QVariant boundValue() const override;
    void applyTheme(const UiTypes::UiTheme& theme) override;
    void setControlEnabled(bool enabled, bool resetValue) override;
    QWidget* widget() override { return this; }
    bool onSetBoundValue(const QVariant& value) override;

public slots:
    // Shows the field's value in the newly chosen units. No event: the model
    // keeps its value.
    void handleUnitsChanged();
    // The unit setting the field follows: temperature units for temperatures,
    // measurement units otherwise (0 or 1).
    int indexOfEventEnumeration() const;
    bool doesRequireConversion() const;

protected:
    QWidget* focusTarget() const override;

private:
    bool isNumeric() const { return m_unitType != UnitType::Text; }
    // The widget's locale, never with group separators: they would make the
    // shown text unreadable as a number.
    QLocale numberLocale() const;
    QString formatValue(double value) const;
    // Six significant digits, for editing; a tiny number shows as 0 rather
    // than in scientific notation.
    QString formatForEditing(double value) const;
    // The shown text as a finite number; false when it cannot be read.
    bool readNumber(const QString& text, double* number) const;
    double toDisplay(double model) const;
    double toModel(double display) const;

    void handleFocusGained();
    void handleFocusLost();
    void handleReturnPressed();

    MyLineEdit* m_edit = nullptr;
    QLabel* m_label = nullptr;
    UnitType m_unitType = UnitType::Text;
    int m_precision = 2;
    double m_minimum;
    double m_maximum;
    QString m_textAtFocusIn;
    // Model units: converted for display only, so that switching the units
    // there and back does not change it by the rounding of the shown text.
    double m_value = 0.0;
    Qt::FocusPolicy m_savedFocusPolicy = Qt::StrongFocus;
    bool m_edited = false;
};

} // namespace quanvel
