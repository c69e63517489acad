#pragma once

#include "src/views/Adapters/IAppThemeListener.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>

class QFrame;
class QLabel;

namespace quanvel {

class ApplicationSettingsControl;
class MyPropertyButton;
class OpenFileButton;
class ProjectPreferencesControl;

// The start page: create a new project (project settings, then Continue) or
// open one (the open tile or one of four recent-project tiles), with the
// application settings beside. It only lays these out and turns clicks into
// its two signals; the main window does the work.
class Dashboard : public QWidget, public IAppThemeListener
{
    Q_OBJECT

public:
    explicit Dashboard(QWidget* parent = nullptr);
    ~Dashboard() override;

    ApplicationSettingsControl* applicationSettingsControl() const { return m_appSettings.get(); }
    ProjectPreferencesControl* projectPreferencesControl() const { return m_projectPreferences.get(); }

    // The recent projects, newest first, on the four recent tiles; tiles left
    // over are emptied and paths beyond the fourth are not shown.
    void setRecentDocuments(const QStringList& paths);

    void onThemeChanged(const UiTypes::UiTheme& theme) override;
    // After showing or hiding, the venue field takes the focus on the next
    // turn of the event loop.
    void setVisible(bool visible) override;

    // The open tile first, then the four recent tiles.
    const QList<OpenFileButton*>& tiles() const { return m_tiles; }
    MyPropertyButton* continueButton() const { return m_continueButton; }

signals:
    void onContinueButtonClicked();
    // The absolute path of a recent tile's file; empty from the open tile.
    void onOpenFileClicked(QString filename);

private:
    void setupUi();

    std::unique_ptr<ApplicationSettingsControl> m_appSettings;
    std::unique_ptr<ProjectPreferencesControl> m_projectPreferences;
    QList<OpenFileButton*> m_tiles;
    MyPropertyButton* m_continueButton = nullptr;
    QLabel* m_createLabel = nullptr;
    QLabel* m_openLabel = nullptr;
    QFrame* m_projPrefFrame = nullptr;
    QFrame* m_appSettingsFrame = nullptr;
    QFrame* m_existingProjFrame = nullptr;
};

} // namespace quanvel
