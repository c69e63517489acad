#pragma once

#include "src/data/UiTypes.h"
#include "src/views/GridControl/BoundPropertyEvent.h"
#include "src/views/GridControl/ISquishInterface.h"

#include <QString>
#include <QVariant>

class QWidget;

namespace quanvel {

class IBindablePropertyEventListener;

// The contract of every control of the property grid. A control class derives
// from its toolkit widget first and from this second, so the same object is the
// widget and the bindable control; deleting it deletes the whole widget.
//
// Each control class also declares the test properties, as:
//   Q_PROPERTY(QVariant squish_display_value READ squish_get_display_value WRITE squish_set_display_value)
//   Q_PROPERTY(QVariant squish_bound_value READ squish_get_bound_value WRITE squish_set_bound_value)
//   Q_PROPERTY(bool squish_has_focus READ squish_get_has_focus WRITE squish_set_has_focus)
class IBindablePropertyImpl : public ISquishInterface
{
public:
    ~IBindablePropertyImpl() override = default;

    QVariant squish_get_display_value() const override = 0;
    // Applies the value like setBoundValue with notification, so that a test
    // that writes the bound value drives the model like a user edit.
    void squish_set_bound_value(QVariant value) override;
    QVariant squish_get_bound_value() const override;
    void squish_set_has_focus(bool focus) override;
    bool squish_get_has_focus() const override;

    // True gives the focus widget keyboard focus (reason "other"); false clears it.
    virtual void setControlFocus(bool focus);
    virtual bool controlHasFocus() const;
    // The current value in model units.
    virtual QVariant boundValue() const = 0;
    // Restyles for the theme; only Day (1) is told apart, anything else is Night.
    virtual void applyTheme(const UiTypes::UiTheme& theme) = 0;
    // Disabling with reset puts the control back to its empty or default value
    // without an event.
    virtual void setControlEnabled(bool enabled, bool resetValue) = 0;
    virtual QWidget* widget() = 0;
    virtual int propertyType() const { return m_kind; }
    // Type-checks and shows a model value; true when accepted. Sends no event.
    virtual bool onSetBoundValue(const QVariant& value) = 0;

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    void setEventListener(IBindablePropertyEventListener* listener) { m_listener = listener; }

    // The one way a control reports. Dropped without a listener or while a
    // value is applied programmatically. ValueChanged carries the bound value
    // (the argument is not used), focus events an invalid variant,
    // ItemHighlighted the given row.
    void notifyEvent(BoundPropertyEvent code, const QVariant& value = QVariant());

    // Applies a model value with events suppressed; with notify, an accepted
    // value is then reported once as ValueChanged. Returns whether it was accepted.
    bool setBoundValue(const QVariant& value, bool notify);

protected:
    explicit IBindablePropertyImpl(int kind) : m_kind(kind) {}

    // The opening of every control's constructor: an empty name is refused
    // (throws) before the control takes it as its own and as its object name,
    // by which tests find it.
    void takeName(QWidget& control, const QString& name);

    // The widget that takes keyboard focus; the control itself unless a
    // compound control hands the focus to one of its parts.
    virtual QWidget* focusTarget() const;

    // A fault the control logs and survives (a wrong value type, an unknown
    // label), reported under the control's own source name.
    static void reportFault(const char* source, const char* text, const char* function, int line);

    // True while the program changes the control, so that the toolkit signals
    // it raises are not taken for user actions.
    bool isUpdating() const { return m_updating; }

    // Sets the updating flag for the lifetime of the guard; restores the
    // previous state, so guards may nest.
    class UpdatingGuard
    {
    public:
        explicit UpdatingGuard(IBindablePropertyImpl& control)
            : m_control(control), m_previous(control.m_updating)
        {
            control.m_updating = true;
        }
        ~UpdatingGuard() { m_control.m_updating = m_previous; }
        UpdatingGuard(const UpdatingGuard&) = delete;
        UpdatingGuard& operator=(const UpdatingGuard&) = delete;

    private:
        IBindablePropertyImpl& m_control;
        bool m_previous;
    };

private:
    int m_kind;
    bool m_updating = false;
    IBindablePropertyEventListener* m_listener = nullptr;
    QString m_name;
};

} // namespace quanvel
