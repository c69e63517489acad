/*
 * Keeps the tool-bar position and the colour theme, defaulting to Top and Day. Each setter returns
 * at once when the value equals the held one; otherwise it stores it and emits the property's own
 * signal before settingsChanged, so a listener on settingsChanged already sees the new value.
 */
#include "src/data/Settings/UiSettings.h"

#include "src/Utility/ApiChecker.h"

namespace quanvel {

struct UiSettings::Data
{
    UiTypes::ToolbarPosition toolbarPosition = UiTypes::Top;
    UiTypes::UiTheme theme = UiTypes::Day;
};

UiSettings::UiSettings() : m_data(std::make_unique<Data>())
{
    CheckAlloc(m_data);
}

UiSettings::~UiSettings() = default;

UiTypes::ToolbarPosition UiSettings::getToolbarPosition() const
{
    return m_data->toolbarPosition;
}

void UiSettings::setToolbarPosition(UiTypes::ToolbarPosition position)
{
    // An equal value emits nothing, so setting Right twice saves only once.
    if (position == m_data->toolbarPosition)
        return;
    m_data->toolbarPosition = position;
    emit toolbarPositionChanged();
    emit settingsChanged();
}

UiTypes::UiTheme UiSettings::getTheme() const
{
    return m_data->theme;
}

void UiSettings::setTheme(UiTypes::UiTheme theme)
{
    if (theme == m_data->theme)
        return;
    m_data->theme = theme;
    emit themeChanged();
    emit settingsChanged();
}

} // namespace quanvel
