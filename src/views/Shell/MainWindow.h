#pragma once

#include "src/views/Adapters/IAppThemeListener.h"
#include "src/views/GridControl/IBindablePropertyEventListener.h"

#include <QMainWindow>
#include <QVector>

#include <memory>

class QAction;
class QMenu;

namespace quanvel {

class AboutDialog;
class AppSettingsAdapter;
class BillOfMaterialsTab;
class Dashboard;
class DiagnosticDialog;
class ProjectDefinitionAdapter;
class ProjectSettingsAdapter;
class SettingsPage;
class SpeakerAnalysisTab;
class SplAdapter;
class TabToolBarWidget;
class VenueTab;
struct MainWindowForm;

// The one top-level window of the program: the page buttons at the top and,
// below them, the pages dashboard (0), venue (1), loudspeakers/analysis (2)
// and report (3). It owns the pages, the settings page, the about and
// diagnostics dialogs, the settings adapters and the SPL map adapter, wires
// the two work tabs to each other and to the map pipeline, follows the colour
// theme and carries the project commands of the main menu.
class MainWindow : public QMainWindow, public IAppThemeListener, public IBindablePropertyEventListener
{
    Q_OBJECT

public:
    enum Page { DashboardPage = 0, VenuePage = 1, SpeakerPage = 2, ReportPage = 3 };

    // Starts the engine-side handler's thread, makes a new engine and leaves an
    // empty project on the dashboard. A missing part is logged and thrown.
    explicit MainWindow(QWidget* parent = nullptr);
    // Stops the engine-side handler before anything it could reach is deleted.
    ~MainWindow() override;

    // Ignored for an index out of range or the page already shown; the frames
    // at the top and bottom show on the work pages only.
    void setCurrentPage(int index);
    int currentPage() const;

    void onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                const QVariant& value) override;
    void onThemeChanged(const UiTypes::UiTheme& theme) override;
    QSize sizeHint() const override;
    // Showing restores the stored placement, hiding stores it.
    void setVisible(bool visible) override;

    // Project commands. Those that return bool give false when the command
    // that asked for them must stop (a cancelled question or dialog, a failed
    // save).
    void newProject();
    void showOpenProjectDialog();
    bool openProject(const QString& path);
    bool saveProject();
    bool saveProjectAs();
    bool exportEaseData();
    void showSettingsPage();
    void launchHelp();
    void showAboutDialog();
    void continueNewProject();
    void openFromDashboard(const QString& filename);
    // Asks whether to save unsaved changes: true to go on, false to stop.
    bool maybeSave();
    void updateWindowTitle();
    void updateRecentFileActions();

    // Read-only access for the GUI-test interface and the tests.
    const MainWindowForm& form() const { return *m_ui; }
    TabToolBarWidget* tabToolBar() const { return m_tabToolBar.get(); }
    Dashboard* dashboard() const { return m_dashboard.get(); }
    SettingsPage* settingsPage() const { return m_settingsPage.get(); }
    VenueTab* venueTab() const { return m_venueTab.get(); }
    SpeakerAnalysisTab* speakerTab() const { return m_speakerTab.get(); }
    BillOfMaterialsTab* reportTab() const { return m_reportTab.get(); }
    AboutDialog* aboutDialog() const { return m_aboutDialog.get(); }
    DiagnosticDialog* diagnosticDialog() const { return m_diagnosticDialog.get(); }
    SplAdapter* splAdapter() const { return m_splAdapter.get(); }
    QMenu* mainMenu() const { return m_mainMenu; }
    QAction* recentFilesSeparator() const { return m_recentSeparator; }
    const QVector<QAction*>& recentFileActions() const { return m_recentFileActions; }
    bool isDayTheme() const { return m_dayTheme; }

signals:
    void tabIndexChanged(int newValue);

public slots:
    void showLoggingWindow();
    // A new engine, an empty project (modified when markDirty), no SPL maps,
    // both work tabs reset, an empty undo stack. The page stays.
    void clearProject(bool markDirty);
    void clearProject();
    void openRecentFile();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setupPages();
    void createActions();
    void connectDashboard();
    void connectSettingsPage();
    void createMainMenu();
    void connectTabs();
    void connectSplAdapter();
    bool onDashboard() const;
    void stopEngineHandler();
    void unregisterListeners();
    void deleteOwned();
    QAction* addAction(const char* objectName, const QString& text, const QString& statusTip);

    bool m_closeConfirmed = false;
    bool m_dayTheme = true;
    std::unique_ptr<MainWindowForm> m_ui;
    // Owned here and deleted in the destructor's order, before the base
    // window deletes its remaining children.
    std::unique_ptr<TabToolBarWidget> m_tabToolBar;
    std::unique_ptr<Dashboard> m_dashboard;
    std::unique_ptr<SettingsPage> m_settingsPage;
    std::unique_ptr<VenueTab> m_venueTab;
    std::unique_ptr<SpeakerAnalysisTab> m_speakerTab;
    std::unique_ptr<BillOfMaterialsTab> m_reportTab;
    std::unique_ptr<DiagnosticDialog> m_diagnosticDialog;
    std::unique_ptr<AboutDialog> m_aboutDialog;
    std::unique_ptr<ProjectDefinitionAdapter> m_projectDefinitionAdapter;
    std::unique_ptr<SplAdapter> m_splAdapter;
    std::unique_ptr<AppSettingsAdapter> m_dashboardAppAdapter;
    std::unique_ptr<ProjectSettingsAdapter> m_dashboardProjectAdapter;
    std::unique_ptr<AppSettingsAdapter> m_settingsAppAdapter;
    std::unique_ptr<ProjectSettingsAdapter> m_settingsProjectAdapter;
    QMenu* m_mainMenu = nullptr;
    QAction* m_actionNew = nullptr;
    QAction* m_actionSave = nullptr;
    QAction* m_actionOpen = nullptr;
    QAction* m_actionSaveAs = nullptr;
    QAction* m_actionExportEase = nullptr;
    QAction* m_actionExit = nullptr;
    QAction* m_actionSettings = nullptr;
    QAction* m_actionHelp = nullptr;
    QAction* m_actionAbout = nullptr;
    QAction* m_recentSeparator = nullptr;
    QVector<QAction*> m_recentFileActions;
};

} // namespace quanvel
