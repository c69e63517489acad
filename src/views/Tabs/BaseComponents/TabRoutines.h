#pragma once

// Small routines that the work tabs, the report tab and the main window share
// when they build their forms.

#include <initializer_list>
#include <utility>

class QFrame;
class QSplitter;
class QString;
class QVariant;
class QWidget;

namespace quanvel {

class BoundPropertiesGrid;
class IBindablePropertyEventListener;
class ToolBarControl;

namespace view {
class VenueView3D;
}

// Frame shape NoFrame, shadow Plain. A null frame fails the allocation check
// (logged and thrown as std::logic_error).
void setFrameFlat(QFrame* frame);

// Kind 0 gives the list over the panel 160 and 640 pixels, kind 1 the plan
// over the side view 533 and 267; other kinds change nothing. A null splitter
// fails the allocation check.
void setSplitterSizes(int kind, QSplitter* splitter);

// Puts the bar into the container's new grid layout, the layout's left and
// right margins as given and no others, and makes the tab the bar's listener.
// A null container or bar fails the allocation check.
void installToolBar(IBindablePropertyEventListener* tab, QWidget* container, ToolBarControl* toolBar,
                    int leftMargin, int rightMargin);

// Installs each bar into its container (installToolBar), all with the left and
// right label margins of the plan view's grid, read once.
void installToolBars(IBindablePropertyEventListener* tab, const view::VenueView3D* planView,
                     std::initializer_list<std::pair<QWidget*, ToolBarControl*>> bars);

// Enables or disables the Delete button of each bar that has one, keeping its value.
void setDeleteEnabled(std::initializer_list<ToolBarControl*> bars, bool enabled);

// Sets the bar's (or the live-map strip's) control of that name without an
// event; nothing when there is no bar or it has no such control.
void updateToolBarValue(BoundPropertiesGrid* toolBar, const QString& name, const QVariant& value);

} // namespace quanvel
