/*
 * Converts the theme and the tool-bar position to and from the texts "Night"/"Day" and
 * "Top"/"Right", through tables that the shared EnumFromText and EnumToText helpers read.
 */
#include "src/data/UiTypes.h"

#include "src/data/EnumTexts.h"

namespace quanvel {

namespace {
const EnumText<UiTypes::UiTheme> kThemes[] = {{UiTypes::Night, "Night"}, {UiTypes::Day, "Day"}};
const EnumText<UiTypes::ToolbarPosition> kPositions[] = {{UiTypes::Top, "Top"}, {UiTypes::Right, "Right"}};
} // namespace

bool UiThemeFromString(const QString& text, UiTypes::UiTheme* out)
{
    return EnumFromText(kThemes, text, out);
}

QString UiThemeToString(UiTypes::UiTheme value)
{
    return EnumToText(kThemes, value);
}

bool ToolbarPositionFromString(const QString& text, UiTypes::ToolbarPosition* out)
{
    return EnumFromText(kPositions, text, out);
}

QString ToolbarPositionToString(UiTypes::ToolbarPosition value)
{
    return EnumToText(kPositions, value);
}

} // namespace quanvel
