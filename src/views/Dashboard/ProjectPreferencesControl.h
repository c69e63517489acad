#pragma once

#include "src/views/GridControl/BoundPropertiesGrid.h"

#include <QList>

class QAbstractButton;
class QLabel;

namespace quanvel {

class BindableProperty;

// The PROJECT SETTINGS panel: the project's descriptive texts, the acoustic
// environment (air absorption, temperature, humidity) and the default ear
// height of new surfaces, with a Restore Defaults button for the last four.
// It knows nothing of the model: its listener (the project settings adapter)
// fills it and writes the user's edits back.
class ProjectPreferencesControl : public BoundPropertiesGrid
{
public:
    ProjectPreferencesControl();
    ~ProjectPreferencesControl() override;

    // A click on the air-absorption switch first commits whatever field still
    // holds an edit, so the model sees that edit before the switch.
    void onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                const QVariant& value) override;
    void createProperties() override;
    void layoutProperties() override;
    void onThemeChanged(const UiTypes::UiTheme& theme) override;

    // Air absorption off, 22 degrees Celsius, 50 % humidity and 1 m ear
    // height, each reported to the listener as an edit.
    void restoreDefaults();

    QAbstractButton* restoreDefaultsButton() const { return m_resetButton; }
    QLabel* titleLabel() const { return m_title; }

private:
    QAbstractButton* m_resetButton = nullptr;
    QLabel* m_title = nullptr;
    // The text and number fields, in the order in which their edits are committed.
    QList<BindableProperty*> m_fieldsToCommit;
};

} // namespace quanvel
