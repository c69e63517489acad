#pragma once

#include <QMetaType>
#include <QString>

namespace quanvel {

namespace UiTypes {
enum UiTheme : int { Night = 0, Day = 1 };
enum ToolbarPosition : int { Top = 0, Right = 1 };
} // namespace UiTypes

// "Night" or "Day", ignoring case. False (out unchanged) for any other text or a null out.
bool UiThemeFromString(const QString& text, UiTypes::UiTheme* out);
// "Night", "Day", or the empty text for any other value.
QString UiThemeToString(UiTypes::UiTheme value);

// "Top" or "Right", ignoring case. False (out unchanged) for any other text or a null out.
bool ToolbarPositionFromString(const QString& text, UiTypes::ToolbarPosition* out);
// "Top", "Right", or the empty text for any other value.
QString ToolbarPositionToString(UiTypes::ToolbarPosition value);

} // namespace quanvel

Q_DECLARE_METATYPE(quanvel::UiTypes::UiTheme)
Q_DECLARE_METATYPE(quanvel::UiTypes::ToolbarPosition)
