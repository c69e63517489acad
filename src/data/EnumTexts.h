#pragma once

#include <QLatin1String>
#include <QString>

#include <cstddef>
#include <utility>

namespace quanvel {

// Text forms of the small enumerations stored in the settings file: one table
// of (value, text) pairs per type.
template <typename Enum>
using EnumText = std::pair<Enum, const char*>;

// Stores the value whose text equals text, ignoring case; false (out
// unchanged) when none does or out is null.
template <typename Enum, std::size_t N>
bool EnumFromText(const EnumText<Enum> (&table)[N], const QString& text, Enum* out)
{
    if (!out)
        return false;
    for (const auto& [value, name] : table) {
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            *out = value;
            return true;
        }
    }
    return false;
}

// The text of the value, or the empty text for a value not in the table.
template <typename Enum, std::size_t N>
QString EnumToText(const EnumText<Enum> (&table)[N], Enum value)
{
    for (const auto& [entry, name] : table)
        if (entry == value)
            return QString::fromLatin1(name);
    return QString();
}

} // namespace quanvel
