// The loudspeakers/analysis tab shown on X with OpenGL, with the application's
// real engine, the SPL map adapter wired to it as the main window wires it and
// the standard package installed in the application-data folder: the tab adds
// and edits arrays from its own buttons and panel, and its SPL panel and
// colour-range slider change the band and the colours of the maps.
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "src/data/Field/AudioEngineHandler.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/data/Scene/CurrentAcousticsEngine.h"
#include "src/data/Scene/LoudspeakerNode.h"
#include "src/data/Scene/QuadNode.h"
#include "src/data/Undo/UndoManager.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Adapters/tests/MapLevels.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/MyLineEdit.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "src/views/Render/FieldEntity.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Shell/VelkorApp.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/Tabs/BaseComponents/SPLVerticalRangeSliderWidget.h"
#include "src/views/Tabs/BaseComponents/ToolBarControl.h"
#include "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTabForm.h"
#include "src/views/Tabs/Speaker/SplLiveMapControls.h"
#include "src/views/Tabs/Speaker/SplNames.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"
#include "src/views/Tabs/tests/FieldTyping.h"
#include "testing/FreshProject.h"
#include "testing/QtPrint.h"
#include "testing/UndoStack.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QUndoStack>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

using namespace quanvel;
using quanvel::test::stack;
using quanvel::test::levelsOf;

namespace {

// Limit for ordinary interface waits, in milliseconds; calculations of the surface maps get the
// much longer limit below.
constexpr int kWaitMs = 10000;
constexpr int kCalculationMs = 120000;

// The generated package where the application looks for it, loaded as
// start-up loads it.
bool installStandardPackage()
{
#ifdef QUANVEL_LOUDSPEAKERS_DIR
    // The per-user application-data folder with a Loudspeakers subfolder, which is where the
    // package is copied so that loading finds it as it would at start-up.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QDir::separator() +
                           QStringLiteral("Loudspeakers");
    // The result of mkpath is not checked; if the folder cannot be made, the copy below fails and
    // the function returns false.
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/Pyxo10.lpk");
    // A package left by an earlier run is kept. QFile::copy does not overwrite an existing target,
    // so without the exists check a second run would report failure.
    if (!QFile::exists(target) && !QFile::copy(QStringLiteral(QUANVEL_LOUDSPEAKERS_DIR "/Pyxo10.lpk"), target))
        return false;
    // Loading alone proves nothing, so the registry is asked to build the package's loudspeaker,
    // and that result decides the return value.
    EnsureLoudspeakersLoaded();
    return static_cast<bool>(acoustics::LoudspeakerRegistry::getInstance().createLoudspeaker("Pyxo10"));
#else
    // Without the package folder defined at build time, there is nothing to install, and every
    // test that asserts on this stops at once.
    return false;
#endif
}

// The tab wired into an SPL map adapter and the engine as the main window
// wires them, shown and active; taken apart in the main window's order.
struct ShownTab
{
    // The order matters. The adapter, panel listener, entity-update connection and medial planes
    // are all wired before the engine starts on the SPL adapter's messenger, so the engine's first
    // reports find their receivers. The tab is then reset and given the current settings.
    ShownTab()
    {
        tab.adapter()->splAdapter = &spl;
        tab.splPanel()->setEventListener(&spl);
        QObject::connect(&spl, &SplAdapter::EntityUpdate, tab.adapter(), &SpeakerTabAdapter::SplEntityUpdate);
        tab.adapter()->InstallMedialPlanes(spl);
        handler = VelkorApp::instance()->engineHandler();
        handler->Start(spl.engineMessenger());
        spl.NodeChanged(1, nullptr);
        tab.resetTab();
        spl.PushSettingsToControl();
        // As the main window sets it: one bar shows the editing buttons, and
        // their keys are not ambiguous.
        tab.onToolbarPositionChanged(UiTypes::Top);
        // Resized before it is shown, so the first exposure already has the full size the panels
        // and views are laid out in.
        tab.resize(1500, 900);
        tab.show();
        // Makes the tab the active window, so that key sequences sent to its window handle go
        // through its shortcuts.
        QApplication::setActiveWindow(&tab);
    }
    // The engine is stopped first. The adapter's and panel's links to the SPL adapter are then
    // cut, because members are destroyed in reverse order and the SPL adapter goes before the tab.
    ~ShownTab()
    {
        handler->Stop();
        tab.adapter()->splAdapter = nullptr;
        tab.splPanel()->setEventListener(nullptr);
        if (auto engine = CurrentAcousticsEngine())
            engine->resume();
    }

    // ASSERT_NE inside a void helper returns only from the helper. The calling step goes on, and
    // the fatal failure is seen by the loop's HasFatalFailure check.
    void click(QWidget* button) const
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }
    // Looks the field up by its property name in the array panel. Callers use the result directly,
    // so the name must exist.
    BindableProperty* panelField(const char* name) const
    {
        return tab.arrayPanel()->property(QString::fromLatin1(name));
    }
    // Opens the panel's list with the mouse and takes the option with the
    // arrow keys and Return.
    bool choose(BoundPropertiesGrid* panel, const char* name, const QString& option)
    {
        auto* combo = qobject_cast<QComboBox*>(panel->property(QString::fromLatin1(name))->widget());
        // An option the list lacks returns false before any click, so the combo is left untouched.
        if (combo == nullptr || combo->findText(option) < 0)
            return false;
        QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, combo->rect().center());
        QAbstractItemView* list = combo->view();
        if (!QTest::qWaitFor([list] { return list->isVisible(); }, kWaitMs))
            return false;
        // Key presses are counted from the popup's current row. For example, from row 1 to row 4
        // this is three Down presses, and from row 4 to row 1 it is three Up presses.
        const int from = list->currentIndex().row();
        const int to = combo->findText(option);
        for (int i = 0; i < std::abs(to - from); ++i)
            QTest::keyClick(list, to > from ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
        // Succeeds only once the popup has closed and the combo shows the option, since Return
        // commits the choice as the popup goes away.
        return QTest::qWaitFor([&] { return !list->isVisible() && combo->currentText() == option; }, kWaitMs);
    }
    // Counts only cluster children of the venue root, in child order, and skips surfaces and other
    // nodes. Index 0 is the first array; with fewer arrays the result is null.
    std::shared_ptr<BeamSpeakerClusterNode> array(int index) const
    {
        int seen = 0;
        for (const auto& child : ProjectDefinition::instance().venue().root()->children())
            if (auto a = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(child))
                if (seen++ == index)
                    return a;
        return nullptr;
    }
    // A click on the array's row in the list, with Ctrl when asked.
    void clickRow(const Node::Ptr& node, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        EntitySelectionControl* list = tab.entityList();
        const int row = list->rowOfEntity(node->id());
        ASSERT_GE(row, 0);
        // The list's own report of the model's last selection has passed.
        ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isSelectionHandlingSuppressed(); }, kWaitMs));
        // The cell's rectangle is in viewport coordinates, which is why the click goes to the
        // viewport rather than to the list widget.
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, cell.center());
    }
    // A linear search of the pairings by node pointer identity; an empty pointer means the node
    // has no map.
    SplAdapter::PairingPtr mapOf(const Node::Ptr& node) const
    {
        for (const auto& p : spl.pairings())
            if (p->node == node)
                return p;
        return {};
    }

    // Declaration order is relied on: the tab is built before the SPL adapter, which takes the
    // tab's SPL panel, and it is destroyed after it.
    SpeakerAnalysisTab tab;
    SplAdapter spl{tab.splPanel()};
    // Kept so the destructor can stop the same handler the constructor started.
    std::shared_ptr<field::AudioEngineHandler> handler;
};

} // namespace

// The steps run in order and share state. The array made by the first step and the floor made by
// the fourth are used by the later steps, so the loop stops at the first fatal failure.
TEST(SpeakerTabGl, ArraysPanelAndMapsFollowTheTab)
{
    ASSERT_NE(VelkorApp::instance(), nullptr);
    ASSERT_TRUE(installStandardPackage());
    test::freshProject();
    ProjectSettings& settings = ProjectDefinition::instance().settings();
    // Set before the tab is built, so the maps are calculated at this resolution from the start.
    // Clearing the stack makes the counts below start at zero.
    settings.setSplResolution(2.0);
    stack().clear();

    ShownTab f;
    SpeakerAnalysisTab& tab = f.tab;
    const SpeakerAnalysisTabForm& form = tab.form();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));

    // The first turn of the event loop gives the plan bar's Add the focus.
    QWidget* add = tab.planToolBar()->property(QStringLiteral("Toolbar_AddEntity"))->widget();
    // Waiting for this focus makes sure the tab has had its first event-loop turn before any input
    // is sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.focusWidget() == add; }, kWaitMs));

    struct Step
    {
        const char* what;
        std::function<void()> run;
    };
    std::shared_ptr<BeamSpeakerClusterNode> array;
    std::shared_ptr<QuadNode> floor;
    const Step steps[] = {
        {"Add makes an array that fills the panel",
         [&] {
             QTest::mouseClick(add, Qt::LeftButton, Qt::NoModifier, add->rect().center());
             // Adding is checked through the list's row count, which is the tab's own view of the
             // project.
             ASSERT_TRUE(QTest::qWaitFor([&] { return tab.entityList()->rowCount() == 1; }, kWaitMs));
             array = f.array(0);
             ASSERT_TRUE(array);
             ASSERT_EQ(tab.adapter()->SelectedCount(), 1);
             EXPECT_EQ(f.panelField("Beam_Modules")->value().toInt(), 1);
             EXPECT_EQ(f.panelField("Beam_Beams")->value().toString(), QStringLiteral("Single"));
             EXPECT_EQ(f.panelField("Beam_Manual1")->value().toString(), QStringLiteral("Steer / Spread"));
             EXPECT_TRUE(f.panelField("Cluster_Delay")->widget()->isEnabled());
             EXPECT_TRUE(form.setMaxGainButton->isEnabled());
             EXPECT_DOUBLE_EQ(tab.panelOpacity(), 0.9);
         }},
        {"a delay typed in the panel is one undo step, undone and redone by keys in the field",
         [&] {
             const int before = stack().count();
             const double delay = array->getDelay();
             // Clicking selects the field's text, "5" replaces it, and Return commits it, as in
             // typeIntoField.
             ASSERT_TRUE(test::typeIntoField(tab.arrayPanel(), "Cluster_Delay", QStringLiteral("5")));
             ASSERT_TRUE(QTest::qWaitFor([&] { return stack().count() == before + 1; }, kWaitMs));
             // The new command sits at the old count, so its text is read at index before.
             EXPECT_EQ(stack().text(before), QStringLiteral("Modify Pyxo10 Array 1 delay"));
             const double typed = array->getDelay();
             EXPECT_NE(typed, delay);
             // The field has the focus again after the commit, and nothing
             // of its own to undo: the keys reach the project.
             MyLineEdit* edit = test::lineEditOf(tab.arrayPanel(), "Cluster_Delay");
             ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, kWaitMs));
             // The keys press the bar's buttons, which click a moment later.
             QTest::keySequence(tab.windowHandle(), QKeySequence(QKeySequence::Undo));
             ASSERT_TRUE(QTest::qWaitFor([&] { return stack().index() == before; }, kWaitMs));
             EXPECT_EQ(array->getDelay(), delay);
             // Checks that the panel shows the restored value, not only that the model holds it.
             EXPECT_DOUBLE_EQ(f.panelField("Cluster_Delay")->value().toDouble(), delay);
             QTest::keySequence(tab.windowHandle(), QKeySequence(QKeySequence::Redo));
             ASSERT_TRUE(QTest::qWaitFor([&] { return stack().index() == before + 1; }, kWaitMs));
             EXPECT_EQ(array->getDelay(), typed);
         }},
        {"a gain pushed while the gain field has the focus is shown at the field's precision",
         [&] {
             MyLineEdit* edit = test::lineEditOf(tab.arrayPanel(), "Cluster_Gain");
             ASSERT_NE(edit, nullptr);
             QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
             // The same precondition as in typeIntoField: the field is focused and all of its text
             // is selected.
             ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus() && edit->selectedText() == edit->text(); },
                                         kWaitMs));
             const int before = stack().count();
             const double gain = array->getGain();
             // Neither button takes the focus from the field.
             f.click(form.setMaxGainButton);
             // Setting the maximum gain records its step at once, which is why this check has no
             // wait.
             ASSERT_EQ(stack().count(), before + 1);
             ASSERT_GT(array->getGain(), gain);
             // The empty entry checks the state before any button is pressed; Undo, Redo and Undo
             // follow. After each one the field keeps the focus and shows the gain with one
             // decimal, so a gain of 12 reads "12.0".
             for (const char* button : {"", "Toolbar_Undo", "Toolbar_Redo", "Toolbar_Undo"}) {
                 SCOPED_TRACE(button);
                 if (*button != '\0')
                     f.click(tab.planToolBar()->property(QString::fromLatin1(button))->widget());
                 EXPECT_TRUE(edit->hasFocus());
                 EXPECT_EQ(edit->text(), QString::number(array->getGain(), 'f', 1));
             }
             EXPECT_EQ(array->getGain(), gain);
             // Left without typing: nothing is recorded.
             QTest::keyClick(edit, Qt::Key_Tab);
             ASSERT_TRUE(QTest::qWaitFor([&] { return !edit->hasFocus(); }, kWaitMs));
             EXPECT_EQ(stack().count(), before + 1);
             EXPECT_EQ(edit->text(), QString::number(gain, 'f', 1));
         }},
        {"automatic calculation fills a surface map",
         [&] {
             // A 20 by 10 quad on the plane z = 0, with x from 2 to 22 and y from -5 to 5, added
             // as a surface for the maps.
             floor = QuadNode::create("Floor", {2, -5, 0}, {22, -5, 0}, {22, 5, 0}, {2, 5, 0}, Qt::gray, 1.2, 0);
             ProjectDefinition::instance().venue().root()->addChild(floor);
             f.spl.NodeChanged(2, floor);
             tab.adapter()->ReloadSurfaces();
             QWidget* automatic = tab.liveMapControls()->property(QStringLiteral("Spl_AutoCalculate"))->widget();
             QTest::mouseClick(automatic, Qt::LeftButton, Qt::NoModifier, automatic->rect().center());
             EXPECT_TRUE(settings.getAutoCalculate());
             // The pairing must exist as soon as automatic calculation is switched on; only its
             // levels are waited for.
             ASSERT_TRUE(f.mapOf(floor));
             ASSERT_TRUE(QTest::qWaitFor([&] { return !levelsOf(f.mapOf(floor)->chunk).empty(); }, kCalculationMs));
             EXPECT_TRUE(form.openGLPlanSpkr->containsEntity(f.mapOf(floor)->entity));
         }},
        {"gain -6 dB typed in the panel lowers every surface-map level by 6 dB",
         [&] {
             const auto map = f.mapOf(floor);
             ASSERT_TRUE(QTest::qWaitFor([&] { return map->entity->isVisible(); }, kCalculationMs));
             const auto first = levelsOf(map->chunk);
             ASSERT_FALSE(first.empty());
             // The step undone before is dropped by the new one.
             const int before = stack().index();
             const double gain = array->getGain();
             ASSERT_TRUE(test::typeIntoField(tab.arrayPanel(), "Cluster_Gain", QString::number(gain - 6.0)));
             ASSERT_TRUE(QTest::qWaitFor([&] { return stack().index() == before + 1; }, kWaitMs));
             EXPECT_EQ(stack().count(), before + 1);
             EXPECT_EQ(stack().text(before), QStringLiteral("Modify Pyxo10 Array 1 gain"));
             EXPECT_DOUBLE_EQ(array->getGain(), gain - 6.0);
             // Every point keeps its id and drops by 6 dB, within 0.01 dB. A different number of
             // points means the calculation has not yet finished.
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] {
                     const auto now = levelsOf(map->chunk);
                     if (now.size() != first.size())
                         return false;
                     for (const auto& [id, level] : now)
                         if (std::abs(first.at(id) - level - 6.0) > 0.01)
                             return false;
                     return true;
                 },
                 kCalculationMs));
         }},
        {"a band chosen in the panel is the maps' band",
         [&] {
             // The mode is chosen first, so that the frequency list offers the octave labels that
             // the band is then picked from.
             ASSERT_TRUE(f.choose(tab.splPanel(), "Spl_Mode", QStringLiteral("Octave")));
             const QString band = SplFrequencyLabels(1).at(4);
             ASSERT_TRUE(f.choose(tab.splPanel(), "Spl_Freq", band));
             EXPECT_EQ(settings.getSplOctaveMode(), 1);
             EXPECT_DOUBLE_EQ(settings.getSplFreqCtr(), SplFrequencyForLabel(1, band));
             ASSERT_TRUE(QTest::qWaitFor([&] { return !levelsOf(f.mapOf(floor)->chunk).empty(); }, kWaitMs));
         }},
        {"a wheel notch on the slider moves the maps' colours",
         [&] {
             SPLVerticalRangeSliderWidget* slider = tab.colorMapSlider();
             // One wheel notch is 120 units of delta, which the slider turns into three scale
             // steps. Both ends of the settings and of the adapter's colour scale move by 3.
             const double lower = settings.getSplLowValue(), upper = settings.getSplHighValue();
             const QPoint pos = slider->rect().center();
             QWheelEvent wheel(pos, slider->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(slider, &wheel);
             EXPECT_DOUBLE_EQ(settings.getSplLowValue(), lower + 3);
             EXPECT_DOUBLE_EQ(settings.getSplHighValue(), upper + 3);
             EXPECT_DOUBLE_EQ(f.spl.colorScale().minLevel(), lower + 3);
             EXPECT_DOUBLE_EQ(f.spl.colorScale().maxLevel(), upper + 3);
         }},
        {"a double click on the slider fits the colours to the maps",
         [&] {
             SPLVerticalRangeSliderWidget* slider = tab.colorMapSlider();
             // Starts far below any level, so the first visible level replaces it.
             double highest = -1e300;
             for (const auto& p : f.spl.pairings())
                 if (p->entity->isVisible())
                     for (const auto& entry : levelsOf(p->chunk))
                         highest = std::max(highest, entry.second);
             // Requires real calculated levels, so the fit has something to follow.
             ASSERT_GT(highest, 40.0);
             QTest::mouseDClick(slider, Qt::LeftButton, Qt::NoModifier, slider->rect().center());
             // The expected top is the highest visible level, rounded and capped at 132. For
             // example, 98.4 gives 98 and 140 gives 132.
             const double upper = std::round(std::min(132.0, highest));
             EXPECT_DOUBLE_EQ(settings.getSplHighValue(), upper);
             EXPECT_DOUBLE_EQ(f.spl.colorScale().maxLevel(), upper);
             EXPECT_DOUBLE_EQ(slider->getUpperValue(), upper);
         }},
        {"surfaces changed while the views are hidden come when they show, in the venue's order",
         [&] {
             SpeakerTabAdapter& adapter = *tab.adapter();
             const auto root = ProjectDefinition::instance().venue().root();
             // The surfaces the plan view draws, in its order.
             const auto drawn = [&] {
                 std::vector<Node::Ptr> nodes;
                 for (const auto& entity : form.openGLPlanSpkr->entities())
                     if (std::dynamic_pointer_cast<view::QuadEntity>(entity))
                         nodes.push_back(adapter.Links().NodeForEntity(entity));
                 return nodes;
             };
             // With both views hidden, the new stage is moved to the front of the venue. Its
             // entity must be deferred, so that it has none yet and the plan still draws only the
             // floor.
             form.openGLPlanSpkr->hide();
             form.openGLSideSpkr->hide();
             auto stage = QuadNode::create("Stage", {-8, 0, 1}, {-2, 0, 1}, {-2, 4, 1}, {-8, 4, 1}, Qt::gray, 1.2, 0);
             root->addChild(stage);
             root->moveChild(root->indexOfChild(stage), 0);
             adapter.handleSurfacesChanged();
             EXPECT_EQ(adapter.Links().EntityForNode(stage), nullptr);
             EXPECT_EQ(drawn(), (std::vector<Node::Ptr>{floor}));

             form.openGLPlanSpkr->show();
             form.openGLSideSpkr->show();
             // Once shown, the deferred stage is drawn ahead of the floor, matching its place in
             // the venue.
             EXPECT_EQ(drawn(), (std::vector<Node::Ptr>{stage, floor}));
             const auto entity = adapter.Links().EntityForNode(stage);
             ASSERT_NE(entity, nullptr);
             // The stage gets exactly one adorner.
             EXPECT_EQ(adapter.Links().AdornersForId(entity->uniqueId()).size(), 1u) << "the side view's plane";

             // Shown, a change comes at once.
             ASSERT_TRUE(root->removeChildNode(stage));
             adapter.handleSurfacesChanged();
             EXPECT_EQ(adapter.Links().EntityForNode(stage), nullptr);
             EXPECT_EQ(drawn(), (std::vector<Node::Ptr>{floor}));
         }},
    };
    // Each step runs under its own trace, and a fatal failure ends the test, since later steps
    // depend on state the failed step did not set up.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.run();
        if (HasFatalFailure())
            return;
    }
}

// However the selection empties while an array's values are shown (an undo
// that takes another array away, the keys, the list), every field of the panel
// is left empty and the array that was shown keeps its values: the panel's
// own controls report nothing on being disabled.
TEST(SpeakerTabGl, AnEmptiedSelectionLeavesThePanelEmptyAndTheArrayAsItWas)
{
    ASSERT_TRUE(installStandardPackage());
    test::freshProject();
    stack().clear();
    ShownTab f;
    SpeakerAnalysisTab& tab = f.tab;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    QWidget* add = tab.planToolBar()->property(QStringLiteral("Toolbar_AddEntity"))->widget();
    QWidget* undo = tab.planToolBar()->property(QStringLiteral("Toolbar_Undo"))->widget();

    // The shown array has two modules, so that the panel's reset list (one
    // module) would be an edit of it.
    f.click(add);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.entityList()->rowCount() == 1; }, kWaitMs));
    const auto shown = f.array(0);
    ASSERT_TRUE(shown);
    // Chosen by typing its text, without opening the list: a popup's window
    // would take the activation away from the tab, and the keys below would
    // reach nobody (the arrow keys move the selected array).
    auto* modules = qobject_cast<QComboBox*>(f.panelField("Beam_Modules")->widget());
    ASSERT_NE(modules, nullptr);
    // Typing the item's first character makes the combo's keyboard search choose two modules. The
    // wait then checks that the array gained its second module.
    QTest::keyClick(modules, '2');
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->childCount() == 2; }, kWaitMs));

    struct Case
    {
        const char* what;
        std::function<void()> empty; // with the shown array selected
        int undone;                  // steps undone by it
    };
    // Each case empties the selection while the shown array is active. The count of undone steps
    // is what the stack index must fall by: one for an undo of the second Add, none for a
    // Ctrl-click.
    const Case cases[] = {
        {"the bar's Undo of another array's Add", [&] { f.click(undo); }, 1},
        {"Ctrl+Z undoing another array's Add",
         [&] {
             QTest::keySequence(tab.windowHandle(), QKeySequence(QKeySequence::Undo));
         },
         1},
        {"the row clicked off in the list with Ctrl", [&] { f.clickRow(shown, Qt::ControlModifier); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.click(add);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tab.entityList()->rowCount() == 2; }, kWaitMs));
        f.clickRow(shown);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tab.entityList()->activeId() == shown->id(); }, kWaitMs));
        // Reading the top position confirms that the panel is showing the shown array's values
        // before the selection is emptied.
        ASSERT_EQ(f.panelField("Beam_TopPosition")->value().toDouble(), 3.0);
        const int count = stack().count(), index = stack().index();
        // The transform is captured so that any write back from the panel while it is being
        // emptied would show up as a change.
        const auto where = shown->localTransform().elements();

        c.empty();
        ASSERT_TRUE(QTest::qWaitFor([&] { return stack().index() == index - c.undone; }, kWaitMs));
        ASSERT_EQ(tab.adapter()->SelectedCount(), 0);
        // The panel's deferred reports have had their turn.
        QTest::qWait(50);
        for (MyLineEdit* edit : tab.arrayPanel()->widget()->findChildren<MyLineEdit*>()) {
            EXPECT_FALSE(edit->isEnabled()) << qPrintable(edit->objectName());
            EXPECT_EQ(edit->text(), QString()) << qPrintable(edit->objectName());
        }
        // An unchanged count shows that emptying the fields recorded no command, and the array's
        // module count and transform confirm it.
        EXPECT_EQ(stack().count(), count);
        EXPECT_EQ(stack().index(), index - c.undone);
        EXPECT_EQ(shown->childCount(), 2);
        EXPECT_EQ(shown->localTransform().elements(), where);
        // The next case adds the other array again.
        if (tab.entityList()->rowCount() == 2)
            stack().undo();
        ASSERT_EQ(tab.entityList()->rowCount(), 1);
    }
}
