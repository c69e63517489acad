/*
 * Builds the beam-array analysis tab on a form made in code, then passes state between the tab's
 * parts. The constructor creates the list, array panel, three tool bars, SPL panel and live-map
 * strip. It sets up the colour slider and then the SpeakerTabAdapter, which gets both 3D views and
 * receives every bound-property event after the tab has handled link and show-map itself. The
 * number of arrays selected in the list sets the Delete, Set Max Gain and send buttons and the
 * panel's opacity. Steps that need the event loop to have run once are put off with zero-delay
 * timers.
 */
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BuildStyleSheet.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/Tabs/BaseComponents/SPLVerticalRangeSliderWidget.h"
#include "src/views/Tabs/BaseComponents/TabRoutines.h"
#include "src/views/Tabs/BaseComponents/ToolBarControl.h"
#include "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTabForm.h"
#include "src/views/Tabs/Speaker/SplLiveMapControls.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"

#include <QAbstractButton>
#include <QFont>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHeaderView>
#include <QLayout>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace quanvel {

namespace {

// Source name given to the logger together with the method name whenever an exception is logged.
constexpr const char* kSource = "src/views/Tabs/Speaker/SpeakerAnalysisTab";
// Panel opacity when exactly one array is selected; kOtherOpacity covers zero or several arrays
// and dims the panel.
constexpr double kOneSelectedOpacity = 0.9;
constexpr double kOtherOpacity = 0.35;
// The array panel's page: taller where "Send to WLD" is not offered below it.
constexpr int kPanelHeightWithSend = 725;
// Either value replaces the 800-pixel height that the form fixes on the page container and on the
// stacked widget.
constexpr int kPanelHeightWithoutSend = 825;
// The widest the list and panel column is drawn by default.
constexpr int kPropertiesColumnWidth = 510;

// Names of bound controls, looked up in the tool bars and the live-map strip; kExpanded and
// kCollapsed are the hide button's texts, and toggleSplColumn reads them back as the column's
// state.
const QString kLink = QStringLiteral("Toolbar_LinkViews");
const QString kAdd = QStringLiteral("Toolbar_AddEntity");
const QString kThrowLines = QStringLiteral("Toolbar_ThrowLines");
const QString kShowMap = QStringLiteral("Spl_ShowSplMap");
const QString kAutoCalculate = QStringLiteral("Spl_AutoCalculate");
const QString kExpanded = QStringLiteral(">>");
const QString kCollapsed = QStringLiteral("<<");

// A function-local static, so the override exists on first use from any caller; empty means no
// override.
QString& productTypeOverride()
{
    static QString type;
    return type;
}

// True only when the effective product type is "windows"; it decides both whether the send button
// is visible and the panel height.
bool sendOffered()
{
    return SpeakerAnalysisTab::productType() == QStringLiteral("windows");
}

QString themed(bool day, const char* dayValue, const char* nightValue)
{
    return QString::fromLatin1(day ? dayValue : nightValue);
}

} // namespace

QString SpeakerAnalysisTab::productType()
{
    const QString& type = productTypeOverride();
    // An empty override falls through to QSysInfo; either way the result is lower-cased, so
    // "Windows" passed to overrideProductType still matches "windows".
    return (type.isEmpty() ? QSysInfo::productType() : type).toLower();
}

void SpeakerAnalysisTab::overrideProductType(const QString& type)
{
    // Only tabs built afterwards see the change, because sendOffered is read in the constructor
    // and in setupAdapter.
    productTypeOverride() = type;
}

SpeakerAnalysisTab::SpeakerAnalysisTab(QWidget* parent) : QWidget(parent)
{
    // The form object exists from here, but its widgets are built on the tab only by setupUi
    // inside the try; the controls made below exist before any of them.
    m_ui = std::make_unique<SpeakerAnalysisTabForm>();
    m_entityList = new EntitySelectionControl(EntitySelectionControl::Loudspeakers,
                                              QStringLiteral("SpeakerAnalysisTab"), parent);
    m_arrayPanel = new BeamSpeakerPropertiesControl();
    m_planToolBar = new ToolBarControl(1, ToolBarKind::PlanView);
    m_sideToolBar = new ToolBarControl(1, ToolBarKind::SideView);
    m_rightToolBar = new ToolBarControl(1, ToolBarKind::Right);
    m_splPanel = new SplPropertiesControl();
    m_liveMapControls = new SplLiveMapControls();
    m_theme = UiTypes::Day;

    try {
        // Any exception thrown inside this try is logged once in the catch and then rethrown to
        // the caller.
        CheckAlloc(m_ui);
        m_ui->setupUi(this);
        setObjectName(QStringLiteral("tabButtonSpeaker"));

        setupColorMapSlider();
        // Order matters: setupAdapter connects to m_colorMapSlider, which setupColorMapSlider must
        // have created, and it uses m_arrayPanel and the form's views.
        setupAdapter();

        // The plan view's grid has laid out its labels only once the event
        // loop has run; the bars line up with them.
        QTimer::singleShot(0, this, [this] { installToolBars(); });

        CheckAlloc(m_entityList);
        auto* listLayout = new QGridLayout(m_ui->speakerSelectionFrame);
        listLayout->setContentsMargins(0, 0, 0, 0);
        listLayout->addWidget(m_entityList);
        setSplitterSizes(0, m_ui->splitterPropsSpeaker);
        setSplitterSizes(1, m_ui->splitterViewSpeaker);
        // The list section of the left splitter can't be dragged shut.
        m_ui->splitterPropsSpeaker->setCollapsible(0, false);

        QStackedWidget* pages = m_ui->stackedWidgetSpeakerProperties;
        // The array panel is inserted as page 0, ahead of any page the form holds, and made
        // current.
        pages->insertWidget(0, m_arrayPanel->widget());
        pages->setCurrentIndex(0);
        // One effect reused for the panel; showPanelOpacity installs it on whichever page is
        // current.
        m_panelOpacity = new QGraphicsOpacityEffect(pages->currentWidget());
        // With send offered the page is 725 pixels tall, which leaves room for the send row
        // beneath it; without it the page is 825.
        const int panelHeight = sendOffered() ? kPanelHeightWithSend : kPanelHeightWithoutSend;
        // The cast gives both entries one pointer type, so the braced list is deduced as QWidget*.
        for (QWidget* w : {m_ui->widgetSpeakerPropertiesContainer, static_cast<QWidget*>(pages)}) {
            w->setMinimumHeight(panelHeight);
            w->setMaximumHeight(panelHeight);
        }
        // The form's own divider is hidden and replaced by a plain line added at the end of the
        // header's layout.
        m_ui->propertiesDividerLine->hide();
        m_dividerLine = new QFrame();
        m_dividerLine->setFrameShape(QFrame::HLine);
        m_dividerLine->setFrameShadow(QFrame::Plain);
        m_dividerLine->setContentsMargins(0, 0, 0, 0);
        m_ui->propertiesSelectionHeaderFrame->layout()->addWidget(m_dividerLine);

        // Checked before the layouts and controls are used below.
        CheckAlloc(m_ui->splColorContainerFrame->layout());
        CheckAlloc(m_splPanel);
        CheckAlloc(m_liveMapControls);
        CheckAlloc(m_ui->liveSPLMapFrame->layout());
        auto* splLayout = new QGridLayout(m_ui->splMapContainerFrame);
        splLayout->addWidget(m_splPanel->widget());
        m_ui->liveSPLMapFrame->layout()->addWidget(m_liveMapControls->widget());
        // Events from the strip reach the tab through onBoundPropertyChanged.
        m_liveMapControls->setEventListener(this);
        const ProjectSettings& settings = ProjectDefinition::instance().settings();
        // The strip and bars start from the project's saved switches; updateBoundPropertyValue
        // reaches each of them that has the control.
        updateBoundPropertyValue(kShowMap, settings.getSplVisibility());
        updateBoundPropertyValue(kAutoCalculate, settings.getAutoCalculate());

        pages->setCurrentIndex(0);
        m_ui->buttonSendToWLD->setFixedSize(120, 24);
        m_ui->setMaxGainButton->setFixedSize(120, 24);
        m_ui->setMaxGainButton->setToolTip(tr("Set selected arrays to maximum allowed gain level"));
        // Stays off until the list reports a selection through showSelectionCount.
        m_ui->setMaxGainButton->setEnabled(false);
        m_ui->buttonSendToWLD->setToolTip(tr("Send beam information to Wavelane Designer"));

        for (QFrame* frame : std::initializer_list<QFrame*>{
                 m_ui->rightToolbarContainerFrame, m_ui->splMapControlsFrame, m_ui->splColorContainerFrame,
                 m_ui->splMapContainerFrame, m_ui->splitterHorizSpeaker, m_ui->speakerContainerFrame,
                 m_ui->liveSPLMapFrame, m_ui->splitterViewSpeaker, m_ui->planContainerFrame,
                 m_ui->planToolbarContainerFrame, m_ui->sideContainerFrame, m_ui->sideToolbarContainerFrame,
                 m_ui->splitterPropsSpeaker, m_ui->speakerPropertiesContainerFrame,
                 m_ui->scrollAreaSpeakerProperties, pages, m_ui->sendToWLDFrame,
                 m_ui->speakerSelectionContainerFrame, m_ui->propertiesSelectionHeaderFrame,
                 m_ui->speakerSelectionFrame, m_entityList, m_ui->splColorFrame})
            setFrameFlat(frame);

        // Runs after every frame is in place, so the minimum size hints include the filled panel.
        fitPropertiesColumn();

        // Put off so that focus lands on the plan bar's Add control after the tab is shown;
        // skipped if the bar has no such control.
        QTimer::singleShot(0, this, [this] {
            if (BindableProperty* add = m_planToolBar->property(kAdd))
                add->widget()->setFocus();
        });
    } catch (const std::exception& e) {
        // Logged with context and then rethrown, so a half-built tab never reaches the caller.
        TidewellLogger::instance().logException(e, kSource, "SpeakerAnalysisTab", 178);
        throw;
    }
}

SpeakerAnalysisTab::~SpeakerAnalysisTab()
{
    delete m_entityList;
    delete m_arrayPanel;
    delete m_adapter;
    delete m_planToolBar;
    delete m_sideToolBar;
    delete m_rightToolBar;
    delete m_splPanel;
    delete m_liveMapControls;
    delete m_dividerLine;
    m_ui.reset();
}

void SpeakerAnalysisTab::setupColorMapSlider()
{
    m_colorMapSlider = new SPLVerticalRangeSliderWidget();
    CheckAlloc(m_colorMapSlider);
    // Taller than the widget, so that the colour band fills its width.
    m_colorMapSlider->setSliderBarHeight(1100);
    m_colorMapSlider->setMinimumWidth(120);
    m_colorMapSlider->setFixedWidth(120);
    m_colorMapSlider->setHandleEdgeDimensions(60, 10);
    m_colorMapSlider->setMaximum(132);
    m_colorMapSlider->setMinimum(36);
    m_colorMapSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QFont labelFont(QStringLiteral("\"Montserrat Bold\""), 8);
    labelFont.setWeight(QFont::Normal);
    m_colorMapSlider->setLabelFont(labelFont);
    m_colorMapSlider->setObjectName(QStringLiteral("SplColorMapWidget"));
    m_colorMapSlider->setToolTip(
        tr("Move the handles to adjust view of minimum or maximum SPL range.\nTry dragging on the bar or using the "
           "mousewheel to shift the whole range at once.\nDouble-clicking will adjust the range to fit the current "
           "data."));

    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_colorMapSlider);
    m_ui->splColorFrame->setLayout(layout);
    m_ui->splColorFrame->setMinimumWidth(200);

    CheckAlloc(m_splPanel);
    // The SPL panel keeps a pointer to the slider, and setupAdapter connects to the slider's
    // signals next.
    m_splPanel->setColorMapSlider(m_colorMapSlider);
    // Runs before installToolBars places the bars, but the bars already exist, so any bar with a
    // link control starts with it on.
    updateBoundPropertyValue(kLink, true);
}

void SpeakerAnalysisTab::setupAdapter()
{
    m_adapter = new SpeakerTabAdapter(m_entityList, this);
    CheckAlloc(m_adapter);
    m_entityList->setPropertiesGrid(m_arrayPanel);
    m_adapter->SetPlanView(m_ui->openGLPlanSpkr);
    m_adapter->SetSideView(m_ui->openGLSideSpkr);
    m_adapter->toolbarUpdater = this;
    // Reset runs before the send button's state is set, so SelectedCount reflects the freshly
    // reset state.
    m_adapter->Reset(true);
    m_ui->buttonSendToWLD->setEnabled(m_adapter->SelectedCount() == 1);
    // Put off until the event loop runs, by which time the constructor has created m_panelOpacity;
    // called at this point it would return early on the null effect.
    QTimer::singleShot(0, this, [this] { showPanelOpacity(m_adapter->SelectedCount() == 1); });

    connect(m_ui->hideSplButton, &QAbstractButton::clicked, this, [this] { toggleSplColumn(); });
    // Put off until the splitter is shown; the two values are the shares of the left column and
    // the views.
    QTimer::singleShot(0, this, [this] { m_ui->splitterHorizSpeaker->setSizes({505, 400}); });

    connect(m_colorMapSlider, &VerticalRangeSliderWidget::lowValueChanged, this,
            [this](double level) { m_splPanel->setLowerFromSlider(level); });
    connect(m_colorMapSlider, &VerticalRangeSliderWidget::highValueChanged, this,
            [this](double level) { m_splPanel->setUpperFromSlider(level); });
    // A double-click fits the range to the data only when an SPL adapter exists.
    connect(m_colorMapSlider, &VerticalRangeSliderWidget::doubleClicked, this, [this] {
        if (m_adapter->splAdapter != nullptr)
            m_adapter->splAdapter->AutoAdjustRange();
    });

    // Off from the click until the transfer reports.
    connect(m_ui->buttonSendToWLD, &QAbstractButton::clicked, this, [this] {
        // Turned off before the send starts, so a second click can't start another send;
        // onTransferCompleted turns it back on.
        m_ui->buttonSendToWLD->setEnabled(false);
        m_adapter->handleSendToWLDClicked();
    });
    connect(m_adapter, &SpeakerTabAdapter::wldTransferCompleted, this,
            [this](bool wasSuccessful, const QString& errorMessage) {
                onTransferCompleted(wasSuccessful, errorMessage);
            });
    // Connected straight to the adapter; the tab takes no part in it.
    connect(m_ui->setMaxGainButton, &QAbstractButton::clicked, m_adapter, &SpeakerTabAdapter::setSpeakersToMaxGain);

    connect(m_entityList, &EntitySelectionControl::entitiesSelected, this,
            [this](int selected) { showSelectionCount(selected); });
    // Delete starts off on all three bars, to match an empty selection.
    setDeleteEnabled({m_planToolBar, m_sideToolBar, m_rightToolBar}, false);
    // Hidden unless the product type is windows.
    m_ui->buttonSendToWLD->setVisible(sendOffered());
}

void SpeakerAnalysisTab::installToolBars()
{
    try {
        // Each container frame gets its bar; the plan view is passed in because the bars line up
        // with its grid.
        quanvel::installToolBars(this, m_ui->openGLPlanSpkr,
                        {{m_ui->planToolbarContainerFrame, m_planToolBar},
                         {m_ui->sideToolbarContainerFrame, m_sideToolBar},
                         {m_ui->rightToolbarContainerFrame, m_rightToolBar}});
    } catch (const std::exception& e) {
        // Only logged: a failure here leaves the tab without its bars but does not stop it.
        TidewellLogger::instance().logException(e, kSource, "installToolBars", 283);
    }
}

void SpeakerAnalysisTab::showSelectionCount(int selected)
{
    // With 1 selected, Delete, Set Max Gain and send are on and the panel is drawn at 0.9; with 3,
    // send is off and the panel is at 0.35; with 0, all three are off.
    setDeleteEnabled({m_planToolBar, m_sideToolBar, m_rightToolBar}, selected > 0);
    m_ui->buttonSendToWLD->setEnabled(selected == 1);
    m_ui->setMaxGainButton->setEnabled(selected > 0);
    showPanelOpacity(selected == 1);
}

void SpeakerAnalysisTab::showPanelOpacity(bool oneSelected)
{
    QWidget* page = m_ui->stackedWidgetSpeakerProperties->currentWidget();
    // Does nothing before the constructor has created the effect, or when the stack has no page.
    if (m_panelOpacity == nullptr || page == nullptr)
        return;
    m_panelOpacity->setOpacity(oneSelected ? kOneSelectedOpacity : kOtherOpacity);
    // Once installed, the effect is owned by the page widget.
    page->setGraphicsEffect(m_panelOpacity);
}

double SpeakerAnalysisTab::panelOpacity() const
{
    // Returns 1.0, full opacity, before the effect exists.
    return m_panelOpacity != nullptr ? m_panelOpacity->opacity() : 1.0;
}

void SpeakerAnalysisTab::toggleSplColumn()
{
    // The button's text holds the column's state: at >> a click hides only the SPL settings frame
    // and leaves the colour strip shown; any other text expands the column.
    if (m_ui->hideSplButton->text() == kExpanded) {
        m_ui->hideSplButton->setText(kCollapsed);
        m_ui->hideSplButton->setToolTip(tr("Expand"));
        m_ui->splMapContainerFrame->hide();
    } else {
        expandSplColumn();
    }
}

void SpeakerAnalysisTab::expandSplColumn()
{
    m_ui->hideSplButton->setText(kExpanded);
    m_ui->hideSplButton->setToolTip(tr("Collapse"));
    m_ui->splMapContainerFrame->show();
}

void SpeakerAnalysisTab::onTransferCompleted(bool wasSuccessful, const QString& errorMessage)
{
    // Success only turns the button back on; a failure first blocks on a modal warning and then
    // logs the reason.
    if (!wasSuccessful) {
        const QString text = tr("Could not connect to Wavelane Designer");
        QMessageBox box(QMessageBox::Warning, tr("WARNING"), text, QMessageBox::Ok);
        if (QAbstractButton* ok = box.button(QMessageBox::Ok)) {
            ok->setCursor(Qt::PointingHandCursor);
            ok->setMinimumSize(80, 24);
        }
        box.exec();
        TidewellLogger::instance().log(
            LogLevel::Error, QStringLiteral("Could not connect to Wavelane Designer. Reason: ") + errorMessage);
    }
    // Turned back on only if exactly one array is still selected, since the selection may have
    // changed during the send.
    m_ui->buttonSendToWLD->setEnabled(m_adapter->SelectedCount() == 1);
}

void SpeakerAnalysisTab::resetTab()
{
    const ProjectSettings& settings = ProjectDefinition::instance().settings();
    // Read once, so the bars and the adapter get the same values.
    const bool showMap = settings.getSplVisibility();
    const bool autoCalculate = settings.getAutoCalculate();
    updateBoundPropertyValue(kLink, true);
    updateBoundPropertyValue(kShowMap, showMap);
    updateBoundPropertyValue(kAutoCalculate, autoCalculate);
    // The SPL column is shown and expanded whatever state it was in before.
    m_ui->splMapControlsFrame->show();
    expandSplColumn();
    if (m_adapter != nullptr) {
        m_adapter->Reset(true);
        // The maps follow the switch as the project has it.
        m_adapter->handleAutoCalculateClicked(autoCalculate);
    }
    m_arrayPanel->setPropertiesEnabled(false, true);
    for (ToolBarControl* bar : {m_planToolBar, m_sideToolBar, m_rightToolBar})
        updateToolBarValue(bar, kThrowLines, true);
}

void SpeakerAnalysisTab::onThemeChanged(const UiTypes::UiTheme& theme)
{
    // Stored for theme() before any restyling.
    m_theme = theme;
    const bool day = theme == UiTypes::Day;
    const QString none = QStringLiteral("none");
    m_ui->splitterHorizSpeaker->setStyleSheet(
        buildStyleSheet(QStringLiteral("QSplitter::handle"),
                        {{QStringLiteral("background-color"), themed(day, "#FFFFFF", "#000000")},
                         {QStringLiteral("border"), none}}));

    const StyleSheetProperties bar{{QStringLiteral("background-color"), themed(day, "#f3f3f3", "#242424")},
                                   {QStringLiteral("border"), none},
                                   {QStringLiteral("color"), themed(day, "#575757", "#aaaaaa")}};
    // The same properties apply to frames, buttons and sliders in each tool-bar container; the
    // three selector blocks are joined with spaces into one sheet.
    const QString barSheet = buildStyleSheet(QStringLiteral("QFrame"), bar) + QLatin1Char(' ') +
                             buildStyleSheet(QStringLiteral("QPushButton"), bar) + QLatin1Char(' ') +
                             buildStyleSheet(QStringLiteral("QSlider"), bar);
    for (QFrame* frame : {m_ui->planToolbarContainerFrame, m_ui->sideToolbarContainerFrame,
                          m_ui->rightToolbarContainerFrame})
        frame->setStyleSheet(barSheet);

    m_ui->liveSPLMapFrame->setStyleSheet(
        buildStyleSheet(QStringLiteral("QFrame"),
                        {{QStringLiteral("background-color"), themed(day, "#f3f3f3", "#242424")}}) +
        QLatin1Char(' ') +
        buildStyleSheet(QStringLiteral("QPushButton"),
                        {{QStringLiteral("background-color"), themed(day, "#e0e0e0", "#3b3b3b")},
                         {QStringLiteral("border-radius"), QStringLiteral("12px")},
                         {QStringLiteral("color"), themed(day, "#000000", "#F8F8F8")}}) +
        buildStyleSheet(QStringLiteral("QPushButton:hover"),
                        {{QStringLiteral("background-color"), themed(day, "#575757", "#cccccc")},
                         {QStringLiteral("border"), none},
                         {QStringLiteral("color"), themed(day, "#F8F8F8", "#242424")}}) +
        buildStyleSheet(QStringLiteral("QPushButton:pressed"),
                        {{QStringLiteral("border-style"), QStringLiteral("offset")},
                         {QStringLiteral("border-width"), QStringLiteral("4px")}}));

    const QString column = buildStyleSheet(
        QStringLiteral("QFrame"),
        {{QStringLiteral("background-color"), themed(day, "#F8F8F8", "#141414")}, {QStringLiteral("border"), none}});
    for (QWidget* w : {static_cast<QWidget*>(m_splPanel->widget()), static_cast<QWidget*>(m_ui->splColorContainerFrame),
                       static_cast<QWidget*>(m_ui->splMapContainerFrame)})
        w->setStyleSheet(column);

    const StyleSheetProperties hide{{QStringLiteral("background-color"), themed(day, "#F8F8F8", "#141414")},
                                    {QStringLiteral("border"), none},
                                    {QStringLiteral("border-radius"), QStringLiteral("0px")}};
    // The hover rule copies the base and adds a text colour, so only the colour changes on hover.
    StyleSheetProperties hover = hide;
    hover.insert(QStringLiteral("color"), themed(day, "#000000", "#F8F8F8"));
    m_ui->hideSplButton->setStyleSheet(
        buildStyleSheet(QStringLiteral("QPushButton"), hide) +
        buildStyleSheet(QStringLiteral("QPushButton:hover"), hover) +
        buildStyleSheet(QStringLiteral("QPushButton:focus"),
                        {{QStringLiteral("outline"), themed(day, "1px solid #000000", "1px solid #FFFFFF")},
                         {QStringLiteral("outline-style"), QStringLiteral("outset")},
                         {QStringLiteral("outline-radius"), QStringLiteral("0px")},
                         {QStringLiteral("border"), none}}));

    // Child controls are restyled after the tab's own frames; the array panel comes before
    // fitPropertiesColumn, so its new metrics are the ones measured.
    m_entityList->onThemeChanged(theme);
    m_arrayPanel->onThemeChanged(theme);
    // The theme's style sheets may change the scroll bars' width.
    fitPropertiesColumn();
    m_planToolBar->onThemeChanged(theme);
    m_sideToolBar->onThemeChanged(theme);
    m_rightToolBar->onThemeChanged(theme);
    m_splPanel->onThemeChanged(theme);
    m_liveMapControls->onThemeChanged(theme);
}

void SpeakerAnalysisTab::fitPropertiesColumn()
{
    // A vertical scroll bar is always counted: the panel is taller than the
    // column at the program's minimum size.
    auto barWidth = [](QAbstractScrollArea* area) {
        // Takes the wider of the style's extent and the bar's own size hint, in case the two
        // differ.
        return std::max(area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area),
                        area->verticalScrollBar()->sizeHint().width());
    };
    QScrollArea* scroll = m_ui->scrollAreaSpeakerProperties;
    // For example, a panel needing 470 pixels, a 1-pixel frame and a 12-pixel bar give a minimum
    // of 470 + 2 + 12 = 484.
    scroll->setMinimumWidth(scroll->widget()->minimumSizeHint().width() + 2 * scroll->frameWidth() +
                            barWidth(scroll));
    // The name takes what the column leaves: the row's icons stay in sight.
    m_entityList->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // The column may be widened up to its usual width, and never capped below
    // what its row and panel need.
    for (QWidget* w : {static_cast<QWidget*>(m_ui->speakerSelectionContainerFrame),
                       static_cast<QWidget*>(m_ui->speakerPropertiesContainerFrame),
                       static_cast<QWidget*>(m_ui->splitterPropsSpeaker)})
        w->setMaximumWidth(std::max(kPropertiesColumnWidth, w->minimumSizeHint().width()));
}

void SpeakerAnalysisTab::onToolbarPositionChanged(const UiTypes::ToolbarPosition& position)
{
    m_planToolBar->onToolbarPositionChanged(position);
    m_sideToolBar->onToolbarPositionChanged(position);
    m_rightToolBar->onToolbarPositionChanged(position);
    // The bars are told first; the right-hand container is shown only for the Right position.
    m_ui->rightToolbarContainerFrame->setVisible(position == UiTypes::Right);
}

bool SpeakerAnalysisTab::updateBoundPropertyValue(const QString& name, const QVariant& value)
{
    // Every grid is updated even after one has taken the name; taken only records whether any of
    // them had a control of that name.
    bool taken = false;
    for (BoundPropertiesGrid* grid : std::initializer_list<BoundPropertiesGrid*>{
             m_planToolBar, m_sideToolBar, m_rightToolBar, m_liveMapControls}) {
        taken = taken || grid->property(name) != nullptr;
        updateToolBarValue(grid, name, value);
    }
    return taken;
}

void SpeakerAnalysisTab::onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                                const QVariant& value)
{
    if (eventType == ValueChanged && name == kLink) {
        // The value is written back into the bar that raised the change as well as into the other
        // two.
        for (ToolBarControl* bar : {m_planToolBar, m_sideToolBar, m_rightToolBar})
            updateToolBarValue(bar, name, value);
    } else if (eventType == ValueChanged && name == kShowMap) {
        m_ui->splMapControlsFrame->setVisible(value.toBool());
    }
    // Passed on for every event, including the link and show-map events handled above.
    m_adapter->onBoundPropertyChanged(eventType, name, value);
}

} // namespace quanvel
