#pragma once

#include "src/views/Adapters/IAppThemeListener.h"
#include "src/views/GridControl/UnitType.h"

#include <QPointer>
#include <QString>
#include <QVariant>

class QAbstractButton;
class QKeySequence;
class QStringList;
class QWidget;

namespace quanvel {

class IBindablePropertyEventListener;
class IBindablePropertyImpl;
class IconRenderer;

// One named editor of the property grid: owns exactly one control and forwards
// to it. Panels create properties with the factories, bind them to their grid
// and then reach them by name only.
//
// Every factory returns a new object that the caller owns, or raises a standard
// exception (logged, with the factory's name) and leaves nothing behind.
class BindableProperty : public IAppThemeListener
{
public:
    // Builds the control of the kind (a BindablePropertyType) under the name.
    BindableProperty(int kind, const QString& name);
    ~BindableProperty() override;
    BindableProperty(const BindableProperty&) = delete;
    BindableProperty& operator=(const BindableProperty&) = delete;

    void onThemeChanged(const UiTypes::UiTheme& theme) override;

    // A plain push button of the grid's look, not bindable: object name, text
    // and checkable flag set.
    static QAbstractButton* createButton(const QString& name, const QString& text, bool checkable);
    // A text or number field; the limits are in model units.
    static BindableProperty* createLineEdit(const QString& name, UnitType unitType, int maxLength,
                                            double minimum, double maximum, int precision);
    static BindableProperty* createColorPickerButton(const QString& name);
    // The button copies the renderer's pictures and theme; the shortcut is set
    // only when it is not empty.
    static BindableProperty* createIconButton(const QString& name, const IconRenderer& renderer, bool checkable,
                                              const QKeySequence& shortcut);
    // A text tab, or an icon button when the renderer has pictures for both themes.
    static BindableProperty* createTabButton(const QString& name, const QString& text, const IconRenderer& renderer,
                                             const QKeySequence& shortcut);
    // Empty until setComboBoxOptions.
    static BindableProperty* createComboBox(const QString& name);
    static BindableProperty* createMultiLineEdit(const QString& name, int maxLength);
    static BindableProperty* createSlider(const QString& name, int minimum, int maximum);
    static BindableProperty* createToggleSwitch(const QString& name, const QString& offLabel, const QString& onLabel);

    QString name() const;
    int propertyType() const;
    // The control's value in model units.
    QVariant value() const;
    // The control's widget, for the caller to place in a layout.
    QWidget* widget() const;
    void setEnabled(bool enabled, bool resetValue);
    void setFocus(bool focus);
    // With notify false nothing is reported, whatever the control's own signals do.
    bool setBoundValue(const QVariant& value, bool notify);
    // Null detaches.
    void setEventListener(IBindablePropertyEventListener* listener);
    // Replaces a combo box's options without events; logged and ignored for
    // any other kind of control.
    void setComboBoxOptions(const QStringList& options);
    // Marks an icon, tab or colour-picker button as selected; logged and
    // ignored for any other kind of control.
    void setSelected(bool selected);

    IBindablePropertyImpl* control() const { return m_control; }

private:
    IBindablePropertyImpl* m_control = nullptr;
    // The control's widget side: a parent that deletes it first leaves nothing
    // for this object to delete.
    QPointer<QWidget> m_widget;
};

} // namespace quanvel
