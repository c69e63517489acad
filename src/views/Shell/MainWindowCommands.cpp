// The main menu of the main window and the project commands behind it.
#include "src/views/Shell/MainWindow.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/Node.h"
#include "src/data/Scene/TreeIter.h"
#include "src/data/Undo/UndoManager.h"
#include "src/Utility/ApiChecker.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Adapters/VenueTabAdapter.h"
#include "src/views/Adapters/WaitCursor.h"
#include "src/views/Dashboard/Dashboard.h"
#include "src/views/Dashboard/SettingsPage.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Shell/AboutDialog.h"
#include "src/views/Shell/FileDialogs.h"
#include "src/views/Shell/MainWindowForm.h"
#include "src/views/Shell/OpenLocalFile.h"
#include "src/views/Shell/OpenProgress.h"
#include "src/views/Shell/RecentFileEntries.h"
#include "src/views/Shell/TabToolBarWidget.h"
#include "src/views/Shell/VelkorApp.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Venue/VenueTab.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolBar>

namespace quanvel {

namespace {

// Uses the window's translation context, so these strings are translated alongside the class's
// own.
QString trMain(const char* text)
{
    return QCoreApplication::translate("quanvel::MainWindow", text);
}

// A fresh account may have no documents folder yet: a dialog started in a
// folder that does not exist opens in the working folder instead.
QString documentsFolder()
{
    // Takes the first documents location that exists as a folder, and falls back to the home
    // folder.
    for (const QString& location : QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation))
        if (QFileInfo(location).isDir())
            return location;
    return QDir::homePath();
}

// What failed and the reasons logged for it, so that the user need not find
// the log. A file failing in many places is told by its first few reasons.
QString failureText(const QString& what, const QStringList& reasons)
{
    // For example, 10 reasons give the headline, a blank line, the first 8 reasons and a line with
    // an ellipsis. With no reasons, only the headline is returned.
    constexpr int kShown = 8;
    QString text = what;
    if (!reasons.isEmpty()) {
        text += QStringLiteral("\n\n") + reasons.mid(0, kShown).join(QLatin1Char('\n'));
        if (reasons.size() > kShown)
            text += QStringLiteral("\n\u2026");
    }
    return text;
}

QString loadFailureText(const QString& path, const QStringList& reasons)
{
    // Native separators show the path the way the system's own dialogs write it.
    return failureText(trMain("The file could not be loaded.") + QStringLiteral("\n\n") + QDir::toNativeSeparators(path),
                       reasons);
}

// The system's reason (no permission, no room, a folder of that name) tells
// the user what to change before saving again.
QString saveFailureText(const QString& path, const QStringList& reasons)
{
    return failureText(trMain("The project could not be saved to \"%1\".").arg(QDir::toNativeSeparators(path)), reasons);
}

QString projectFilter()
{
    return trMain("Project File (*.at)");
}

QString untitledFileName()
{
    // The name and the suffix are translated separately and then joined.
    return trMain("UntitledProject") + trMain(".at");
}

bool venueHasBeamSteeredArray()
{
    // Only the venue root's direct children are checked, by type name; a cluster nested deeper
    // does not count. The result only chooses the wording of the export failure message.
    for (const auto& child : ProjectDefinition::instance().venue().root()->children()) {
        if (child->typeName() == "BeamSpeakerClusterNode")
            return true;
    }
    return false;
}

} // namespace

// This member's name hides the base class's addAction overloads, so the base version must be
// called with the QWidget:: qualifier. The window is the action's parent and deletes it.
QAction* MainWindow::addAction(const char* objectName, const QString& text, const QString& statusTip)
{
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setStatusTip(statusTip);
    // Also on the window, so that the shortcut works while the menu is closed.
    QWidget::addAction(action);
    return action;
}

void MainWindow::createActions()
{
    m_actionNew = addAction("actionNew", trMain("&New Project"), trMain("Create a new project"));
    m_actionNew->setShortcut(QKeySequence::New);
    connect(m_actionNew, &QAction::triggered, this, &MainWindow::newProject);

    m_actionOpen = addAction("actionOpen", trMain("&Open Project"), trMain("Open an existing project"));
    m_actionOpen->setShortcut(QKeySequence::Open);
    connect(m_actionOpen, &QAction::triggered, this, &MainWindow::showOpenProjectDialog);

    m_actionSave = addAction("actionSave", trMain("&Save Project"), trMain("Save the current project"));
    m_actionSave->setShortcut(QKeySequence::Save);
    connect(m_actionSave, &QAction::triggered, this, &MainWindow::saveProject);

    m_actionSaveAs = addAction("actionSaveAs", trMain("Save Project &As..."),
                               trMain("Save the current project as a different project"));
    m_actionSaveAs->setShortcut(QKeySequence::SaveAs);
    m_actionSaveAs->setShortcut(QKeySequence(trMain("Ctrl+Shift+S")));
    connect(m_actionSaveAs, &QAction::triggered, this, &MainWindow::saveProjectAs);

    m_actionExportEase = addAction(
        "actionExportEaseData", trMain("Export EASE &Data..."),
        trMain("Export the current project's loudspeaker properties such as beam forming to XGLC for EASE import"));
    m_actionExportEase->setShortcut(QKeySequence(trMain("Ctrl+E")));
    connect(m_actionExportEase, &QAction::triggered, this, &MainWindow::exportEaseData);

    // Four hidden slots for recent files. updateRecentFileActions fills at most this many, so with
    // six recent files only the first four appear. The slots are not added to the window, so they
    // have no window shortcut.
    for (int i = 0; i < 4; ++i) {
        auto* action = new QAction(this);
        action->setVisible(false);
        connect(action, &QAction::triggered, this, &MainWindow::openRecentFile);
        m_recentFileActions.append(action);
    }

    m_actionExit = addAction("actionExit", trMain("E&xit"), trMain("Close the application"));
    m_actionExit->setShortcut(QKeySequence::Close);
    // Exit goes through close(), and so through closeEvent and the save question.
    connect(m_actionExit, &QAction::triggered, this, &QWidget::close);

    m_actionHelp = addAction("actionHelp", trMain("&Launch Help"), trMain("Launch the Pyxo Design Tool help documentation"));
    m_actionHelp->setShortcut(QKeySequence::HelpContents);
    connect(m_actionHelp, &QAction::triggered, this, &MainWindow::launchHelp);

    m_actionAbout = addAction("actionAbout", trMain("&About Pyxo Design Tool"),
                              trMain("Application information about Pyxo Design Tool"));
    connect(m_actionAbout, &QAction::triggered, this, &MainWindow::showAboutDialog);

    m_actionSettings = addAction("actionSettings", trMain("S&ettings"), trMain("Open up the settings"));
    m_actionSettings->setShortcut(QKeySequence::Preferences);
    m_actionSettings->setShortcut(QKeySequence(trMain("Ctrl+Shift+P")));
    connect(m_actionSettings, &QAction::triggered, this, &MainWindow::showSettingsPage);
}

void MainWindow::createMainMenu()
{
    m_mainMenu->setObjectName(QStringLiteral("menuDropDown"));
    m_mainMenu->addAction(m_actionNew);
    m_mainMenu->addAction(m_actionOpen);
    m_mainMenu->addAction(m_actionSave);
    m_mainMenu->addAction(m_actionSaveAs);
    m_mainMenu->addAction(m_actionExportEase);
    // The separator is kept so that updateRecentFileActions can hide it when the list is empty;
    // that call below needs it to be set first.
    m_recentSeparator = m_mainMenu->addSeparator();
    for (QAction* action : qAsConst(m_recentFileActions))
        m_mainMenu->addAction(action);
    m_mainMenu->addSeparator();
    m_mainMenu->addAction(m_actionSettings);
    m_mainMenu->addSeparator();
    auto* help = new QMenu(trMain("&Help"), this);
    help->addAction(m_actionHelp);
    help->addAction(m_actionAbout);
    m_mainMenu->addMenu(help);
    m_mainMenu->addSeparator();
    m_mainMenu->addAction(m_actionExit);
    updateRecentFileActions();

    // The menu hangs on the tool bar's menu button.
    if (auto* button = qobject_cast<QPushButton*>(m_tabToolBar->property(QStringLiteral("buttonMainMenu"))->widget()))
        button->setMenu(m_mainMenu);

    QFrame* frame = m_ui->toolbarFrame;
    auto* layout = new QHBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabToolBar->widget());
    frame->setLayout(layout);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    // The frame takes the size of the form's tool bar, which setupPages has hidden, so the tab
    // tool bar fills its place.
    frame->setMinimumSize(m_ui->mainToolBar->size());
    frame->setContentsMargins(0, 0, 0, 8);
    // The frame stays hidden until setCurrentPage shows a work page.
    frame->hide();
    // Clicks on the tool bar's tab buttons come back to onBoundPropertyChanged.
    m_tabToolBar->setEventListener(this);
}

void MainWindow::newProject()
{
    // On the dashboard the project is already empty. Anywhere else, a cancelled question or a
    // failed save leaves everything as it is.
    if (onDashboard() || !maybeSave())
        return;
    setCurrentPage(DashboardPage);
    clearProject(false);
}

void MainWindow::clearProject()
{
    clearProject(false);
}

void MainWindow::clearProject(bool markDirty)
{
    // The engine restarts before the project is cleared, so nothing computed for the old venue
    // stays in it.
    if (VelkorApp* app = VelkorApp::instance())
        app->restartEngine();
    ProjectDefinition::instance().clear(markDirty);
    // Tells the SPL adapter of a change with no node, which drops its maps.
    m_splAdapter->NodeChanged(1, nullptr);
    m_venueTab->resetTab();
    m_speakerTab->resetTab();
    UndoManager::Instance().Stack()->clear();
}

void MainWindow::showOpenProjectDialog()
{
    // The question comes before the file dialog, so a cancelled question or dialog leaves the open
    // project untouched. An empty path means the dialog was cancelled.
    if (!maybeSave())
        return;
    const QString path = showFileDialog(trMain("Open Project"), projectFilter(), documentsFolder(), QString(),
                                        FileDialogMode::Open);
    if (!path.isEmpty())
        openProject(path);
}

bool MainWindow::openProject(const QString& path)
{
    ProjectDefinition& project = ProjectDefinition::instance();
    bool loaded = false;
    {
        // Closing the old project and reading the new one take their time too;
        // the box that tells of a failure comes with the normal cursor.
        const WaitCursor busy;
        // The old project is cleared before loading, so a failed load leaves the empty project
        // rather than a half-replaced one.
        clearProject(false);
        loaded = project.load(path);
    }
    if (!loaded) {
        showWarningMessage(loadFailureText(path, project.loadFailureReasons()), trMain("File Load Error"));
        // The project is the empty one that the attempt began with: nothing
        // in it to save.
        updateWindowTitle();
        return false;
    }
    // A second wait cursor covers filling the tabs, which can take longer than reading the file.
    WaitCursor busy;
    // The venue page is shown while the tabs fill. The later call to setCurrentPage then returns
    // early, because the page is already current.
    setCurrentPage(VenuePage);
    m_splAdapter->NodeChanged(1, nullptr);
    {
        // Each tab walks the whole venue.
        int nodes = 0;
        if (const Node::Ptr& root = project.venue().root())
            for (TreeIterT<Node::Ptr> it(root); !it.atEnd(); it.next())
                ++nodes;
        // Both tab adapters emit venueNodeLoaded once per node, so a venue of 50 nodes gives 100
        // steps.
        OpenProgress progress(this, 2 * nodes);
        const auto stepConnections = {
            connect(m_venueTab->adapter(), &ModelAdapter::venueNodeLoaded, this, [&progress] { progress.step(); }),
            connect(m_speakerTab->adapter(), &ModelAdapter::venueNodeLoaded, this, [&progress] { progress.step(); })};
        m_venueTab->adapter()->LoadVenue();
        m_speakerTab->adapter()->LoadVenue();
        // The lambdas capture progress by reference, and progress dies at the end of this block.
        // The connections must be cut here so that no later load steps a destroyed object.
        for (const QMetaObject::Connection& c : stepConnections)
            disconnect(c);
    }
    m_splAdapter->PushSettingsToControl();
    // Makes the tool bar show the venue button as the selected one, matching the page.
    m_tabToolBar->updateBoundPropertyValue(QStringLiteral("buttonVenueTab"), true);
    setCurrentPage(VenuePage);
    return true;
}

void MainWindow::openRecentFile()
{
    // sender() tells which of the four slots was triggered; its data holds the full path that
    // updateRecentFileActions stored.
    auto* action = qobject_cast<QAction*>(sender());
    if (action == nullptr || !maybeSave())
        return;
    const QString path = action->data().toString();
    if (!path.isEmpty())
        openProject(path);
}

bool MainWindow::saveProject()
{
    ProjectDefinition& project = ProjectDefinition::instance();
    // A project that was never saved has no file name, so it goes to Save As, which can be
    // cancelled.
    if (project.fileName().isEmpty())
        return saveProjectAs();
    if (project.save())
        return true;
    TidewellLogger::instance().log(LogLevel::Error, "File failed to save");
    // The failure is both logged and shown to the user; returning false stops the command that
    // asked for the save, such as a close.
    showWarningMessage(saveFailureText(project.fileName(), project.saveFailureReasons()), trMain("File Save Error"));
    return false;
}

bool MainWindow::saveProjectAs()
{
    ProjectDefinition& project = ProjectDefinition::instance();
    QString start = project.fileName();
    // For a project that was never saved, the dialog starts at the documents folder plus the
    // untitled name. Otherwise it starts at the current file.
    if (start.isEmpty())
        start = documentsFolder() + QStringLiteral("/") + untitledFileName();
    const QString path =
        showFileDialog(trMain("Save Project"), projectFilter(), start, untitledFileName(), FileDialogMode::Save);
    // A cancelled dialog saved nothing: the command that asked for the save
    // (new, open, exit) must not drop the changes.
    if (path.isEmpty())
        return false;
    if (project.saveAs(path))
        return true;
    TidewellLogger::instance().log(LogLevel::Error, "File failed to save");
    showWarningMessage(saveFailureText(path, project.saveFailureReasons()), trMain("File Save Error"));
    return false;
}

bool MainWindow::exportEaseData()
{
    ProjectDefinition& project = ProjectDefinition::instance();
    QString folder = documentsFolder();
    QString baseName = trMain("UntitledProject");
    // The folder and base name come from the project file: "C:/Work/Hall.v2.at" gives the folder
    // "C:/Work" and, since baseName stops at the first dot, the name "Hall".
    if (!project.fileName().isEmpty()) {
        const QFileInfo file(project.fileName());
        folder = file.absolutePath();
        baseName = file.baseName();
    }
    const QString chosen = showFolderDialog(trMain("Export EASE Configuration Files"), folder);
    // A cancelled folder choice returns true: nothing was written and nothing failed.
    if (chosen.isEmpty())
        return true;
    if (project.exportEaseData(baseName, chosen))
        return true;
    TidewellLogger::instance().log(LogLevel::Error, "Export of configuration data failed");
    // After the user's command, silence would read as success.
    const QString text = venueHasBeamSteeredArray()
                             ? trMain("The EASE configuration files could not all be written to \"%1\".")
                                   .arg(QDir::toNativeSeparators(chosen))
                             : trMain("There is no loudspeaker array to export: no EASE configuration file was written.");
    showWarningMessage(text, trMain("Export EASE Configuration Files"));
    return false;
}

void MainWindow::showSettingsPage()
{
    // Settings, help and about do nothing while the dashboard is shown.
    if (onDashboard() || !m_settingsPage)
        return;
    m_settingsPage->show();
}

void MainWindow::launchHelp()
{
    if (onDashboard())
        return;
    // The help page is looked for under the writable application data folder, in Help/default.htm.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QDir::separator()
                         + trMain("Help") + QDir::separator() + trMain("default.htm");
    openLocalFileOrWarn(path);
}

void MainWindow::showAboutDialog()
{
    if (onDashboard())
        return;
    if (!m_aboutDialog) {
        m_aboutDialog = std::make_unique<AboutDialog>(this);
        CheckAlloc(m_aboutDialog);
        m_aboutDialog->setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    }
    // The theme is applied on every opening, because it may have changed since the dialog was
    // created.
    m_aboutDialog->onThemeChanged(m_dayTheme ? UiTypes::Day : UiTypes::Night);
    m_aboutDialog->setModal(true);
    m_aboutDialog->show();
    m_aboutDialog->activateWindow();
}

void MainWindow::continueNewProject()
{
    m_venueTab->adapter()->AddNewItem(false);
    // Marked modified so that the title shows the asterisk and a later close, new or open asks to
    // save.
    ProjectDefinition::instance().setModified();
    setCurrentPage(VenuePage);
    updateWindowTitle();
    m_tabToolBar->updateBoundPropertyValue(QStringLiteral("buttonVenueTab"), true);
}

void MainWindow::openFromDashboard(const QString& filename)
{
    // An empty name from the dashboard means it gave no file, so the open dialog is shown instead.
    if (!filename.isEmpty())
        openProject(filename);
    else
        showOpenProjectDialog();
}

bool MainWindow::maybeSave()
{
    // An unmodified project continues without asking.
    if (!ProjectDefinition::instance().isModified())
        return true;
    QMessageBox box(QMessageBox::NoIcon, trMain("Save changes?"),
                    trMain("The file has been modified. Do you want to save the changes before closing?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    box.setWindowModality(Qt::ApplicationModal);
    for (QAbstractButton* button : box.buttons()) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumSize(80, 24);
    }
    switch (box.exec()) {
    case QMessageBox::Save:
        // The result of saveProject is passed on, so a cancelled Save As or a failed save stops
        // the command, just as Cancel does.
        return saveProject();
    case QMessageBox::Discard:
        return true;
    default:
        // Cancel, and closing the box without choosing, both stop the command.
        return false;
    }
}

void MainWindow::updateWindowTitle()
{
    const ProjectDefinition& project = ProjectDefinition::instance();
    const bool modified = project.isModified();
    QString title;
    // A saved file gives its base name, an asterisk when modified, then " - " and the program
    // name. An unsaved but modified project uses the untitled name with an asterisk. An unsaved,
    // unmodified one shows the program name alone.
    if (!project.fileName().isEmpty())
        title = fileBaseName(project.fileName()) + (modified ? QStringLiteral("*") : QString()) + QStringLiteral(" - ");
    else if (modified)
        title = trMain("UntitledProject") + QStringLiteral("* - ");
    setWindowTitle(title + trMain("Pyxo Design Tool"));
}

void MainWindow::updateRecentFileActions()
{
    const QStringList files = ProjectDefinition::instance().recentFiles();
    // The menu's width in millimetres goes to the entry builder, or 0 when there is no menu.
    // Entries and files are paired by index.
    const QVector<RecentFileEntry> entries = recentFileMenuEntries(files, m_mainMenu ? m_mainMenu->widthMM() : 0);
    for (int i = 0; i < m_recentFileActions.size(); ++i) {
        QAction* action = m_recentFileActions.at(i);
        if (i < entries.size()) {
            action->setText(entries.at(i).menuText);
            action->setToolTip(trMain("Open ") + entries.at(i).fileName);
            // The data holds the full path from the list, which openRecentFile opens, while the
            // visible text may be shortened.
            action->setData(files.at(i));
            action->setVisible(true);
        } else {
            // A file that left the list must not stay reachable from the menu.
            action->setVisible(false);
        }
    }
    if (m_recentSeparator)
        m_recentSeparator->setVisible(!entries.isEmpty());
    // The dashboard receives the whole list, not only the four entries shown in the menu.
    if (m_dashboard)
        m_dashboard->setRecentDocuments(files);
}

} // namespace quanvel
