#pragma once

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace quanvel {

class MyPropertyButton;

namespace view {
class VenueView3D;
}

// The widgets of the loudspeakers/analysis tab: on the left the array list
// under its header with "Set Max Gain", the array panel's page and "Send to
// WLD"; in the middle the plan view over the side view, each under its
// tool-bar frame, and the live-map strip below them; on the right the tool-bar
// column and the SPL column (colour-range slider and SPL settings) with its
// collapse button. The names are the object names the GUI tests look for. The
// widgets belong to the tab.
struct SpeakerAnalysisTabForm
{
    QHBoxLayout* horizontalLayout_5 = nullptr;
    QSplitter* splitterHorizSpeaker = nullptr;
    QSplitter* splitterPropsSpeaker = nullptr;
    QFrame* speakerSelectionContainerFrame = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    QFrame* propertiesSelectionHeaderFrame = nullptr;
    QVBoxLayout* verticalLayout_7 = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* arrayPropertiesLabel = nullptr;
    MyPropertyButton* setMaxGainButton = nullptr;
    QFrame* propertiesDividerLine = nullptr;
    QFrame* speakerSelectionFrame = nullptr;
    QFrame* speakerPropertiesContainerFrame = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QScrollArea* scrollAreaSpeakerProperties = nullptr;
    QWidget* widgetSpeakerPropertiesContainer = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QStackedWidget* stackedWidgetSpeakerProperties = nullptr;
    QFrame* sendToWLDFrame = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    MyPropertyButton* buttonSendToWLD = nullptr;
    QFrame* speakerContainerFrame = nullptr;
    QVBoxLayout* verticalLayout_6 = nullptr;
    QSplitter* splitterViewSpeaker = nullptr;
    QFrame* planContainerFrame = nullptr;
    QVBoxLayout* verticalLayout_5 = nullptr;
    QFrame* planToolbarContainerFrame = nullptr;
    view::VenueView3D* openGLPlanSpkr = nullptr;
    QFrame* sideContainerFrame = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QFrame* sideToolbarContainerFrame = nullptr;
    view::VenueView3D* openGLSideSpkr = nullptr;
    QFrame* liveSPLMapFrame = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QFrame* rightToolbarContainerFrame = nullptr;
    QFrame* splMapControlsFrame = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QFrame* splDividerLine = nullptr;
    QFrame* splColorContainerFrame = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    MyPropertyButton* hideSplButton = nullptr;
    QFrame* splColorFrame = nullptr;
    QFrame* splMapContainerFrame = nullptr;

    // Builds the widgets on the tab, which owns them from then on.
    void setupUi(QWidget* tab);
};

} // namespace quanvel
