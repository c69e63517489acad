#pragma once

#include "src/views/Adapters/IToolbarPositionListener.h"
#include "src/views/GridControl/BoundPropertiesGrid.h"

namespace quanvel {

// Where a work tab shows a tool bar.
enum class ToolBarKind : int {
    PlanView = 0, // above the plan view
    SideView = 1, // above the side view
    Right = 2,    // the narrow column at the right edge of the tab
};

// One of a work tab's three tool bars: add, undo, redo and delete, the zoom
// sliders of both views, the zoom link, zoom-to-fit and the throw-lines switch.
// Every bar holds all of these controls; its kind decides which of them it
// lays out, and the tool-bar position which editing buttons it shows. Events
// go to the tab (the bar's external listener), values come back from it.
class ToolBarControl : public BoundPropertiesGrid, public IToolbarPositionListener
{
public:
    // tab: 0 venue tab, 1 loudspeakers tab.
    ToolBarControl(int tab, ToolBarKind kind);
    ~ToolBarControl() override;

    void createProperties() override;
    void layoutProperties() override;

    // A value change of the link button first applies the link state to this bar.
    void onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                const QVariant& value) override;
    bool updateBoundPropertyValue(const QString& name, const QVariant& value) override;
    void onToolbarPositionChanged(const UiTypes::ToolbarPosition& position) override;

    int tab() const { return m_tab; }
    ToolBarKind kind() const { return m_kind; }

private:
    // Tooltip of the link button and, above the side view, whether the side
    // zoom slider and the link button are shown.
    void applyLinkState(bool linked);
    void setShown(const QString& name, bool shown);

    int m_tab;
    ToolBarKind m_kind;
};

} // namespace quanvel
