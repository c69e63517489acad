#pragma once

#include "src/views/GridControl/BoundPropertyEvent.h"

#include <QString>
#include <QVariant>

namespace quanvel {

// Receives the events of controls (view to model). The references are valid
// only for the duration of the call.
class IBindablePropertyEventListener
{
public:
    virtual ~IBindablePropertyEventListener() = default;
    virtual void onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                        const QVariant& value) = 0;
};

} // namespace quanvel
