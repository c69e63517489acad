#pragma once

#include "src/views/Tabs/BaseComponents/EntityListTypes.h"

#include <QString>
#include <QVariant>

namespace quanvel {

// A control value or focus change keyed by a property name, or by a row key
// ("<id>;<property name>") for the controls of an entity-list row.
class IPropertyChangeListener
{
public:
    virtual void onPropertyValueChanged(const QString& key, PropertyValueKind& kind, const QVariant& value) = 0;
    virtual void onPropertyFocusChanged(const QString& propertyName, bool hasFocus) = 0;

protected:
    ~IPropertyChangeListener() = default;
};

} // namespace quanvel
