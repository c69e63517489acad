#include "src/data/UiTypes.h"

namespace quanvel {

bool UiThemeFromString(const QString& text, UiTypes::UiTheme* out)
{
    if (!out)
        return false;
    if (text.compare(QLatin1String("Night"), Qt::CaseInsensitive) == 0) {
        *out = UiTypes::Night;
        return true;
    }
    if (text.compare(QLatin1String("Day"), Qt::CaseInsensitive) == 0) {
        *out = UiTypes::Day;
        return true;
    }
    return false;
}

QString UiThemeToString(UiTypes::UiTheme value)
{
    switch (value) {
    case UiTypes::Night: return QStringLiteral("Night");
    case UiTypes::Day: return QStringLiteral("Day");
    }
    return QString();
}

bool ToolbarPositionFromString(const QString& text, UiTypes::ToolbarPosition* out)
{
    if (!out)
        return false;
    if (text.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0) {
        *out = UiTypes::Right;
        return true;
    }
    if (text.compare(QLatin1String("Top"), Qt::CaseInsensitive) == 0) {
        *out = UiTypes::Top;
        return true;
    }
    return false;
}

QString ToolbarPositionToString(UiTypes::ToolbarPosition value)
{
    switch (value) {
    case UiTypes::Top: return QStringLiteral("Top");
    case UiTypes::Right: return QStringLiteral("Right");
    }
    return QString();
}

} // namespace quanvel
