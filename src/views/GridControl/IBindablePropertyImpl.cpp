/*
 * Common behaviour of every bindable control: the test-tool properties, focus handling through an
 * overridable focus target, fault logging, and the two routes by which a value reaches the
 * listener. notifyEvent forwards events raised by the control unless no listener is set or an
 * update is in progress. setBoundValue applies a value under UpdatingGuard and, when asked to,
 * reports one ValueChanged itself after the guard has ended.
 */
#include "src/views/GridControl/IBindablePropertyImpl.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/views/GridControl/IBindablePropertyEventListener.h"

#include <QWidget>

#include <stdexcept>

namespace quanvel {

void IBindablePropertyImpl::squish_set_bound_value(QVariant value)
{
    // notify is true, so a value set by the test tool is reported like a user commit.
    setBoundValue(value, true);
}

QVariant IBindablePropertyImpl::squish_get_bound_value() const
{
    return boundValue();
}

void IBindablePropertyImpl::squish_set_has_focus(bool focus)
{
    setControlFocus(focus);
}

bool IBindablePropertyImpl::squish_get_has_focus() const
{
    return controlHasFocus();
}

void IBindablePropertyImpl::notifyEvent(BoundPropertyEvent code, const QVariant& value)
{
    if (m_listener == nullptr || m_updating)
        return;
    switch (code) {
    case ValueChanged:
        // The value argument is ignored; the listener gets the control's current boundValue().
        m_listener->onBoundPropertyChanged(ValueChanged, m_name, boundValue());
        break;
    case FocusGained:
    case FocusLost:
        m_listener->onBoundPropertyChanged(code, m_name, QVariant());
        break;
    case ItemHighlighted:
        // Only highlighted rows pass on the caller's value.
        m_listener->onBoundPropertyChanged(ItemHighlighted, m_name, value);
        break;
    }
}

void IBindablePropertyImpl::takeName(QWidget& control, const QString& name)
{
    CheckTextEmpty(name);
    setName(name);
    control.setObjectName(name);
}

QWidget* IBindablePropertyImpl::focusTarget() const
{
    // The const_cast is needed because widget() is non-const; by default the control's own widget
    // takes focus.
    return const_cast<IBindablePropertyImpl*>(this)->widget();
}

void IBindablePropertyImpl::setControlFocus(bool focus)
{
    if (focus)
        focusTarget()->setFocus(Qt::OtherFocusReason);
    else
        focusTarget()->clearFocus();
}

bool IBindablePropertyImpl::controlHasFocus() const
{
    return focusTarget()->hasFocus();
}

void IBindablePropertyImpl::reportFault(const char* source, const char* text, const char* function, int line)
{
    TidewellLogger::instance().logException(std::logic_error(text), source, function, line);
}

bool IBindablePropertyImpl::setBoundValue(const QVariant& value, bool notify)
{
    bool accepted = false;
    {
        UpdatingGuard updating(*this);
        accepted = onSetBoundValue(value);
    }
    // A refused value is never reported, and nothing is reported without a listener.
    if (notify && accepted && m_listener != nullptr)
        m_listener->onBoundPropertyChanged(ValueChanged, m_name, boundValue());
    return accepted;
}

} // namespace quanvel
