/*
 * Builds the speaker tab's widget tree in code. An outer row holds a horizontal splitter, then the
 * right tool-bar frame, then the SPL column. The splitter holds the left column (header, list
 * frame, scrolled panel stack, send row) and the middle column (plan and side views over the
 * live-map strip). Each widget is named and stored in a member, so SpeakerAnalysisTab reaches it
 * through m_ui and fills the empty frames and stack after setupUi. Sizes fixed here, such as the
 * 510 column cap and the 800-pixel page heights, are defaults that the tab overrides.
 */
#include "src/views/Tabs/Speaker/SpeakerAnalysisTabForm.h"

#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/FormParts.h"

#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quanvel {

namespace {

// Used as the maximum for a dimension left uncapped; for example the header frame is capped at 50
// pixels in height but not in width.
constexpr int kUnlimited = 16777215;

// Translates under the tab class's context, so these strings share one translation context with
// the tab's own tr calls.
QString tr(const char* text)
{
    return QCoreApplication::translate("quanvel::SpeakerAnalysisTab", text);
}

// A horizontal layout set on parent and named, with the same margin on all four sides.
QHBoxLayout* row(QWidget* parent, const char* name, int spacing, int margin)
{
    auto* layout = form::named(new QHBoxLayout(parent), name);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margin, margin, margin, margin);
    return layout;
}

// A spacer that takes the free width of a row.
QSpacerItem* widthFiller()
{
    // 40 by 20 is only the size hint; the Expanding width makes it take up the slack.
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// Buttons take focus by Tab only, not by click, and their text goes through tr.
MyPropertyButton* button(QWidget* parent, const char* name, const char* text)
{
    auto* b = form::named(new MyPropertyButton(parent), name);
    b->setFocusPolicy(Qt::TabFocus);
    b->setText(tr(text));
    return b;
}

} // namespace

using form::column;
using form::frame;
using form::named;
using form::splitter;

void SpeakerAnalysisTabForm::setupUi(QWidget* tab)
{
    // Only an unnamed tab gets this name; SpeakerAnalysisTab renames itself right after setupUi.
    if (tab->objectName().isEmpty())
        tab->setObjectName(QStringLiteral("quanvel__SpeakerAnalysisTab"));
    tab->setWindowTitle(tr("Form"));
    // Only the starting size; the parent's layout decides the real one.
    tab->resize(938, 392);
    tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    horizontalLayout_5 = row(tab, "horizontalLayout_5", 0, 1);

    splitterHorizSpeaker = splitter(tab, "splitterHorizSpeaker", Qt::Horizontal);
    splitterHorizSpeaker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // Left: list header, list, array panel and the send button.
    splitterPropsSpeaker = splitter(splitterHorizSpeaker, "splitterPropsSpeaker", Qt::Vertical);
    splitterPropsSpeaker->setFrameShape(QFrame::NoFrame);
    splitterPropsSpeaker->setFrameShadow(QFrame::Plain);
    splitterPropsSpeaker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Capped at 510 here; fitPropertiesColumn later resets this cap on the splitter and on both
    // container frames.
    splitterPropsSpeaker->setMaximumWidth(510);

    speakerSelectionContainerFrame = frame(splitterPropsSpeaker, "speakerSelectionContainerFrame");
    speakerSelectionContainerFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    speakerSelectionContainerFrame->setMaximumWidth(510);
    verticalLayout_4 = column(speakerSelectionContainerFrame, "verticalLayout_4", 0);

    propertiesSelectionHeaderFrame = frame(speakerSelectionContainerFrame, "propertiesSelectionHeaderFrame");
    propertiesSelectionHeaderFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    propertiesSelectionHeaderFrame->setMinimumSize(0, 0);
    propertiesSelectionHeaderFrame->setMaximumSize(kUnlimited, 50);
    verticalLayout_7 = column(propertiesSelectionHeaderFrame, "verticalLayout_7", 1);
    // Uneven margins that replace the single margin given to column.
    verticalLayout_7->setContentsMargins(15, 9, 17, 5);
    horizontalLayout_2 = named(new QHBoxLayout(), "horizontalLayout_2");
    horizontalLayout_2->setSpacing(0);
    arrayPropertiesLabel = named(new QLabel(propertiesSelectionHeaderFrame), "arrayPropertiesLabel");
    arrayPropertiesLabel->setMaximumSize(kUnlimited, kUnlimited);
    QFont bold = arrayPropertiesLabel->font();
    bold.setBold(true);
    bold.setWeight(75);
    arrayPropertiesLabel->setFont(bold);
    arrayPropertiesLabel->setText(tr("ARRAY PROPERTIES"));
    horizontalLayout_2->addWidget(arrayPropertiesLabel);
    horizontalLayout_2->addItem(widthFiller());
    setMaxGainButton = button(propertiesSelectionHeaderFrame, "setMaxGainButton", "Set Max Gain");
    setMaxGainButton->setMinimumHeight(24);
    setMaxGainButton->setMaximumHeight(24);
    horizontalLayout_2->addWidget(setMaxGainButton);
    verticalLayout_7->addLayout(horizontalLayout_2);
    // The tab hides this line and adds its own line after it.
    propertiesDividerLine = named(new QFrame(propertiesSelectionHeaderFrame), "propertiesDividerLine");
    propertiesDividerLine->setMaximumSize(kUnlimited, kUnlimited);
    propertiesDividerLine->setFrameShadow(QFrame::Plain);
    propertiesDividerLine->setLineWidth(1);
    propertiesDividerLine->setFrameShape(QFrame::HLine);
    verticalLayout_7->addWidget(propertiesDividerLine);
    verticalLayout_4->addWidget(propertiesSelectionHeaderFrame);

    speakerSelectionFrame = frame(speakerSelectionContainerFrame, "speakerSelectionFrame");
    speakerSelectionFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    speakerSelectionFrame->setMinimumHeight(50);
    verticalLayout_4->addWidget(speakerSelectionFrame);
    splitterPropsSpeaker->addWidget(speakerSelectionContainerFrame);

    speakerPropertiesContainerFrame = frame(splitterPropsSpeaker, "speakerPropertiesContainerFrame");
    speakerPropertiesContainerFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    speakerPropertiesContainerFrame->setMaximumWidth(510);
    verticalLayout = column(speakerPropertiesContainerFrame, "verticalLayout", 0);
    scrollAreaSpeakerProperties =
        named(new QScrollArea(speakerPropertiesContainerFrame), "scrollAreaSpeakerProperties");
    scrollAreaSpeakerProperties->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    scrollAreaSpeakerProperties->setMaximumSize(kUnlimited, kUnlimited);
    scrollAreaSpeakerProperties->setFocusPolicy(Qt::NoFocus);
    form::boxSunken(scrollAreaSpeakerProperties);
    // Resizable, so the container follows the scroll area's width; its height stays fixed at 800
    // until the tab changes it.
    scrollAreaSpeakerProperties->setWidgetResizable(true);
    widgetSpeakerPropertiesContainer = named(new QWidget(), "widgetSpeakerPropertiesContainer");
    widgetSpeakerPropertiesContainer->setGeometry(0, 0, 492, 800);
    widgetSpeakerPropertiesContainer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    widgetSpeakerPropertiesContainer->setMinimumHeight(800);
    widgetSpeakerPropertiesContainer->setMaximumHeight(800);
    gridLayout_2 = named(new QGridLayout(widgetSpeakerPropertiesContainer), "gridLayout_2");
    gridLayout_2->setSpacing(0);
    gridLayout_2->setContentsMargins(14, 0, 0, 0);
    stackedWidgetSpeakerProperties =
        named(new QStackedWidget(widgetSpeakerPropertiesContainer), "stackedWidgetSpeakerProperties");
    stackedWidgetSpeakerProperties->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    stackedWidgetSpeakerProperties->setMinimumSize(0, 800);
    stackedWidgetSpeakerProperties->setMaximumSize(kUnlimited, 800);
    stackedWidgetSpeakerProperties->setFrameShape(QFrame::NoFrame);
    gridLayout_2->addWidget(stackedWidgetSpeakerProperties, 0, 0);
    // Set after the container's layout is built, so the scroll area takes the filled widget.
    scrollAreaSpeakerProperties->setWidget(widgetSpeakerPropertiesContainer);
    verticalLayout->addWidget(scrollAreaSpeakerProperties);

    sendToWLDFrame = frame(speakerPropertiesContainerFrame, "sendToWLDFrame");
    sendToWLDFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    horizontalLayout_3 = named(new QHBoxLayout(sendToWLDFrame), "horizontalLayout_3");
    horizontalLayout_3->addItem(widthFiller());
    // The tab hides this button unless the product type is windows.
    buttonSendToWLD = button(sendToWLDFrame, "buttonSendToWLD", "Send to WLD");
    horizontalLayout_3->addWidget(buttonSendToWLD);
    verticalLayout->addWidget(sendToWLDFrame);
    splitterPropsSpeaker->addWidget(speakerPropertiesContainerFrame);
    splitterHorizSpeaker->addWidget(splitterPropsSpeaker);

    // Middle: the views under their tool bars, the live-map strip below.
    speakerContainerFrame = frame(splitterHorizSpeaker, "speakerContainerFrame");
    speakerContainerFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    speakerContainerFrame->setMinimumHeight(0);
    verticalLayout_6 = column(speakerContainerFrame, "verticalLayout_6", 0);
    splitterViewSpeaker = splitter(speakerContainerFrame, "splitterViewSpeaker", Qt::Vertical);
    splitterViewSpeaker->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Fills the four members through their addresses; the lines below rely on them being set.
    form::viewColumn(splitterViewSpeaker, "planContainerFrame", "verticalLayout_5", "planToolbarContainerFrame",
                     "openGLPlanSpkr", &planContainerFrame, &verticalLayout_5, &planToolbarContainerFrame,
                     &openGLPlanSpkr);
    form::viewColumn(splitterViewSpeaker, "sideContainerFrame", "verticalLayout_2", "sideToolbarContainerFrame",
                     "openGLSideSpkr", &sideContainerFrame, &verticalLayout_2, &sideToolbarContainerFrame,
                     &openGLSideSpkr);
    planContainerFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Both views may shrink to nothing and take the spare height.
    for (view::VenueView3D* v : {openGLPlanSpkr, openGLSideSpkr}) {
        v->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        v->setMinimumSize(0, 0);
        v->setAutoFillBackground(true);
    }
    verticalLayout_6->addWidget(splitterViewSpeaker);
    liveSPLMapFrame = frame(speakerContainerFrame, "liveSPLMapFrame");
    liveSPLMapFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    liveSPLMapFrame->setMinimumHeight(38);
    // Left empty; the tab adds the live-map controls to this frame's layout.
    horizontalLayout_4 = row(liveSPLMapFrame, "horizontalLayout_4", 5, 5);
    verticalLayout_6->addWidget(liveSPLMapFrame);
    splitterHorizSpeaker->addWidget(speakerContainerFrame);
    horizontalLayout_5->addWidget(splitterHorizSpeaker);

    // Right: the tool-bar column and the SPL column.
    rightToolbarContainerFrame = frame(tab, "rightToolbarContainerFrame");
    rightToolbarContainerFrame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // At least 65 pixels wide for the right-hand bar; the tab shows this frame only for the Right
    // position.
    rightToolbarContainerFrame->setMinimumSize(65, 0);
    horizontalLayout_5->addWidget(rightToolbarContainerFrame);

    splMapControlsFrame = frame(tab, "splMapControlsFrame");
    splMapControlsFrame->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    splMapControlsFrame->setMinimumSize(0, 0);
    horizontalLayout = row(splMapControlsFrame, "horizontalLayout", 0, 0);
    splDividerLine = named(new QFrame(splMapControlsFrame), "splDividerLine");
    splDividerLine->setFrameShadow(QFrame::Plain);
    splDividerLine->setLineWidth(2);
    splDividerLine->setFrameShape(QFrame::VLine);
    horizontalLayout->addWidget(splDividerLine);
    splColorContainerFrame = frame(splMapControlsFrame, "splColorContainerFrame");
    splColorContainerFrame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    splColorContainerFrame->setMaximumSize(25, kUnlimited);
    verticalLayout_3 = column(splColorContainerFrame, "verticalLayout_3", 0);
    // Starts at >>, the text that toggleSplColumn reads as the expanded state.
    hideSplButton = button(splColorContainerFrame, "hideSplButton", ">>");
    hideSplButton->setMinimumHeight(50);
    verticalLayout_3->addWidget(hideSplButton);
    splColorFrame = frame(splColorContainerFrame, "splColorFrame");
    splColorFrame->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    verticalLayout_3->addWidget(splColorFrame);
    // A fixed 40-pixel gap under the colour frame.
    verticalLayout_3->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Fixed));
    horizontalLayout->addWidget(splColorContainerFrame);
    splMapContainerFrame = frame(splMapControlsFrame, "splMapContainerFrame");
    splMapContainerFrame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // At least 180 wide; the tab puts the SPL panel here and hides this frame when the column is
    // collapsed.
    splMapContainerFrame->setMinimumSize(180, 0);
    horizontalLayout->addWidget(splMapContainerFrame);
    horizontalLayout_5->addWidget(splMapControlsFrame);

    // Tab order runs from Set Max Gain to send to the hide button.
    QWidget::setTabOrder(setMaxGainButton, buttonSendToWLD);
    QWidget::setTabOrder(buttonSendToWLD, hideSplButton);
}

} // namespace quanvel
