#pragma once

#include "src/views/Adapters/IAppThemeListener.h"
#include "src/views/Adapters/IToolbarPositionListener.h"
#include "src/views/GridControl/IBindablePropertyEventListener.h"
#include "src/views/GridControl/IBindablePropertyUpdater.h"

#include <QString>
#include <QWidget>

#include <memory>

class QFrame;
class QGraphicsOpacityEffect;

namespace quanvel {

class BeamSpeakerPropertiesControl;
class EntitySelectionControl;
class SPLVerticalRangeSliderWidget;
class SpeakerTabAdapter;
class SplLiveMapControls;
class SplPropertiesControl;
class ToolBarControl;
struct SpeakerAnalysisTabForm;

// The page on which the designer places beam-steered arrays, shapes their
// beams and looks at the SPL maps: the array list and array panel on the left
// with "Set Max Gain" and "Send to WLD", the plan view over the side view with
// their tool bars and the live-map strip in the middle, the tool-bar column
// and the collapsible SPL column (colour-range slider and SPL settings) on the
// right. The tab owns the loudspeaker adapter and relays between its tool
// bars, the live-map strip and the adapter, as the venue tab does.
class SpeakerAnalysisTab : public QWidget,
                           public IAppThemeListener,
                           public IToolbarPositionListener,
                           public IBindablePropertyUpdater,
                           public IBindablePropertyEventListener
{
    Q_OBJECT

public:
    explicit SpeakerAnalysisTab(QWidget* parent = nullptr);
    ~SpeakerAnalysisTab() override;

    // Back to the start state for a new, opened or cleared project.
    void resetTab();

    void onThemeChanged(const UiTypes::UiTheme& theme) override;
    void onToolbarPositionChanged(const UiTypes::ToolbarPosition& position) override;
    // To each bar and to the live-map strip that has a control of that name;
    // true when one had.
    bool updateBoundPropertyValue(const QString& name, const QVariant& value) override;
    // A changed zoom link shows in all three bars and the show-map switch
    // shows or hides the SPL column; every event then goes to the adapter.
    void onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                const QVariant& value) override;
    // The end of a beam-data send: a failure is shown in a warning box and
    // logged with its reason.
    void onTransferCompleted(bool wasSuccessful, const QString& errorMessage);

    // The operating system's product type in lower case: "Send to WLD" is
    // offered only where it is "windows". Read when a tab is built.
    static QString productType();
    // What productType answers from now on; an empty text restores the
    // system's own answer. For tests.
    static void overrideProductType(const QString& type);

    SpeakerTabAdapter* adapter() const { return m_adapter; }
    EntitySelectionControl* entityList() const { return m_entityList; }
    BeamSpeakerPropertiesControl* arrayPanel() const { return m_arrayPanel; }
    SplPropertiesControl* splPanel() const { return m_splPanel; }
    SplLiveMapControls* liveMapControls() const { return m_liveMapControls; }
    SPLVerticalRangeSliderWidget* colorMapSlider() const { return m_colorMapSlider; }
    ToolBarControl* planToolBar() const { return m_planToolBar; }
    ToolBarControl* sideToolBar() const { return m_sideToolBar; }
    ToolBarControl* rightToolBar() const { return m_rightToolBar; }
    const SpeakerAnalysisTabForm& form() const { return *m_ui; }
    UiTypes::UiTheme theme() const { return m_theme; }
    // The opacity the array panel is drawn with.
    double panelOpacity() const;

private:
    void setupColorMapSlider();
    void setupAdapter();
    void installToolBars();
    // The list and panel column never narrower than the row's icons and the
    // panel's fields need, so that neither scrolls sideways.
    void fitPropertiesColumn();
    // Buttons, Delete and the panel's opacity for that many selected arrays.
    void showSelectionCount(int selected);
    void showPanelOpacity(bool oneSelected);
    void toggleSplColumn();
    void expandSplColumn();

    std::unique_ptr<SpeakerAnalysisTabForm> m_ui;
    EntitySelectionControl* m_entityList = nullptr;
    BeamSpeakerPropertiesControl* m_arrayPanel = nullptr;
    SpeakerTabAdapter* m_adapter = nullptr;
    ToolBarControl* m_planToolBar = nullptr;
    ToolBarControl* m_sideToolBar = nullptr;
    ToolBarControl* m_rightToolBar = nullptr;
    SplPropertiesControl* m_splPanel = nullptr;
    SplLiveMapControls* m_liveMapControls = nullptr;
    QGraphicsOpacityEffect* m_panelOpacity = nullptr;
    SPLVerticalRangeSliderWidget* m_colorMapSlider = nullptr;
    QFrame* m_dividerLine = nullptr;
    UiTypes::UiTheme m_theme = UiTypes::Day;
};

} // namespace quanvel
