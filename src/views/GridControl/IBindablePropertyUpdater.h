#pragma once

#include <QString>
#include <QVariant>

namespace quanvel {

// Applies model values to controls by property name (model to view). Never
// raises an event; true when a control of that name took the value.
class IBindablePropertyUpdater
{
public:
    virtual ~IBindablePropertyUpdater() = default;
    virtual bool updateBoundPropertyValue(const QString& name, const QVariant& value) = 0;
};

} // namespace quanvel
