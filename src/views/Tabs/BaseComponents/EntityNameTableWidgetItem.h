#pragma once

#include <QTableWidgetItem>

namespace quanvel {

// The name cell of an entity-list row. A name typed into the cell (edit role)
// keeps at most 50 characters, and an empty or blank one is ignored. Names
// given by the program (display role) are shown as they are: a longer name
// from a project or a copy must not come back cut as a new edit.
class EntityNameTableWidgetItem : public QTableWidgetItem
{
public:
    static constexpr int kMaxTypedLength = 50;

    using QTableWidgetItem::QTableWidgetItem;

    void setData(int role, const QVariant& value) override;
};

} // namespace quanvel
