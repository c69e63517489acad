/*
 * Builds the main window and tears it down in a fixed order. The constructor creates the pages and
 * adapters, sets up the menu, the theme and tool-bar-position listeners and the page stack
 * (setupPages), links the two work tabs (connectTabs), and creates the SPL adapter that both tabs
 * and the engine-side handler share (connectSplAdapter). It then starts an empty project on the
 * dashboard. Teardown has three steps, in this order: stop the handler, remove the listeners,
 * delete the owned parts. The constructor's catch block and the destructor both use that order, so
 * the handler cannot reach the SPL adapter's messenger after it is deleted. setCurrentPage is the
 * one place that switches pages and shows or hides the work-page frames.
 */
#include "src/views/Shell/MainWindow.h"

#include "src/data/Field/AudioEngineHandler.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Undo/UndoManager.h"
#include "src/Utility/ApiChecker.h"
#include "src/views/Adapters/AppSettingsAdapter.h"
#include "src/views/Adapters/AppThemeAdapter.h"
#include "src/views/Adapters/BillOfMaterialsAdapter.h"
#include "src/views/Adapters/ProjectDefinitionAdapter.h"
#include "src/views/Adapters/ProjectSettingsAdapter.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Adapters/ToolbarPositionAdapter.h"
#include "src/views/Adapters/VenueTabAdapter.h"
#include "src/views/Dashboard/ApplicationSettingsControl.h"
#include "src/views/Dashboard/Dashboard.h"
#include "src/views/Dashboard/ProjectPreferencesControl.h"
#include "src/views/Dashboard/SettingsPage.h"
#include "src/views/GridControl/BuildStyleSheet.h"
#include "src/views/Shell/AboutDialog.h"
#include "src/views/Shell/DiagnosticDialog.h"
#include "src/views/Shell/MainWindowForm.h"
#include "src/views/Shell/TabToolBarWidget.h"
#include "src/views/Shell/VelkorApp.h"
#include "src/views/Shell/WindowPlacement.h"
#include "src/views/Squish/SquishCommandProcessor.h"
#include "src/views/Tabs/BOM/BillOfMaterialsTab.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"
#include "src/views/Tabs/Venue/VenueTab.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QIcon>
#include <QMenu>
#include <QStackedWidget>
#include <QToolBar>

#include <stdexcept>

namespace quanvel {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    try {
        m_ui = std::make_unique<MainWindowForm>();
        m_tabToolBar = std::make_unique<TabToolBarWidget>();
        m_dashboard = std::make_unique<Dashboard>();
        // The settings page has the window as its parent but is still owned by the unique_ptr, so
        // deleteOwned deletes it before the base window deletes its other children.
        m_settingsPage = std::make_unique<SettingsPage>(this);
        m_venueTab = std::make_unique<VenueTab>();
        m_speakerTab = std::make_unique<SpeakerAnalysisTab>();
        m_reportTab = std::make_unique<BillOfMaterialsTab>();
        // The title and the recent entries follow the project from here on.
        m_projectDefinitionAdapter = std::make_unique<ProjectDefinitionAdapter>(this);
        // The menu is a plain child of the window and is deleted by the base window, not by
        // deleteOwned.
        m_mainMenu = new QMenu(this);
        CheckAlloc(m_ui);
        CheckAlloc(m_projectDefinitionAdapter);

        m_ui->setupUi(this);
        setWindowIcon(QIcon(QCoreApplication::translate("quanvel::MainWindow", ":/Resources/Icons/PyxoDesignTool.png")));
        m_ui->mainToolBar->setMinimumWidth(100);
        m_ui->mainToolBar->setMinimumHeight(40);
        // The GUI-test tool's way in; the window owns it as its child.
        new SquishCommandProcessor(this);

        // The order matters: setupPages builds the actions and the menu that the tabs need, and
        // connectSplAdapter must run before the engine start below, because Start uses
        // m_splAdapter's messenger.
        setupPages();
        connectTabs();
        connectSplAdapter();

        VelkorApp* app = VelkorApp::instance();
        if (app && app->engineHandler()) {
            app->engineHandler()->Start(m_splAdapter->engineMessenger());
            // Tessellated maps and recalculation requests reach the engine
            // as they are posted, not at the handler's next round.
            m_splAdapter->SetEngineSideNotice(
                [handler = std::weak_ptr<field::AudioEngineHandler>(app->engineHandler())] {
                    if (const auto h = handler.lock())
                        h->Wake();
                });
        }

        setMinimumSize(1366, 768);
        // setupPages has already put the stack on the dashboard, so this call returns early and
        // emits no tabIndexChanged.
        setCurrentPage(DashboardPage);

        // These are the same steps as clearProject(false): a new engine, an unmodified empty
        // project, no maps, reset tabs and an empty undo stack.
        if (app)
            app->restartEngine();
        ProjectDefinition::instance().clear(false);
        m_splAdapter->NodeChanged(1, nullptr);
        m_venueTab->resetTab();
        m_speakerTab->resetTab();
        UndoManager::Instance().Stack()->clear();
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, "src/views/MainWindow", "MainWindow", 93);
        // A constructor that throws never runs the destructor. The members would then be destroyed
        // in reverse declaration order without stopping the handler first, so the destructor's
        // three steps are repeated here.
        stopEngineHandler();
        unregisterListeners();
        deleteOwned();
        // The caller gets only the message text, as a std::runtime_error, whatever the original
        // exception type was.
        throw std::runtime_error(e.what());
    }
}

MainWindow::~MainWindow()
{
    stopEngineHandler();
    unregisterListeners();
    deleteOwned();
}

void MainWindow::stopEngineHandler()
{
    // Once Stop returns, neither the handler's loop nor an engine callback
    // reaches the SPL map adapter's messenger any more: deleteOwned may
    // delete it. The handler itself lives on with the application object.
    VelkorApp* app = VelkorApp::instance();
    // With no application object or no handler there is no thread to stop.
    if (app && app->engineHandler())
        app->engineHandler()->Stop();
}

// This undoes the addListener calls in setupPages, connectDashboard and connectSettingsPage. It
// can also run from the constructor's catch block, where some tabs may not exist yet, which is why
// the adapter() calls are guarded.
void MainWindow::unregisterListeners()
{
    AppThemeAdapter& theme = AppThemeAdapter::instance();
    ToolbarPositionAdapter& position = ToolbarPositionAdapter::instance();
    theme.removeListener(this);
    theme.removeListener(m_dashboard.get());
    theme.removeListener(m_settingsPage.get());
    theme.removeListener(m_venueTab.get());
    if (m_venueTab)
        theme.removeListener(m_venueTab->adapter());
    position.removeListener(m_venueTab.get());
    theme.removeListener(m_speakerTab.get());
    if (m_speakerTab)
        theme.removeListener(m_speakerTab->adapter());
    position.removeListener(m_speakerTab.get());
    theme.removeListener(m_reportTab.get());
}

void MainWindow::deleteOwned()
{
    // The tabs, whose adapters and SPL panel were given raw pointers to the SPL adapter in
    // connectSplAdapter, are deleted before that adapter. The form goes after the pages that were
    // inserted into its stack.
    m_tabToolBar.reset();
    m_dashboard.reset();
    m_settingsPage.reset();
    m_venueTab.reset();
    m_speakerTab.reset();
    m_reportTab.reset();
    m_projectDefinitionAdapter.reset();
    // Joins the map pipeline's task thread and destroys its broker.
    m_splAdapter.reset();
    m_dashboardAppAdapter.reset();
    m_dashboardProjectAdapter.reset();
    m_settingsAppAdapter.reset();
    m_settingsProjectAdapter.reset();
    m_ui.reset();
    m_aboutDialog.reset();
    m_diagnosticDialog.reset();
}

void MainWindow::connectTabs()
{
    // Both tab adapters and the SPL panel are used straight away here and in connectSplAdapter.
    CheckAlloc(m_venueTab->adapter());
    CheckAlloc(m_speakerTab->adapter());
    CheckAlloc(m_speakerTab->splPanel());
    VenueTabAdapter* venue = m_venueTab->adapter();
    SpeakerTabAdapter* speakers = m_speakerTab->adapter();
    // Surfaces edited in the venue tab are shown faintly in the loudspeakers
    // tab; arrays placed there are shown read-only in the venue tab.
    connect(venue, &ModelAdapter::entitiesChanged, speakers, &SpeakerTabAdapter::handleSurfacesChanged);
    connect(speakers, &ModelAdapter::entitiesChanged, venue, &VenueTabAdapter::handleSpeakersChanged);
}

void MainWindow::connectSplAdapter()
{
    // The adapter drives the speaker tab's SPL panel. The window keeps sole ownership; the tab
    // adapters and the panel only hold its raw pointer.
    m_splAdapter = std::make_unique<SplAdapter>(m_speakerTab->splPanel(), this);
    CheckAlloc(m_splAdapter);
    SplAdapter* spl = m_splAdapter.get();
    SpeakerTabAdapter* speakers = m_speakerTab->adapter();
    m_venueTab->adapter()->splAdapter = spl;
    speakers->splAdapter = spl;
    m_speakerTab->splPanel()->setEventListener(spl);
    // Surface maps are drawn in the loudspeakers tab's plan view, the median
    // planes in its side view.
    connect(spl, &SplAdapter::EntityUpdate, speakers, &SpeakerTabAdapter::SplEntityUpdate);
    speakers->InstallMedialPlanes(*spl);
}

void MainWindow::setupPages()
{
    // The actions must exist before createMainMenu below puts them into the menu.
    createActions();
    connectDashboard();
    connectSettingsPage();

    CheckAlloc(m_venueTab.get());
    CheckAlloc(m_reportTab.get());
    AppThemeAdapter& theme = AppThemeAdapter::instance();
    ToolbarPositionAdapter& position = ToolbarPositionAdapter::instance();
    theme.addListener(m_venueTab.get());
    theme.addListener(m_venueTab->adapter());
    position.addListener(m_venueTab.get());
    CheckAlloc(m_speakerTab.get());
    theme.addListener(m_speakerTab.get());
    theme.addListener(m_speakerTab->adapter());
    position.addListener(m_speakerTab.get());
    theme.addListener(m_reportTab.get());

    QStackedWidget* stack = m_ui->stackedWidget;
    // The pages are inserted in ascending order, so each sits at its Page index. currentPage,
    // setCurrentPage and onBoundPropertyChanged all rely on this.
    stack->insertWidget(DashboardPage, m_dashboard.get());
    stack->insertWidget(VenuePage, m_venueTab.get());
    stack->insertWidget(SpeakerPage, m_speakerTab.get());
    stack->insertWidget(ReportPage, m_reportTab.get());
    // The form's own tool bar stays hidden; createMainMenu puts the tab tool bar into toolbarFrame
    // instead.
    m_ui->mainToolBar->hide();
    stack->setCurrentIndex(DashboardPage);

    createMainMenu();

    theme.addListener(this);

    // The casts give the braced list a single element type (QFrame*), which the range loop needs.
    for (QFrame* frame : {static_cast<QFrame*>(m_ui->frameBottomBorder), m_ui->toolbarFrame,
                          static_cast<QFrame*>(stack)}) {
        frame->setFrameShape(QFrame::NoFrame);
        frame->setFrameShadow(QFrame::Plain);
    }
}

void MainWindow::connectDashboard()
{
    // The dashboard and the settings page each get their own pair of settings adapters, one for
    // the application settings control and one for the project preferences control.
    CheckAlloc(m_dashboard.get());
    m_dashboardAppAdapter = std::make_unique<AppSettingsAdapter>(
        m_dashboard->applicationSettingsControl(), this);
    CheckAlloc(m_dashboardAppAdapter);
    m_dashboardProjectAdapter = std::make_unique<ProjectSettingsAdapter>(
        m_dashboard->projectPreferencesControl(), this);
    CheckAlloc(m_dashboardProjectAdapter);
    AppThemeAdapter::instance().addListener(m_dashboard.get());
    connect(m_dashboard.get(), &Dashboard::onContinueButtonClicked, this, &MainWindow::continueNewProject);
    connect(m_dashboard.get(), &Dashboard::onOpenFileClicked, this, &MainWindow::openFromDashboard);
}

void MainWindow::connectSettingsPage()
{
    CheckAlloc(m_settingsPage.get());
    m_settingsAppAdapter = std::make_unique<AppSettingsAdapter>(
        m_settingsPage->applicationSettingsControl(), this);
    CheckAlloc(m_settingsAppAdapter);
    m_settingsProjectAdapter = std::make_unique<ProjectSettingsAdapter>(
        m_settingsPage->projectPreferencesControl(), this);
    CheckAlloc(m_settingsProjectAdapter);
    AppThemeAdapter::instance().addListener(m_settingsPage.get());
}

int MainWindow::currentPage() const
{
    // Gives -1 when there is no form or stack, for example after deleteOwned.
    return m_ui && m_ui->stackedWidget ? m_ui->stackedWidget->currentIndex() : -1;
}

bool MainWindow::onDashboard() const
{
    return currentPage() == DashboardPage;
}

void MainWindow::setCurrentPage(int index)
{
    if (!m_ui || m_ui->stackedWidget == nullptr)
        return;
    QStackedWidget* stack = m_ui->stackedWidget;
    // With four pages, an index of 4 or -1 is ignored, and so is asking for the page already
    // shown; in those cases no tabIndexChanged is emitted.
    if (index < 0 || index >= stack->count() || index == stack->currentIndex())
        return;
    stack->setCurrentIndex(index);
    const bool workPage = index != DashboardPage;
    // The frames around the tab tool bar appear on the venue, speaker and report pages and are
    // hidden on the dashboard.
    m_ui->frameBottomBorder->setVisible(workPage);
    m_ui->toolbarFrame->setVisible(workPage);
    emit tabIndexChanged(index);
}

void MainWindow::onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name, const QVariant&)
{
    // Only value changes from the tab tool bar's buttons switch pages; other event types are
    // ignored.
    if (eventType != ValueChanged)
        return;
    if (name == QLatin1String("buttonVenueTab")) {
        setCurrentPage(VenuePage);
    } else if (name == QLatin1String("buttonSpeakerTab")) {
        setCurrentPage(SpeakerPage);
    } else if (name == QLatin1String("buttonBomTab")) {
        // The report is reloaded before it is shown, so it reflects the project as it stands now.
        if (m_reportTab && m_reportTab->adapter())
            m_reportTab->adapter()->load();
        setCurrentPage(ReportPage);
    }
}

void MainWindow::onThemeChanged(const UiTypes::UiTheme& theme)
{
    // The day theme paints both frames white, the night theme black. The flag is kept for the
    // about dialog, which is themed when it opens.
    m_dayTheme = theme == UiTypes::Day;
    const QString sheet = buildStyleSheet(
        QStringLiteral("QFrame"),
        {{QStringLiteral("background-color"), m_dayTheme ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000")}});
    if (m_ui) {
        m_ui->frameBottomBorder->setStyleSheet(sheet);
        m_ui->toolbarFrame->setStyleSheet(sheet);
    }
    if (m_tabToolBar)
        m_tabToolBar->onThemeChanged(theme);
}

QSize MainWindow::sizeHint() const
{
    // This matches the minimum size set in the constructor.
    return {1366, 768};
}

void MainWindow::setVisible(bool visible)
{
    QMainWindow::setVisible(visible);
    scheduleWindowPlacement(this, visible);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Once a close has been confirmed, later close events are accepted without asking again.
    if (!m_closeConfirmed) {
        if (!maybeSave()) {
            // If the user cancels the question or the save fails, the event is ignored and the
            // window stays open with the project unchanged.
            event->ignore();
            return;
        }
        m_closeConfirmed = true;
    }
    event->accept();
}

void MainWindow::showLoggingWindow()
{
    // The dialog is created on first use, without a parent, and kept for later openings;
    // activateWindow brings it to the front when it is already open.
    if (!m_diagnosticDialog)
        m_diagnosticDialog = std::make_unique<DiagnosticDialog>();
    m_diagnosticDialog->show();
    m_diagnosticDialog->activateWindow();
}

} // namespace quanvel
