// Both work tabs in the program's main window, shown on X with OpenGL, with
// the application's real engine, automatic calculation switched on: an edit of the
// venue made while the Venue tab shows reaches the loudspeakers tab, whose
// arrays' maps lie on planes sized from the venue as it is: the planes, and
// the points tessellated on them, are those of the same project saved and
// opened again; the GUI-test interface reads the hidden tab's surfaces as the
// venue has them. So do the planes after each array edit made on the
// loudspeakers tab, and after its undo and redo.
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/QuadNode.h"
#include "src/data/Undo/UndoManager.h"
#include "src/math/Transforms.h"
#include "src/math/tests/Angles.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Adapters/ToolbarPositionAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Shell/MainWindow.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/Tabs/BaseComponents/ToolBarControl.h"
#include "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Speaker/SplLiveMapControls.h"
#include "src/views/Tabs/Venue/SurfacePropertiesControl.h"
#include "src/views/Tabs/Venue/VenueTab.h"
#include "src/views/Tabs/tests/FieldTyping.h"
#include "testing/FreshProject.h"
#include "testing/Loudspeakers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QStringList>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>

using namespace quanvel;

// Named: the test files of this program are compiled together.
namespace work_tabs {

constexpr int kTabsWaitMs = 20000;

// A floor 30 m deep from x = 5 m, an array at (0.2, 6, 6) facing +x over it
// and one at (20, -20, 7) facing +y.
void writeVenue(const QString& path)
{
    test::freshProject();
    ProjectDefinition& project = ProjectDefinition::instance();
    const Node::Ptr& root = project.venue().root();
    auto floor = QuadNode::create("Floor", {0, 10, 0}, {30, 10, 0}, {30, -10, 0}, {0, -10, 0}, Qt::gray, 1.2, 0.0);
    floor->setTransform(math::MakeTranslation(5, 6, 0));
    root->addChild(floor);
    auto front = test::makeArray(2);
    front->setName("Front");
    front->setTransform(math::MakeTranslation(0.2, 6, 6));
    root->addChild(front);
    auto side = test::makeArray(3);
    side->setName("Side");
    side->setTransform(math::MakeTranslation(20, -20, 7));
    side->setZRotation(kPi / 2);
    root->addChild(side);
    project.settings().setSplResolution(2.0);
    ASSERT_TRUE(project.saveAs(path));
}

// A raked floor from x = 5 to 35 m, a gallery along either side and a balcony
// at the back reaching x = 44 m, all raised: the floor's front edge, 2 m up,
// is the lowest point of them, and Array 2 made three modules long reaches
// below it. Array 1 (three modules, top 6 m) at x = 0 and
// Array 2 (one module, top 4 m) at x = 1, both facing +x.
void writeArrayVenue(const QString& path)
{
    test::freshProject();
    ProjectDefinition& project = ProjectDefinition::instance();
    const Node::Ptr& root = project.venue().root();
    const auto surface = [&root](const char* name, const math::Vec3& p1, const math::Vec3& p2, const math::Vec3& p3,
                                 const math::Vec3& p4) {
        root->addChild(QuadNode::create(name, p1, p2, p3, p4, Qt::gray, 1.2, 0.0));
    };
    surface("Floor", {5, 10, 2}, {35, 10, 3}, {35, -10, 3}, {5, -10, 2});
    surface("Left gallery", {10, 14, 2.5}, {30, 14, 3.5}, {30, 11, 3.5}, {10, 11, 2.5});
    surface("Right gallery", {10, -11, 2.5}, {30, -11, 3.5}, {30, -14, 3.5}, {10, -14, 2.5});
    surface("Balcony", {38, 12, 4}, {44, 12, 5.5}, {44, -12, 5.5}, {38, -12, 4});
    auto first = test::makeArray(3);
    first->setName("Array 1");
    first->setTransform(math::MakeTranslation(0, 0, 6));
    root->addChild(first);
    auto second = test::makeArray(1);
    second->setName("Array 2");
    second->setTransform(math::MakeTranslation(1, 3, 4));
    root->addChild(second);
    project.settings().setSplResolution(2.0);
    ASSERT_TRUE(project.saveAs(path));
}

// What the loudspeakers tab computes its arrays' maps on: per array (and for
// the plane of all arrays, named "all arrays") the plane's corners and the box
// of the points tessellated on it.
struct Plane
{
    std::array<math::Vec3, 4> corners;
    math::Vec3 low, high;
};
using Planes = std::map<std::string, Plane>;

// Within tolerance metres on each axis.
::testing::AssertionResult samePlanes(const Planes& a, const Planes& b, double tolerance = 1e-9)
{
    const auto near = [tolerance](const math::Vec3& p, const math::Vec3& q) {
        return std::abs(p.x - q.x) < tolerance && std::abs(p.y - q.y) < tolerance && std::abs(p.z - q.z) < tolerance;
    };
    const auto text = [](const math::Vec3& p) {
        return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
    };
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " planes against " << b.size();
    for (const auto& [name, plane] : a) {
        const auto other = b.find(name);
        if (other == b.end())
            return ::testing::AssertionFailure() << "no plane of " << name;
        for (std::size_t i = 0; i < 4; ++i)
            if (!near(plane.corners[i], other->second.corners[i]))
                return ::testing::AssertionFailure() << name << ": corner " << i + 1 << " at "
                                                     << text(plane.corners[i]) << ", loaded fresh at "
                                                     << text(other->second.corners[i]);
        if (!near(plane.low, other->second.low) || !near(plane.high, other->second.high))
            return ::testing::AssertionFailure() << name << ": points from " << text(plane.low) << " to "
                                                 << text(plane.high) << ", loaded fresh from "
                                                 << text(other->second.low) << " to " << text(other->second.high);
    }
    return ::testing::AssertionSuccess();
}

struct ShownWindow
{
    ShownWindow()
    {
        // As the program does once its window is built: the tool bars take
        // the position the settings hold, and only one bar of a tab shows the
        // editing buttons, so that their keys are not ambiguous.
        ToolbarPositionAdapter::instance().handlePositionChanged();
        window.resize(1600, 1000);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    ~ShownWindow() { window.clearProject(false); }

    void clickTab(const char* name, int page)
    {
        auto* button = window.findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.currentPage() == page; }, kTabsWaitMs)) << name;
    }
    // A click on the item's row of the tab's list selects it alone.
    void selectRow(EntitySelectionControl* list, const std::string& name)
    {
        const Node::Ptr node = venueItem(name);
        ASSERT_TRUE(node) << name;
        const int row = list->rowOfEntity(node->id());
        ASSERT_GE(row, 0);
        ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isSelectionHandlingSuppressed(); }, kTabsWaitMs));
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->activeId() == node->id(); }, kTabsWaitMs));
    }
    static Node::Ptr venueItem(const std::string& name)
    {
        Node::Ptr node;
        for (const Node::Ptr& child : ProjectDefinition::instance().venue().root()->children())
            if (child->name() == name)
                node = child;
        return node;
    }
    void selectSurface(const std::string& name) { selectRow(window.venueTab()->entityList(), name); }
    void selectArray(const std::string& name) { selectRow(window.speakerTab()->entityList(), name); }
    static void typeInto(BoundPropertiesGrid* panel, const char* field, const char* value)
    {
        ASSERT_TRUE(test::typeIntoField(panel, field, QString::fromLatin1(value))) << field;
    }
    void type(const char* field, const char* value) { typeInto(window.venueTab()->surfacePanel(), field, value); }
    void typeForArray(const char* field, const char* value)
    {
        typeInto(window.speakerTab()->arrayPanel(), field, value);
    }
    // The panel's list opened with the mouse, the option taken with the
    // arrow keys and Return.
    void chooseForArray(const char* field, const char* option)
    {
        auto* box = qobject_cast<QComboBox*>(
            window.speakerTab()->arrayPanel()->property(QString::fromLatin1(field))->widget());
        ASSERT_NE(box, nullptr) << field;
        const int to = box->findText(QString::fromLatin1(option));
        ASSERT_GE(to, 0) << option;
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
        QAbstractItemView* list = box->view();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, kTabsWaitMs)) << field;
        const int from = list->currentIndex().row();
        for (int i = 0; i < std::abs(to - from); ++i)
            QTest::keyClick(list, to > from ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible() && box->currentIndex() == to; }, kTabsWaitMs))
            << field << " shows " << box->currentText().toStdString();
        // Under X without a window manager nobody hands the activation back
        // to the window when the popup closes; the keys would reach nobody.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return QGuiApplication::focusWindow() == window.windowHandle() &&
                       QApplication::activeWindow() == &window;
            },
            kTabsWaitMs));
    }
    // The loudspeakers tab's switch, as the user turns it on before editing:
    // a project opens with it off. The loudspeakers tab stays shown.
    void switchOnAutomaticCalculation()
    {
        clickTab("buttonSpeakerTab", MainWindow::SpeakerPage);
        QWidget* automatic =
            window.speakerTab()->liveMapControls()->property(QStringLiteral("Spl_AutoCalculate"))->widget();
        QTest::mouseClick(automatic, Qt::LeftButton, Qt::NoModifier, automatic->rect().center());
        ASSERT_TRUE(window.splAdapter()->autoCalculate());
    }
    // The same, then back to the Venue tab to edit the venue.
    void calculateAutomatically()
    {
        switchOnAutomaticCalculation();
        clickTab("buttonVenueTab", MainWindow::VenuePage);
    }
    static void clickBarButton(ToolBarControl* bar, const char* name)
    {
        QWidget* button = bar->property(QString::fromLatin1(name))->widget();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }
    void venueButton(const char* name) { clickBarButton(window.venueTab()->planToolBar(), name); }
    void speakerButton(const char* name) { clickBarButton(window.speakerTab()->planToolBar(), name); }
    // The Undo or Redo key pressed once per step, each press waited for: the
    // key presses a tool-bar button, which clicks a moment later.
    void pressForEachStep(QKeySequence::StandardKey key, int steps)
    {
        const QUndoStack& stack = *UndoManager::Instance().Stack();
        for (int i = 0; i < steps; ++i) {
            const int to = stack.index() + (key == QKeySequence::Undo ? -1 : 1);
            QTest::keySequence(window.windowHandle(), QKeySequence(key));
            ASSERT_TRUE(QTest::qWaitFor([&] { return stack.index() == to; }, kTabsWaitMs))
                << QKeySequence(key).toString().toStdString() << " left the undo stack at " << stack.index()
                << ", not " << to;
        }
    }

    // The surfaces the GUI-test interface reads from the loudspeakers tab's
    // plan view, in its order, and those of the venue.
    QStringList surfacesReadOut()
    {
        QObject* processor = window.findChild<QObject*>(QStringLiteral("SquishCommandProcessor"));
        QString json;
        EXPECT_TRUE(processor && QMetaObject::invokeMethod(processor, "getView3dObj", Q_RETURN_ARG(QString, json),
                                                           Q_ARG(QString, QStringLiteral("openGLPlanSpkr"))));
        QStringList names;
        for (const QJsonValue& entity : QJsonDocument::fromJson(json.toUtf8()).object().value("entities").toArray())
            if (entity.toObject().contains(QStringLiteral("listenerHeight")))
                names << entity.toObject().value(QStringLiteral("name")).toString();
        return names;
    }
    static QStringList venueSurfaces()
    {
        QStringList names;
        for (const Node::Ptr& child : ProjectDefinition::instance().venue().root()->children())
            if (std::dynamic_pointer_cast<QuadNode>(child))
                names << QString::fromStdString(child->name());
        return names;
    }

    // Once every map has been tessellated where its node asks for it.
    Planes planes()
    {
        SplAdapter& spl = *window.splAdapter();
        const bool settled = QTest::qWaitFor(
            [&spl] {
                return std::all_of(spl.pairings().begin(), spl.pairings().end(),
                                   [](const SplAdapter::PairingPtr& p) { return p->tessellationsPending == 0; });
            },
            kTabsWaitMs);
        EXPECT_TRUE(settled);
        Planes planes;
        for (const SplAdapter::PairingPtr& pairing : spl.pairings()) {
            if (pairing->type != SplAdapter::Speaker)
                continue;
            Plane plane{pairing->corners, {1e300, 1e300, 1e300}, {-1e300, -1e300, -1e300}};
            for (const auto& p : pairing->chunk->points.getPoints()) {
                plane.low = {std::min(plane.low.x, p.x), std::min(plane.low.y, p.y), std::min(plane.low.z, p.z)};
                plane.high = {std::max(plane.high.x, p.x), std::max(plane.high.y, p.y), std::max(plane.high.z, p.z)};
            }
            planes[pairing->node ? pairing->node->name() : "all arrays"] = plane;
        }
        return planes;
    }

    MainWindow window;
};

} // namespace work_tabs

using namespace work_tabs;

// Each venue edit made on the Venue tab, then the loudspeakers tab shown: its
// planes are those of the project saved at that moment and opened again.
TEST(WorkTabsGl, TheArraysMapsFollowTheVenueEditedWhileTheVenueTabShows)
{
    REQUIRE_STANDARD_PACKAGE();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString start = folder.filePath(QStringLiteral("venue.at"));
    const QString saved = folder.filePath(QStringLiteral("saved.at"));
    writeVenue(start);
    if (HasFatalFailure())
        return;

    ShownWindow f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    ASSERT_TRUE(f.window.openProject(start));
    const Planes opened = f.planes();
    ASSERT_EQ(opened.size(), 3u);
    // The floor ends at x = 35 m: so does the front array's map.
    EXPECT_NEAR(opened.at("Front").high.x, 35.0, 1e-9);

    const struct
    {
        const char* what;
        std::function<void()> edit;
    } edits[] = {
        {"the floor 60 m deep",
         [&] {
             f.selectSurface("Floor");
             f.type("Quad_BackDepth", "60");
         }},
        {"the floor's back raised above the arrays",
         [&] {
             f.selectSurface("Floor");
             f.type("Quad_BackHeight", "9");
         }},
        {"the floor widened",
         [&] {
             f.selectSurface("Floor");
             f.type("Quad_BackWidth", "70");
         }},
        {"a surface added and moved out to x = 100 m",
         [&] {
             f.venueButton("Toolbar_AddEntity");
             f.type("Quad_P0X", "100");
         }},
        {"the floor deleted",
         [&] {
             f.selectSurface("Floor");
             f.venueButton("Toolbar_DeleteEntity");
         }},
    };
    Planes before = opened;
    QUndoStack& stack = *UndoManager::Instance().Stack();
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        ASSERT_EQ(f.window.currentPage(), MainWindow::VenuePage);
        f.calculateAutomatically();
        if (HasFatalFailure())
            return;
        const int steps = stack.count();
        e.edit();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QTest::qWaitFor([&] { return stack.count() > steps; }, kTabsWaitMs));
        // Read while the loudspeakers tab is hidden.
        EXPECT_EQ(f.surfacesReadOut(), ShownWindow::venueSurfaces());
        f.clickTab("buttonSpeakerTab", MainWindow::SpeakerPage);
        const Planes edited = f.planes();
        EXPECT_FALSE(samePlanes(edited, before)) << "the edit moved no plane";

        ASSERT_TRUE(ProjectDefinition::instance().saveAs(saved));
        ASSERT_TRUE(f.window.openProject(saved));
        before = f.planes();
        EXPECT_TRUE(samePlanes(edited, before));
        ASSERT_EQ(f.window.currentPage(), MainWindow::VenuePage);
    }
}

// Each array edit made on the loudspeakers tab with automatic calculation on,
// alone, undone, and undone then redone: every map plane of the arrays is that
// of the project saved at that moment and opened again. Every array's plane
// spans the venue with all arrays in it, so an edit of one array may move the
// planes of the others.
TEST(WorkTabsGl, TheArraysMapsFollowEveryArrayEditAndItsUndo)
{
    REQUIRE_STANDARD_PACKAGE();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString start = folder.filePath(QStringLiteral("arrays.at"));
    writeArrayVenue(start);
    if (HasFatalFailure())
        return;

    ShownWindow f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    SpeakerAnalysisTab& tab = *f.window.speakerTab();
    // Add names the new array after its model.
    const std::string added = "Pyxo10 Array 1";

    // The added array goes out while Array 2 still stands at x = 1 m: the
    // venue reaches further with it than without it.
    const struct
    {
        const char* what;
        int steps; // the undo steps the edit records
        std::function<void()> edit;
    } edits[] = {
        {"an array added and moved to x = 80 m", 2,
         [&] {
             f.speakerButton("Toolbar_AddEntity");
             // The new array is selected, its values in the panel.
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] {
                     const Node::Ptr node = ShownWindow::venueItem(added);
                     return node && tab.entityList()->activeId() == node->id();
                 },
                 kTabsWaitMs));
             f.typeForArray("Beam_PosX", "80");
         }},
        {"the added array deleted", 1,
         [&] {
             f.selectArray(added);
             f.speakerButton("Toolbar_DeleteEntity");
         }},
        {"Array 2 moved to x = 80 m", 1,
         [&] {
             f.selectArray("Array 2");
             f.typeForArray("Beam_PosX", "80");
         }},
        {"Array 2 from one module to three", 1,
         [&] {
             f.selectArray("Array 2");
             f.chooseForArray("Beam_Modules", "3");
         }},
        {"Array 1 turned by 30 degrees", 1,
         [&] {
             f.selectArray("Array 1");
             f.typeForArray("Beam_YawPosition", "30");
         }},
        {"Array 1 tilted by 10 degrees", 1,
         [&] {
             f.selectArray("Array 1");
             f.typeForArray("Beam_PitchPosition", "10");
         }},
        {"Array 2's top raised from 4 to 8 m", 1,
         [&] {
             f.selectArray("Array 2");
             f.typeForArray("Beam_TopPosition", "8");
         }},
    };
    // The project file keeps six significant digits (a yaw of 30 degrees
    // comes back as 0.523599 rad) and the arrays' drawn shapes, whose boxes
    // the planes span, single precision: a turned or tilted array's planes,
    // live and loaded fresh, agree to a tenth of a millimetre, not to the
    // last digit.
    constexpr double kTolerance = 1e-4;
    enum Round { Edited, Undone, Redone };
    const char* const roundNames[] = {"the edit", "the edit undone", "the edit undone and redone"};

    const QUndoStack& stack = *UndoManager::Instance().Stack();
    // Each row starts from the project as the row before left it: saved after
    // its edit was undone and redone.
    QString rowStart = start;
    ASSERT_TRUE(f.window.openProject(start));
    for (std::size_t row = 0; row < std::size(edits); ++row) {
        const auto& e = edits[row];
        for (const Round round : {Edited, Undone, Redone}) {
            SCOPED_TRACE(std::string(e.what) + ", " + roundNames[round]);
            // Only the plain edit leaves the project changed.
            if (round == Undone) {
                ASSERT_TRUE(f.window.openProject(rowStart));
            }
            f.switchOnAutomaticCalculation();
            if (HasFatalFailure())
                return;
            const Planes before = f.planes();
            const int index = stack.index();
            e.edit();
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(QTest::qWaitFor([&] { return stack.index() == index + e.steps; }, kTabsWaitMs))
                << stack.index() - index << " steps recorded";
            EXPECT_FALSE(samePlanes(f.planes(), before, kTolerance)) << "the edit moved no plane";
            if (round != Edited)
                f.pressForEachStep(QKeySequence::Undo, e.steps);
            if (round == Redone)
                f.pressForEachStep(QKeySequence::Redo, e.steps);
            if (HasFatalFailure())
                return;
            const Planes shown = f.planes();

            const QString saved = folder.filePath(QStringLiteral("row%1-round%2.at").arg(row + 1).arg(round + 1));
            ASSERT_TRUE(ProjectDefinition::instance().saveAs(saved));
            ASSERT_TRUE(f.window.openProject(saved));
            EXPECT_TRUE(samePlanes(shown, f.planes(), kTolerance));
            if (round == Redone)
                rowStart = saved;
        }
    }
}
