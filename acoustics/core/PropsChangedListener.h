#pragma once

namespace quanvel::acoustics {

class PropChangeCollection;

// Told by a collector each time a change code has arrived in it.
class PropsChangedListener
{
public:
    virtual void propsChanged(PropChangeCollection& collection) = 0;

protected:
    ~PropsChangedListener() = default;
};

} // namespace quanvel::acoustics
