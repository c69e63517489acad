#pragma once

#include "src/views/GridControl/BoundPropertiesGrid.h"

class QLabel;

namespace quanvel {

// The APPLICATION SETTINGS panel: measurement units, temperature units and
// colour theme as switches (off: metric, Celsius, Night; on: imperial,
// Fahrenheit, Day). A tool-bar location switch is bound too but never shown.
// Its listener (the application settings adapter) fills it and writes back.
class ApplicationSettingsControl : public BoundPropertiesGrid
{
public:
    ApplicationSettingsControl();
    ~ApplicationSettingsControl() override;

    void createProperties() override;
    void layoutProperties() override;
    void onThemeChanged(const UiTypes::UiTheme& theme) override;

    QLabel* titleLabel() const { return m_title; }

private:
    QLabel* m_title = nullptr;
};

} // namespace quanvel
