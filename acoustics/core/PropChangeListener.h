#pragma once

namespace quanvel::acoustics {

// Told every change code raised on a notifier it listens to. Listeners are
// never deleted through this interface.
class PropChangeListener
{
public:
    virtual void propChanged(int code) = 0;

protected:
    ~PropChangeListener() = default;
};

} // namespace quanvel::acoustics
