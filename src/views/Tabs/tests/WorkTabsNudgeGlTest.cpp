// The arrow keys of both work tabs in the program's main window, shown on X
// with OpenGL and pressed as the keyboard sends them: they nudge the tab's
// selection while a view or the entity list has the keyboard focus, and reach
// a focused field or closed list instead of nudging; a nudge of several items
// whose last one the venue's limit refuses still moves the others in the
// other tab.
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/PhysicalNode.h"
#include "src/data/Scene/QuadNode.h"
#include "src/data/Undo/UndoManager.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Adapters/ToolbarPositionAdapter.h"
#include "src/views/Adapters/VenueTabAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Shell/MainWindow.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/Tabs/BaseComponents/ToolBarControl.h"
#include "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"
#include "src/views/Tabs/Venue/SurfacePropertiesControl.h"
#include "src/views/Tabs/Venue/VenueTab.h"
#include "src/views/Tabs/tests/FieldTyping.h"
#include "testing/FreshProject.h"
#include "testing/Loudspeakers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

using namespace quanvel;

// Named: the test files of this program are compiled together.
namespace work_tabs_nudge {

constexpr int kWaitMs = 20000;

// Two surfaces and two one-module arrays; the second surface's back edge
// stands half a metre inside the venue's limit at x = 1000 m. The first ones
// stand where their x shows in a field with a few characters to move over.
void writeNudgeVenue(const QString& path)
{
    test::freshProject();
    ProjectDefinition& project = ProjectDefinition::instance();
    const Node::Ptr& root = project.venue().root();
    const auto surface = [&root](const char* name, double x) {
        auto quad = QuadNode::create(name, {0, 5, 0}, {10, 5, 0}, {10, -5, 0}, {0, -5, 0}, Qt::gray, 1.2, 0.0);
        quad->setTransform(math::MakeTranslation(x, 0, 0));
        root->addChild(quad);
    };
    surface("Near", 12.5);
    surface("Edge", 989.5);
    const auto array = [&root](const char* name, double x, double y) {
        auto node = test::makeArray(1);
        node->setName(name);
        node->setTransform(math::MakeTranslation(x, y, 6));
        root->addChild(node);
    };
    array("Near array", 12.5, 0);
    array("Edge array", 990, 20);
    // The arrays' maps span the venue, a kilometre long: coarse points.
    project.settings().setSplResolution(2.0);
    ASSERT_TRUE(project.saveAs(path));
}

Node::Ptr venueItem(const std::string& name)
{
    for (const Node::Ptr& child : ProjectDefinition::instance().venue().root()->children())
        if (child->name() == name)
            return child;
    return nullptr;
}

math::Vec3 translationOf(const math::Mat4& m)
{
    return {m(0, 3), m(1, 3), m(2, 3)};
}

math::Vec3 positionOf(const Node::Ptr& node)
{
    return translationOf(std::dynamic_pointer_cast<PhysicalNode>(node)->localTransform());
}

std::string text(const math::Vec3& p)
{
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

struct NudgeWindow
{
    NudgeWindow()
    {
        // As the program does once its window is built: only one bar of a tab
        // shows the editing buttons, so that their keys are not ambiguous.
        ToolbarPositionAdapter::instance().handlePositionChanged();
        window.resize(1600, 1000);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // Once the maps' points are laid out: the window takes its threads along.
    ~NudgeWindow()
    {
        const SplAdapter& spl = *window.splAdapter();
        EXPECT_TRUE(QTest::qWaitFor(
            [&spl] {
                return std::all_of(spl.pairings().begin(), spl.pairings().end(),
                                   [](const SplAdapter::PairingPtr& p) { return p->tessellationsPending == 0; });
            },
            kWaitMs));
        window.clearProject(false);
    }

    void clickTab(int page)
    {
        if (window.currentPage() == page)
            return;
        const QString name = page == MainWindow::VenuePage ? QStringLiteral("buttonVenueTab")
                                                           : QStringLiteral("buttonSpeakerTab");
        auto* button = window.findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.currentPage() == page; }, kWaitMs));
    }
    // A click on the item's row of the tab's list selects it alone.
    void selectRow(EntitySelectionControl* list, const std::string& name)
    {
        const Node::Ptr node = venueItem(name);
        ASSERT_TRUE(node) << name;
        const int row = list->rowOfEntity(node->id());
        ASSERT_GE(row, 0);
        ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isSelectionHandlingSuppressed(); }, kWaitMs));
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->activeId() == node->id(); }, kWaitMs));
    }
    // The tests share one X display without a window manager, where the
    // window is made active by hand and another test's window may take the
    // activation that the shortcuts and the focus need. True when the window
    // is active with the focus on widget (or anywhere, for none); otherwise
    // asks for what is missing, which the event loop brings.
    bool holds(QWidget* widget)
    {
        if (QApplication::activeWindow() != &window) {
            window.activateWindow();
            QApplication::setActiveWindow(&window);
            return false;
        }
        if (widget && QApplication::focusWidget() != widget) {
            widget->setFocus(Qt::TabFocusReason);
            return false;
        }
        return true;
    }
    // The focus placed until it has stayed over two turns of the event loop:
    // the dashboard, hidden by an open, moves it into its own field a moment
    // later.
    void focus(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        focused = widget;
        int turns = 0;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                turns = holds(widget) ? turns + 1 : 0;
                return turns > 2;
            },
            kWaitMs))
            << "the focus is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }
    // The keys sent as the keyboard sends them, once the window is active with
    // the focus where it was placed; ready runs just before them, when nothing
    // takes either away any more: the keys reach the window at once, without
    // a turn of the event loop.
    void press(const QKeySequence& keys, const std::function<void()>& ready = {})
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return holds(focused); }, kWaitMs));
        if (ready)
            ready();
        QTest::keySequence(window.windowHandle(), keys);
    }
    // The shown tab's Undo or Redo button clicked, and waited for.
    void clickStep(const char* button)
    {
        const QUndoStack& stack = *UndoManager::Instance().Stack();
        const int to = stack.index() + (QByteArray(button) == "Toolbar_Undo" ? -1 : 1);
        QWidget* shown = nullptr;
        const VenueTab& venue = *window.venueTab();
        const SpeakerAnalysisTab& speakers = *window.speakerTab();
        for (ToolBarControl* bar : {venue.planToolBar(), venue.sideToolBar(), venue.rightToolBar(),
                                    speakers.planToolBar(), speakers.sideToolBar(), speakers.rightToolBar()})
            if (BindableProperty* property = bar->property(QString::fromLatin1(button)))
                if (property->widget()->isVisible())
                    shown = property->widget();
        ASSERT_NE(shown, nullptr) << button;
        QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, shown->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return stack.index() == to; }, kWaitMs)) << button;
    }
    QWidget* view(const char* name) { return window.findChild<view::VenueView3D*>(QString::fromLatin1(name)); }

    MainWindow window;
    QWidget* focused = nullptr;
};

// The nudge venue written, then opened in the main window shown on X.
class WorkTabsNudgeGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_STANDARD_PACKAGE();
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("nudge.at"));
        writeNudgeVenue(path);
        if (HasFatalFailure())
            return;
        shown = std::make_unique<NudgeWindow>();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown->window));
        ASSERT_TRUE(shown->window.openProject(path));
    }

    // The window goes before the folder that holds its project.
    QTemporaryDir folder;
    std::unique_ptr<NudgeWindow> shown;
};

// Both items of a tab selected and nudged towards the limit, which refuses the
// last of them: the first moves, and the other tab, shown afterwards, draws
// both where the venue has them; after the undo and after the redo too.
TEST_F(WorkTabsNudgeGl, ANudgeWhoseLastItemTheVenueLimitRefusesReachesTheOtherTab)
{
    NudgeWindow& f = *shown;
    SpeakerTabAdapter& speakers = *f.window.speakerTab()->adapter();
    VenueTabAdapter& venue = *f.window.venueTab()->adapter();
    // The edge array taken up against the limit: the move ends there.
    const Node::Ptr edgeArray = venueItem("Edge array");
    speakers.MoveNode(speakers.Links().EntityForId(edgeArray->id()), {20, 0, 0}, false, true, ModelAdapter::Only);
    ASSERT_GT(positionOf(edgeArray).x, 990.0);
    ASSERT_LT(positionOf(edgeArray).x, 1000.0);

    const struct
    {
        const char* what;
        int page;
        const char* plan;
        ModelAdapter* own;
        int otherPage;
        ModelAdapter* other;
        const char* near;
        const char* edge;
    } cases[] = {
        {"surfaces", MainWindow::VenuePage, "openGLPlan", &venue, MainWindow::SpeakerPage, &speakers, "Near", "Edge"},
        {"arrays", MainWindow::SpeakerPage, "openGLPlanSpkr", &speakers, MainWindow::VenuePage, &venue, "Near array",
         "Edge array"},
    };
    const QUndoStack& stack = *UndoManager::Instance().Stack();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.clickTab(c.page);
        f.focus(f.view(c.plan));
        if (HasFatalFailure())
            return;
        f.press(QKeySequence(QKeySequence::SelectAll));
        ASSERT_EQ(c.own->SelectedCount(), 2);
        const Node::Ptr near = venueItem(c.near);
        const Node::Ptr edge = venueItem(c.edge);
        const math::Vec3 nearStart = positionOf(near);
        const math::Vec3 edgeStart = positionOf(edge);
        const int index = stack.index();
        f.press(QKeySequence(Qt::Key_Right));
        ASSERT_EQ(stack.index(), index + 1);
        EXPECT_EQ(stack.text(index), QStringLiteral("Move selected"));
        EXPECT_LT((positionOf(near) - nearStart - math::Vec3{1, 0, 0}).length(), 1e-9)
            << "moved to " << text(positionOf(near));
        EXPECT_LT((positionOf(edge) - edgeStart).length(), 1e-12) << "moved to " << text(positionOf(edge));

        const struct
        {
            const char* round;
            std::function<void()> run;
            math::Vec3 near;
        } rounds[] = {
            {"nudged", [] {}, nearStart + math::Vec3{1, 0, 0}},
            {"undone", [&] { f.clickStep("Toolbar_Undo"); }, nearStart},
            {"redone", [&] { f.clickStep("Toolbar_Redo"); }, nearStart + math::Vec3{1, 0, 0}},
        };
        for (const auto& r : rounds) {
            SCOPED_TRACE(r.round);
            f.clickTab(c.page);
            r.run();
            f.clickTab(c.otherPage);
            if (HasFatalFailure())
                return;
            EXPECT_LT((positionOf(near) - r.near).length(), 1e-9);
            for (const Node::Ptr& node : {near, edge}) {
                const view::EntityPtr drawn = c.other->Links().EntityForId(node->id());
                ASSERT_TRUE(drawn) << node->name();
                EXPECT_LT((translationOf(drawn->transform()) - positionOf(node)).length(), 1e-9)
                    << node->name() << " drawn at " << text(translationOf(drawn->transform())) << ", in the venue at "
                    << text(positionOf(node));
            }
        }
    }
}

// One window, one item selected in each tab, the focus placed as the Tab key
// or a click places it and an arrow key pressed: a field's cursor or a closed
// list's band takes the key and the item stays, with no undo step; from a
// view or the entity list the key nudges the item one step, as one undo step.
TEST_F(WorkTabsNudgeGl, ArrowKeysReachTheFocusedFieldOrListAndNudgeFromAViewOrTheList)
{
    NudgeWindow& f = *shown;
    SpeakerAnalysisTab& speakerTab = *f.window.speakerTab();
    VenueTab& venueTab = *f.window.venueTab();
    f.clickTab(MainWindow::SpeakerPage);
    f.selectRow(speakerTab.entityList(), "Near array");
    f.clickTab(MainWindow::VenuePage);
    f.selectRow(venueTab.entityList(), "Near");
    if (HasFatalFailure())
        return;

    // Third-octave bands, so that the band list has a band either side.
    auto* mode = qobject_cast<QComboBox*>(speakerTab.splPanel()->property(QStringLiteral("Spl_Mode"))->widget());
    auto* band = qobject_cast<QComboBox*>(speakerTab.splPanel()->property(QStringLiteral("Spl_Freq"))->widget());
    ASSERT_TRUE(mode && band);
    mode->setCurrentIndex(mode->findText(QStringLiteral("1/3 Octave")));
    ASSERT_GT(band->count(), 2);
    band->setCurrentIndex(band->count() / 2);
    MyLineEdit* arrayX = test::lineEditOf(speakerTab.arrayPanel(), "Beam_PosX");
    MyLineEdit* surfaceX = test::lineEditOf(venueTab.surfacePanel(), "Quad_P0X");
    ASSERT_TRUE(arrayX && surfaceX);
    int bandBefore = 0;

    const struct
    {
        const char* what;
        int page;
        const char* item;
        std::function<QWidget*()> focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int cursor;                   // a field's cursor before the key
        std::function<bool()> taken; // the control's own use of the key; null: the key nudges
    } cases[] = {
        {"band list, down", MainWindow::SpeakerPage, "Near array", [&] { return band; }, Qt::Key_Down,
         Qt::NoModifier, 0, [&] { return band->currentIndex() == bandBefore + 1; }},
        {"band list, up", MainWindow::SpeakerPage, "Near array", [&] { return band; }, Qt::Key_Up, Qt::NoModifier, 0,
         [&] { return band->currentIndex() == bandBefore - 1; }},
        {"position field, left", MainWindow::SpeakerPage, "Near array", [&] { return arrayX; }, Qt::Key_Left,
         Qt::NoModifier, 2, [&] { return arrayX->cursorPosition() == 1; }},
        {"position field, right", MainWindow::SpeakerPage, "Near array", [&] { return arrayX; }, Qt::Key_Right,
         Qt::NoModifier, 0, [&] { return arrayX->cursorPosition() == 1; }},
        {"position field, down", MainWindow::SpeakerPage, "Near array", [&] { return arrayX; }, Qt::Key_Down,
         Qt::NoModifier, 1, [&] { return arrayX->cursorPosition() == 1; }},
        {"plan view, down", MainWindow::SpeakerPage, "Near array", [&] { return f.view("openGLPlanSpkr"); },
         Qt::Key_Down, Qt::NoModifier, 0, nullptr},
        {"entity list, right", MainWindow::SpeakerPage, "Near array", [&] { return speakerTab.entityList(); },
         Qt::Key_Right, Qt::NoModifier, 0, nullptr},
        {"entity list, ctrl+up", MainWindow::SpeakerPage, "Near array", [&] { return speakerTab.entityList(); },
         Qt::Key_Up, Qt::ControlModifier, 0, nullptr},
        {"surface field, right", MainWindow::VenuePage, "Near", [&] { return surfaceX; }, Qt::Key_Right,
         Qt::NoModifier, 0, [&] { return surfaceX->cursorPosition() == 1; }},
        {"surface field, up", MainWindow::VenuePage, "Near", [&] { return surfaceX; }, Qt::Key_Up, Qt::NoModifier, 1,
         [&] { return surfaceX->cursorPosition() == 1; }},
        {"plan view, left", MainWindow::VenuePage, "Near", [&] { return f.view("openGLPlan"); }, Qt::Key_Left,
         Qt::NoModifier, 0, nullptr},
        {"entity list, down", MainWindow::VenuePage, "Near", [&] { return venueTab.entityList(); }, Qt::Key_Down,
         Qt::NoModifier, 0, nullptr},
    };
    const QUndoStack& stack = *UndoManager::Instance().Stack();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.clickTab(c.page);
        f.focus(c.focus());
        if (HasFatalFailure())
            return;
        bandBefore = band->currentIndex();
        const Node::Ptr item = venueItem(c.item);
        const math::Vec3 start = positionOf(item);
        const int steps = stack.count();
        f.press(QKeySequence(int(c.modifiers) | c.key), [&] {
            if (auto* field = qobject_cast<QLineEdit*>(c.focus()))
                field->setCursorPosition(c.cursor);
        });
        if (HasFatalFailure())
            return;
        const double moved = (positionOf(item) - start).length();
        if (c.taken) {
            const auto* field = qobject_cast<QLineEdit*>(c.focus());
            EXPECT_TRUE(c.taken()) << "band " << band->currentIndex() << " from " << bandBefore << "; field "
                                   << (field ? field->text().toStdString() + " at " +
                                                   std::to_string(field->cursorPosition())
                                             : std::string("-"));
            EXPECT_EQ(stack.count(), steps);
            EXPECT_EQ(moved, 0.0) << "moved to " << text(positionOf(item));
        } else {
            EXPECT_EQ(stack.count(), steps + 1);
            EXPECT_NEAR(moved, c.modifiers & Qt::ControlModifier ? 0.1 : 1.0, 1e-9);
        }
    }
}

} // namespace work_tabs_nudge
