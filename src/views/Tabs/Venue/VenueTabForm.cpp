/*
 * Builds the venue tab's widget tree in code and stores each piece in the form's members, which
 * VenueTab fills and styles. A horizontal layout holds a horizontal splitter and, at the right
 * edge, a fixed 60-pixel tool-bar column. The splitter's left side stacks the header over a
 * vertical splitter of the surface-list frame and a scroll area. Its right side is a vertical
 * splitter of the plan and side view columns, and the left side is capped at 510 pixels wide.
 */
#include "src/views/Tabs/Venue/VenueTabForm.h"

#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/FormParts.h"

#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

namespace quanvel {

namespace {

// Qt's largest widget size, so a maximum set with it limits only the other dimension.
constexpr int kUnlimited = 16777215;

} // namespace

using form::column;
using form::frame;
using form::named;
using form::splitter;

void VenueTabForm::setupUi(QWidget* tab)
{
    // A name given to the tab before this call is kept.
    if (tab->objectName().isEmpty())
        tab->setObjectName(QStringLiteral("quanvel__VenueTab"));
    tab->setWindowTitle(QCoreApplication::translate("quanvel::VenueTab", "Form"));
    // Only a starting size; the expanding policy lets the tab grow with its parent.
    tab->resize(962, 417);
    tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    horizontalLayout = named(new QHBoxLayout(tab), "horizontalLayout");
    horizontalLayout->setSpacing(1);
    horizontalLayout->setContentsMargins(1, 1, 1, 1);

    splitterHorizVenue = splitter(tab, "splitterHorizVenue", Qt::Horizontal);

    venuePropertiesContainerFrame = frame(splitterHorizVenue, "venuePropertiesContainerFrame");
    venuePropertiesContainerFrame->setFrameShape(QFrame::NoFrame);
    venuePropertiesContainerFrame->setFrameShadow(QFrame::Plain);
    venuePropertiesContainerFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The properties column, its splitter and the list frame are each capped at 510 px, so extra
    // width goes to the views.
    venuePropertiesContainerFrame->setMaximumWidth(510);
    verticalLayout_4 = column(venuePropertiesContainerFrame, "verticalLayout_4", 0);

    propertiesSelectionHeaderFrame = frame(venuePropertiesContainerFrame, "propertiesSelectionHeaderFrame");
    propertiesSelectionHeaderFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    propertiesSelectionHeaderFrame->setMinimumSize(0, 0);
    // The header is fixed in height and at most 40 px tall, with 15 px side margins around the
    // title and its line.
    propertiesSelectionHeaderFrame->setMaximumSize(kUnlimited, 40);
    verticalLayout_3 = column(propertiesSelectionHeaderFrame, "verticalLayout_3", 0);
    verticalLayout_3->setContentsMargins(15, 17, 15, 5);
    surfacePropertiesLabel = named(new QLabel(propertiesSelectionHeaderFrame), "surfacePropertiesLabel");
    surfacePropertiesLabel->setMaximumHeight(15);
    QFont bold = surfacePropertiesLabel->font();
    bold.setBold(true);
    bold.setWeight(75);
    surfacePropertiesLabel->setFont(bold);
    surfacePropertiesLabel->setText(QCoreApplication::translate("quanvel::VenueTab", "SURFACE PROPERTIES"));
    verticalLayout_3->addWidget(surfacePropertiesLabel);
    propertiesDividerLine = named(new QFrame(propertiesSelectionHeaderFrame), "propertiesDividerLine");
    propertiesDividerLine->setFrameShape(QFrame::HLine);
    propertiesDividerLine->setFrameShadow(QFrame::Plain);
    propertiesDividerLine->setLineWidth(0);
    verticalLayout_3->addWidget(propertiesDividerLine);
    verticalLayout_4->addWidget(propertiesSelectionHeaderFrame);

    splitterPropsVenue = splitter(venuePropertiesContainerFrame, "splitterPropsVenue", Qt::Vertical);
    splitterPropsVenue->setMaximumWidth(510);
    // Pane 0 of the vertical splitter, at least 50 px tall; VenueTab makes it non-collapsible.
    quadSelectionContainerFrame = frame(splitterPropsVenue, "quadSelectionContainerFrame");
    quadSelectionContainerFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    quadSelectionContainerFrame->setMinimumHeight(50);
    quadSelectionContainerFrame->setMaximumWidth(510);
    splitterPropsVenue->addWidget(quadSelectionContainerFrame);
    // Pane 1: the surface panel's container scrolls when the splitter leaves it too little height.
    quadDefinitionScrollArea = named(new QScrollArea(splitterPropsVenue), "quadDefinitionScrollArea");
    quadDefinitionScrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    quadDefinitionScrollArea->setMinimumSize(0, 0);
    quadDefinitionScrollArea->setFocusPolicy(Qt::NoFocus);
    quadDefinitionScrollArea->setFrameShape(QFrame::Box);
    // Resizable, so the scroll area stretches quadDefinitionWidget to its viewport; the geometry
    // set below is only a start.
    quadDefinitionScrollArea->setWidgetResizable(true);
    quadDefinitionWidget = named(new QWidget(), "quadDefinitionWidget");
    quadDefinitionWidget->setGeometry(0, 0, 502, 49);
    quadDefinitionWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    quadDefinitionScrollArea->setWidget(quadDefinitionWidget);
    splitterPropsVenue->addWidget(quadDefinitionScrollArea);
    verticalLayout_4->addWidget(splitterPropsVenue);
    splitterHorizVenue->addWidget(venuePropertiesContainerFrame);

    splitterViewsVenue = splitter(splitterHorizVenue, "splitterViewsVenue", Qt::Vertical);
    splitterViewsVenue->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    // Fills the container frame, layout, tool-bar frame and view members through these pointers,
    // plan view first, then the side view.
    form::viewColumn(splitterViewsVenue, "planContainerFrame", "verticalLayout", "planToolbarContainerFrame",
                     "openGLPlan", &planContainerFrame, &verticalLayout, &planToolbarContainerFrame, &openGLPlan);
    form::viewColumn(splitterViewsVenue, "sideContainerFrame", "verticalLayout_2", "sideToolbarContainerFrame",
                     "openGLSide", &sideContainerFrame, &verticalLayout_2, &sideToolbarContainerFrame, &openGLSide);
    openGLPlan->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    openGLSide->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    splitterHorizVenue->addWidget(splitterViewsVenue);
    horizontalLayout->addWidget(splitterHorizVenue);

    // Sits outside the splitter, so dragging never resizes it: 60 px wide and as tall as the tab
    // allows. VenueTab shows it only for the Right tool-bar position.
    rightToolbarContainerFrame = frame(tab, "rightToolbarContainerFrame");
    rightToolbarContainerFrame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    rightToolbarContainerFrame->setMinimumSize(60, 0);
    rightToolbarContainerFrame->setMaximumSize(60, kUnlimited);
    horizontalLayout->addWidget(rightToolbarContainerFrame);
}

} // namespace quanvel
