/*
 * Shared form helpers: flatten a frame, give a splitter one of two size pairs, and put tool bars
 * into their container widgets with side margins taken from the plan view's grid. The widgets
 * handed to setFrameFlat, setSplitterSizes and installToolBar go through the allocation check
 * before use.
 */
#include "src/views/Tabs/BaseComponents/TabRoutines.h"

#include "src/Utility/ApiChecker.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Render/GridEntity.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/ToolBarControl.h"

#include <QFrame>
#include <QGridLayout>
#include <QSplitter>
#include <QWidget>

namespace quanvel {

void setFrameFlat(QFrame* frame)
{
    CheckAlloc(frame);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
}

void setSplitterSizes(int kind, QSplitter* splitter)
{
    CheckAlloc(splitter);
    if (kind == 0)
        splitter->setSizes({160, 640});
    else if (kind == 1)
        splitter->setSizes({533, 267});
}

void installToolBar(IBindablePropertyEventListener* tab, QWidget* container, ToolBarControl* toolBar,
                    int leftMargin, int rightMargin)
{
    CheckAlloc(container);
    CheckAlloc(toolBar);
    // Created with the container as parent, this layout becomes the container's layout, so the
    // container must not have one yet.
    auto* layout = new QGridLayout(container);
    CheckAlloc(layout);
    layout->addWidget(toolBar->widget());
    container->setContentsMargins(0, 0, 0, 0);
    layout->setContentsMargins(leftMargin, 0, rightMargin, 0);
    toolBar->setEventListener(tab);
}

void installToolBars(IBindablePropertyEventListener* tab, const view::VenueView3D* planView,
                     std::initializer_list<std::pair<QWidget*, ToolBarControl*>> bars)
{
    // A default QMargins is zero on all sides, so without a plan view or a grid the bars get no
    // side margins.
    QMargins margins;
    if (planView != nullptr && planView->grid())
        margins = planView->grid()->margins();
    for (const auto& [container, bar] : bars)
        installToolBar(tab, container, bar, margins.left(), margins.right());
}

void setDeleteEnabled(std::initializer_list<ToolBarControl*> bars, bool enabled)
{
    for (ToolBarControl* bar : bars)
        if (BindableProperty* remove = bar->property(QStringLiteral("Toolbar_DeleteEntity")))
            remove->setEnabled(enabled, false);
}

void updateToolBarValue(BoundPropertiesGrid* toolBar, const QString& name, const QVariant& value)
{
    // Looking the name up first means a name the bar lacks changes nothing instead of reaching the
    // update.
    if (toolBar != nullptr && toolBar->property(name) != nullptr)
        toolBar->updateBoundPropertyValue(name, value);
}

} // namespace quanvel
