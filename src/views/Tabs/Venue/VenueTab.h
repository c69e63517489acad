#pragma once

#include "src/views/Adapters/IAppThemeListener.h"
#include "src/views/Adapters/IToolbarPositionListener.h"
#include "src/views/GridControl/IBindablePropertyEventListener.h"
#include "src/views/GridControl/IBindablePropertyUpdater.h"

#include <QWidget>

#include <memory>

class QFrame;
class QGraphicsOpacityEffect;

namespace quanvel {

class EntitySelectionControl;
class SurfacePropertiesControl;
class ToolBarControl;
class VenueTabAdapter;
struct VenueTabForm;

// The page on which the venue's surfaces are drawn: the surface list over the
// surface panel on the left, the plan view over the side view on the right,
// each view under its tool bar, and a tool-bar column at the right edge that
// holds the editing buttons when the tool-bar position is Right. The tab owns
// the venue adapter and relays between its tool bars and the adapter: events
// of the bars go to the adapter, values of the adapter to every bar that has
// a control of that name.
class VenueTab : public QWidget,
                 public IAppThemeListener,
                 public IToolbarPositionListener,
                 public IBindablePropertyUpdater,
                 public IBindablePropertyEventListener
{
    Q_OBJECT

public:
    explicit VenueTab(QWidget* parent = nullptr);
    ~VenueTab() override;

    // Back to the start state for a new, opened or cleared project.
    void resetTab();

    void onThemeChanged(const UiTypes::UiTheme& theme) override;
    void onToolbarPositionChanged(const UiTypes::ToolbarPosition& position) override;
    // True when at least one bar has a control of that name.
    bool updateBoundPropertyValue(const QString& name, const QVariant& value) override;
    // A changed zoom link is shown in all three bars first; every event then
    // goes to the adapter.
    void onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                const QVariant& value) override;

    VenueTabAdapter* adapter() const { return m_adapter; }
    EntitySelectionControl* entityList() const { return m_entityList; }
    SurfacePropertiesControl* surfacePanel() const { return m_surfacePanel; }
    ToolBarControl* planToolBar() const { return m_planToolBar; }
    ToolBarControl* sideToolBar() const { return m_sideToolBar; }
    ToolBarControl* rightToolBar() const { return m_rightToolBar; }
    const VenueTabForm& form() const { return *m_ui; }
    bool isDayTheme() const { return m_dayTheme; }
    // The opacity the surface panel is drawn with.
    double panelOpacity() const;

private:
    void setupAdapter();
    void installToolBars();
    // 0.9 with exactly one surface selected, 0.35 otherwise.
    void showSelectionCount(int selected);

    std::unique_ptr<VenueTabForm> m_ui;
    EntitySelectionControl* m_entityList = nullptr;
    ToolBarControl* m_planToolBar = nullptr;
    ToolBarControl* m_sideToolBar = nullptr;
    ToolBarControl* m_rightToolBar = nullptr;
    VenueTabAdapter* m_adapter = nullptr;
    SurfacePropertiesControl* m_surfacePanel = nullptr;
    bool m_dayTheme = true;
    QGraphicsOpacityEffect* m_panelOpacity = nullptr;
    QFrame* m_dividerLine = nullptr;
};

} // namespace quanvel
