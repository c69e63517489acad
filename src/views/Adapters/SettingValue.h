#pragma once

#include <QString>
#include <QVariant>

namespace quanvel::settingValue {

// A settings panel reports values as variants. Anything the toolkit can turn
// into the setting's type is taken; anything it cannot becomes false, an empty
// text or 0.0, so that a setting is never left half-written.

inline bool toBool(const QVariant& value)
{
    if (value.userType() == QMetaType::Bool)
        return value.toBool();
    QVariant converted = value;
    return converted.convert(QMetaType::Bool) && converted.toBool();
}

inline QString toText(const QVariant& value)
{
    if (value.userType() == QMetaType::QString)
        return value.toString();
    QVariant converted = value;
    return converted.convert(QMetaType::QString) ? converted.toString() : QString();
}

inline double toDouble(const QVariant& value)
{
    if (value.userType() == QMetaType::Double)
        return value.toDouble();
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : 0.0;
}

} // namespace quanvel::settingValue
