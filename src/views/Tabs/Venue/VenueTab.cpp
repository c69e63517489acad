/*
 * Builds the venue tab from its form, fits the surface list, the surface panel and three tool bars
 * into it, and wires them to one VenueTabAdapter. The constructor creates the children, lays them
 * out and calls setupAdapter last, since the adapter needs the list, the panel and both views. The
 * tool bars are installed one event-loop turn later. Afterwards the tab relays: bar events and the
 * zoom link go to the adapter, adapter values go to the bars, theme and tool-bar position go to
 * every child, and selection counts set the delete buttons and panel opacity.
 */
#include "src/views/Tabs/Venue/VenueTab.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/views/Adapters/VenueTabAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BuildStyleSheet.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/Tabs/BaseComponents/TabRoutines.h"
#include "src/views/Tabs/BaseComponents/ToolBarControl.h"
#include "src/views/Tabs/Venue/SurfacePropertiesControl.h"
#include "src/views/Tabs/Venue/VenueTabForm.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace quanvel {

namespace {

constexpr const char* kSource = "src/views/Tabs/Venue/VenueTab";
// Surface panel opacity: fuller with exactly one surface selected, faded for none or several.
constexpr double kOneSelectedOpacity = 0.9;
constexpr double kOtherOpacity = 0.35;

// Name of the tool-bar control that links the two views' zoom; the tab turns it on at setup and on
// reset.
const QString kLink = QStringLiteral("Toolbar_LinkViews");

} // namespace

VenueTab::VenueTab(QWidget* parent) : QWidget(parent)
{
    m_ui = std::make_unique<VenueTabForm>();
    // The tab holds these children by raw pointer and deletes each one in its destructor.
    m_entityList = new EntitySelectionControl(0, QStringLiteral("VenueTab"), parent);
    m_planToolBar = new ToolBarControl(0, ToolBarKind::PlanView);
    m_sideToolBar = new ToolBarControl(0, ToolBarKind::SideView);
    m_rightToolBar = new ToolBarControl(0, ToolBarKind::Right);
    m_surfacePanel = new SurfacePropertiesControl();
    m_dayTheme = true;

    // A failure anywhere below is logged and rethrown, so the tab is not constructed.
    try {
        CheckAlloc(m_ui);
        CheckAlloc(m_entityList);
        CheckAlloc(m_surfacePanel);
        CheckAlloc(m_planToolBar);
        CheckAlloc(m_sideToolBar);
        CheckAlloc(m_rightToolBar);
        m_ui->setupUi(this);
        setObjectName(QStringLiteral("tabButtonVenue"));

        // The plan view's grid has laid out its labels only once the event
        // loop has run; the bars line up with them.
        QTimer::singleShot(0, this, [this] { installToolBars(); });

        // Zero margins let the surface list fill its frame edge to edge.
        auto* listLayout = new QGridLayout(m_ui->quadSelectionContainerFrame);
        listLayout->setContentsMargins(0, 0, 0, 0);
        listLayout->addWidget(m_entityList);
        auto* panelLayout = new QGridLayout(m_ui->quadDefinitionWidget);
        panelLayout->addWidget(m_surfacePanel->widget());
        m_surfacePanel->widget()->setContentsMargins(8, 0, 15, 0);
        setSplitterSizes(0, m_ui->splitterPropsVenue);
        setSplitterSizes(1, m_ui->splitterViewsVenue);
        // The form's own divider is hidden; a new line is appended to the header frame's layout
        // and kept in m_dividerLine.
        m_ui->propertiesDividerLine->hide();
        m_dividerLine = new QFrame();
        m_dividerLine->setFrameShape(QFrame::HLine);
        m_dividerLine->setFrameShadow(QFrame::Plain);
        m_dividerLine->setContentsMargins(0, 0, 0, 0);
        m_ui->propertiesSelectionHeaderFrame->layout()->addWidget(m_dividerLine);
        // The surface-list pane, index 0, cannot be collapsed by dragging the splitter handle.
        m_ui->splitterPropsVenue->setCollapsible(0, false);

        for (QFrame* frame : std::initializer_list<QFrame*>{
                 m_ui->rightToolbarContainerFrame, m_ui->splitterHorizVenue, m_ui->splitterPropsVenue,
                 m_ui->quadDefinitionScrollArea, m_ui->quadSelectionContainerFrame, m_ui->splitterViewsVenue,
                 m_ui->planContainerFrame, m_ui->planToolbarContainerFrame, m_ui->sideContainerFrame,
                 m_ui->sideToolbarContainerFrame, m_entityList, m_ui->propertiesSelectionHeaderFrame})
            setFrameFlat(frame);

        // Each view keeps at least 600 px of width while the splitters are dragged.
        m_ui->openGLPlan->setMinimumWidth(600);
        m_ui->openGLSide->setMinimumWidth(600);

        setupAdapter();
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "VenueTab", 74);
        throw;
    }
}

VenueTab::~VenueTab()
{
    // Deletes each object the tab created with new; the form struct is released last.
    delete m_entityList;
    delete m_planToolBar;
    delete m_sideToolBar;
    delete m_rightToolBar;
    delete m_adapter;
    delete m_surfacePanel;
    delete m_dividerLine;
    m_ui.reset();
}

void VenueTab::setupAdapter()
{
    // Order matters: the panel is attached to the list, the adapter is built on the list, and the
    // views and tool-bar updater are given to it. Only then does Reset run, and its selection
    // count sets the first opacity.
    m_entityList->setPropertiesGrid(m_surfacePanel);
    m_adapter = new VenueTabAdapter(m_entityList, this);
    CheckAlloc(m_adapter);
    // The effect is parented to the panel's container and installed on it below; later selection
    // changes only alter its opacity.
    m_panelOpacity = new QGraphicsOpacityEffect(m_ui->quadDefinitionWidget);
    m_adapter->SetPlanView(m_ui->openGLPlan);
    m_adapter->SetSideView(m_ui->openGLSide);
    m_adapter->toolbarUpdater = this;
    m_adapter->Reset(true);
    m_panelOpacity->setOpacity(m_adapter->SelectedCount() == 1 ? kOneSelectedOpacity : kOtherOpacity);
    m_ui->quadDefinitionWidget->setGraphicsEffect(m_panelOpacity);
    connect(m_entityList, &EntitySelectionControl::entitiesSelected, this,
            [this](int selected) { showSelectionCount(selected); });
    // The zoom link starts on in every bar that has it.
    updateBoundPropertyValue(kLink, true);
}

void VenueTab::installToolBars()
{
    try {
        // Runs from the zero-delay timer after the constructor has returned, so a failure is
        // logged and not rethrown.
        quanvel::installToolBars(this, m_ui->openGLPlan,
                        {{m_ui->planToolbarContainerFrame, m_planToolBar},
                         {m_ui->sideToolbarContainerFrame, m_sideToolBar},
                         {m_ui->rightToolbarContainerFrame, m_rightToolBar}});
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "installToolBars", 133);
    }
}

void VenueTab::showSelectionCount(int selected)
{
    // Delete is offered in all three bars once anything is selected; e.g. with 2 selected, delete
    // is enabled but the panel is drawn at 0.35.
    setDeleteEnabled({m_planToolBar, m_sideToolBar, m_rightToolBar}, selected > 0);
    m_panelOpacity->setOpacity(selected == 1 ? kOneSelectedOpacity : kOtherOpacity);
    m_ui->quadDefinitionWidget->setGraphicsEffect(m_panelOpacity);
}

double VenueTab::panelOpacity() const
{
    // 1.0 before setupAdapter has made the effect.
    return m_panelOpacity != nullptr ? m_panelOpacity->opacity() : 1.0;
}

void VenueTab::resetTab()
{
    // Link back on, the adapter reset, and the panel disabled with its values reset.
    updateBoundPropertyValue(kLink, true);
    m_adapter->Reset(true);
    m_surfacePanel->setPropertiesEnabled(false, true);
}

void VenueTab::onThemeChanged(const UiTypes::UiTheme& theme)
{
    // Any theme other than Day counts as the dark one.
    m_dayTheme = theme == UiTypes::Day;
    m_ui->splitterHorizVenue->setStyleSheet(buildStyleSheet(
        QStringLiteral("QSplitter::handle"),
        {{QStringLiteral("background-color"), m_dayTheme ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000")},
         {QStringLiteral("border"), QStringLiteral("none")}}));

    // One background, border and text colour set, applied to frames, buttons and sliders inside
    // each tool-bar container.
    const StyleSheetProperties bar{
        {QStringLiteral("background-color"), m_dayTheme ? QStringLiteral("#f3f3f3") : QStringLiteral("#242424")},
        {QStringLiteral("border"), QStringLiteral("none")},
        {QStringLiteral("color"), m_dayTheme ? QStringLiteral("#575757") : QStringLiteral("#aaaaaa")}};
    const QString sheet = buildStyleSheet(QStringLiteral("QFrame"), bar) + QLatin1Char(' ') +
                          buildStyleSheet(QStringLiteral("QPushButton"), bar) + QLatin1Char(' ') +
                          buildStyleSheet(QStringLiteral("QSlider"), bar);
    for (QFrame* frame : {m_ui->planToolbarContainerFrame, m_ui->sideToolbarContainerFrame,
                          m_ui->rightToolbarContainerFrame})
        frame->setStyleSheet(sheet);

    m_planToolBar->onThemeChanged(theme);
    m_sideToolBar->onThemeChanged(theme);
    m_rightToolBar->onThemeChanged(theme);
    m_surfacePanel->onThemeChanged(theme);
    m_entityList->onThemeChanged(theme);
}

void VenueTab::onToolbarPositionChanged(const UiTypes::ToolbarPosition& position)
{
    m_planToolBar->onToolbarPositionChanged(position);
    m_sideToolBar->onToolbarPositionChanged(position);
    m_rightToolBar->onToolbarPositionChanged(position);
    // The bars are told first; the right column is shown only for the Right position.
    m_ui->rightToolbarContainerFrame->setVisible(position == UiTypes::Right);
}

bool VenueTab::updateBoundPropertyValue(const QString& name, const QVariant& value)
{
    bool taken = false;
    for (ToolBarControl* bar : {m_planToolBar, m_sideToolBar, m_rightToolBar}) {
        // The || skips only the lookup once a bar has taken the name; updateToolBarValue still
        // runs for every bar. E.g. a name only the plan bar has returns true and is still passed
        // to the side and right bars.
        taken = taken || bar->property(name) != nullptr;
        updateToolBarValue(bar, name, value);
    }
    return taken;
}

void VenueTab::onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name, const QVariant& value)
{
    // Echoes the changed link into all three bars, so they agree before the adapter handles the
    // event.
    if (eventType == ValueChanged && name == kLink)
        updateBoundPropertyValue(name, value);
    m_adapter->onBoundPropertyChanged(eventType, name, value);
}

} // namespace quanvel
