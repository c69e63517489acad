#pragma once

#include "src/views/Tabs/BaseComponents/EntityListTypes.h"

#include <QString>
#include <QVariant>

namespace quanvel {

// Told by the entity list when a value of an item was edited in a list row or
// in the attached property panel, and when a panel control takes or loses the
// keyboard focus. Implemented by the tab adapters, which are never deleted
// through this face.
class IEntityChangeListener
{
public:
    virtual void onEntityValueChanged(Id id, const QString& propertyName, PropertyValueKind& kind,
                                      const QVariant& value) = 0;
    virtual void onEntityPropertyFocus(Id id, const QString& propertyName, bool hasFocus) = 0;

protected:
    ~IEntityChangeListener() = default;
};

} // namespace quanvel
