#pragma once

#include <QVariant>

namespace quanvel {

// What the GUI-test tool reads and writes on every control, through the
// control's test properties "squish_display_value", "squish_bound_value" and
// "squish_has_focus".
class ISquishInterface
{
public:
    virtual ~ISquishInterface() = default;
    // Sets the control from what a test enters, as a user would.
    virtual void squish_set_display_value(QVariant value) = 0;
    virtual QVariant squish_get_display_value() const = 0;
    virtual void squish_set_bound_value(QVariant value) = 0;
    virtual QVariant squish_get_bound_value() const = 0;
    virtual void squish_set_has_focus(bool focus) = 0;
    virtual bool squish_get_has_focus() const = 0;
};

} // namespace quanvel
