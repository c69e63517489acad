/*
 * Keeps typed names (edit role) non-blank and at most kMaxTypedLength characters; every other role
 * passes straight through.
 */
#include "src/views/Tabs/BaseComponents/EntityNameTableWidgetItem.h"

namespace quanvel {

void EntityNameTableWidgetItem::setData(int role, const QVariant& value)
{
    if (role != Qt::EditRole) {
        QTableWidgetItem::setData(role, value);
        return;
    }
    QString text = value.toString();
    if (text.isEmpty() || text.trimmed().isEmpty())
        return;
    // For example, a typed 60-character name is stored as its first 50 characters.
    if (text.size() > kMaxTypedLength)
        text.truncate(kMaxTypedLength);
    QTableWidgetItem::setData(role, text);
}

} // namespace quanvel
