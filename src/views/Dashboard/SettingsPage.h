#pragma once

#include "src/views/Adapters/IAppThemeListener.h"

#include <QDialog>

#include <memory>

class QFrame;

namespace quanvel {

class ApplicationSettingsControl;
class MyPropertyButton;
class ProjectPreferencesControl;

// The Settings window: the PROJECT SETTINGS panel beside the APPLICATION
// SETTINGS panel, with a Close button. Not modal and of fixed size; every
// change reaches the model at once, so closing only hides it. It comes back
// where the user left it.
class SettingsPage : public QDialog, public IAppThemeListener
{
    Q_OBJECT

public:
    explicit SettingsPage(QWidget* parent = nullptr);
    ~SettingsPage() override;

    ApplicationSettingsControl* applicationSettingsControl() const { return m_appSettings.get(); }
    ProjectPreferencesControl* projectPreferencesControl() const { return m_projectPreferences.get(); }

    QSize sizeHint() const override;
    // Showing restores the placement and puts the focus in the venue field;
    // hiding stores the placement.
    void setVisible(bool visible) override;
    void onThemeChanged(const UiTypes::UiTheme& theme) override;

    MyPropertyButton* closeButton() const { return m_ok; }

protected:
    // Return, Enter and Space that no control took neither press a default
    // button nor close the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setupUi();

    std::unique_ptr<ApplicationSettingsControl> m_appSettings;
    std::unique_ptr<ProjectPreferencesControl> m_projectPreferences;
    QFrame* m_projectFrame = nullptr;
    QFrame* m_appFrame = nullptr;
    MyPropertyButton* m_ok = nullptr;
};

} // namespace quanvel
