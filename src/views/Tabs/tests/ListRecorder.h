#pragma once

// Stands in for the adapter behind an entity list: keeps what the list tells
// it, in order. A test's stand-in answers a value as its adapter would.

#include "src/views/Tabs/BaseComponents/IEntityChangeListener.h"
#include "src/views/Tabs/BaseComponents/IEntitySelectionListener.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace quanvel::test {

class ListRecorder : public IEntityChangeListener, public IEntitySelectionListener
{
public:
    struct Value
    {
        Id id;
        QString name;
        PropertyValueKind kind;
        QVariant value;
    };
    void onEntityValueChanged(Id id, const QString& name, PropertyValueKind& kind, const QVariant& value) override
    {
        values.push_back({id, name, kind, value});
        answer(id, name, value);
    }
    void onEntityPropertyFocus(Id id, const QString& name, bool hasFocus) override
    {
        focus.push_back({id, name, Bool, hasFocus});
    }
    void onEntitiesSelected(const std::vector<Id>& ids) override { selections.push_back(ids); }

    std::vector<Value> values;
    std::vector<Value> focus;
    std::vector<std::vector<Id>> selections;

protected:
    // Told each value once it is kept; the list may be told again from here.
    virtual void answer(Id, const QString&, const QVariant&) {}
};

} // namespace quanvel::test
