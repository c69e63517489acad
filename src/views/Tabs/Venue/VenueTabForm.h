#pragma once

class QFrame;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QSplitter;
class QVBoxLayout;
class QWidget;

namespace quanvel {

namespace view {
class VenueView3D;
}

// The widgets of the venue tab: the surface list over the surface panel on the
// left, the plan view over the side view on the right, each view under its
// tool-bar frame, and the tool-bar column at the right edge. The names are the
// object names the GUI tests look for. The widgets belong to the tab.
struct VenueTabForm
{
    QHBoxLayout* horizontalLayout = nullptr;
    QSplitter* splitterHorizVenue = nullptr;
    QFrame* venuePropertiesContainerFrame = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    QFrame* propertiesSelectionHeaderFrame = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QLabel* surfacePropertiesLabel = nullptr;
    QFrame* propertiesDividerLine = nullptr;
    QSplitter* splitterPropsVenue = nullptr;
    QFrame* quadSelectionContainerFrame = nullptr;
    QScrollArea* quadDefinitionScrollArea = nullptr;
    QWidget* quadDefinitionWidget = nullptr;
    QSplitter* splitterViewsVenue = nullptr;
    QFrame* planContainerFrame = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* planToolbarContainerFrame = nullptr;
    view::VenueView3D* openGLPlan = nullptr;
    QFrame* sideContainerFrame = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QFrame* sideToolbarContainerFrame = nullptr;
    view::VenueView3D* openGLSide = nullptr;
    QFrame* rightToolbarContainerFrame = nullptr;

    // Builds the widgets on the tab, which owns them from then on.
    void setupUi(QWidget* tab);
};

} // namespace quanvel
