// Both work tabs in the program's main window, shown on X with OpenGL, with
// the application's real engine, automatic calculation switched on: an edit of the
// venue made while the Venue tab shows reaches the loudspeakers tab, whose
// arrays' maps lie on planes sized from the venue as it is: the planes, and
// the points tessellated on them, are those of the same project saved and
// opened again; the GUI-test interface reads the hidden tab's surfaces as the
// venue has them.
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/QuadNode.h"
#include "src/data/Undo/UndoManager.h"
#include "src/math/Transforms.h"
#include "src/math/tests/Angles.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Shell/MainWindow.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/Tabs/BaseComponents/ToolBarControl.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Speaker/SplLiveMapControls.h"
#include "src/views/Tabs/Venue/SurfacePropertiesControl.h"
#include "src/views/Tabs/Venue/VenueTab.h"
#include "src/views/Tabs/tests/FieldTyping.h"
#include "testing/FreshProject.h"
#include "testing/Loudspeakers.h"

#include <QAbstractButton>
#include <QApplication>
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
#include <functional>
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

// What the loudspeakers tab computes its arrays' maps on: per array (and for
// the plane of all arrays, named "all arrays") the plane's corners and the box
// of the points tessellated on it.
struct Plane
{
    std::array<math::Vec3, 4> corners;
    math::Vec3 low, high;
};
using Planes = std::map<std::string, Plane>;

::testing::AssertionResult samePlanes(const Planes& a, const Planes& b)
{
    const auto near = [](const math::Vec3& p, const math::Vec3& q) {
        return std::abs(p.x - q.x) < 1e-9 && std::abs(p.y - q.y) < 1e-9 && std::abs(p.z - q.z) < 1e-9;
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
    // A click on the surface's row of the venue list selects it alone.
    void selectSurface(const std::string& name)
    {
        Node::Ptr node;
        for (const Node::Ptr& child : ProjectDefinition::instance().venue().root()->children())
            if (child->name() == name)
                node = child;
        ASSERT_TRUE(node) << name;
        EntitySelectionControl* list = window.venueTab()->entityList();
        const int row = list->rowOfEntity(node->id());
        ASSERT_GE(row, 0);
        ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isSelectionHandlingSuppressed(); }, kTabsWaitMs));
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->activeId() == node->id(); }, kTabsWaitMs));
    }
    void type(const char* field, const char* value)
    {
        ASSERT_TRUE(test::typeIntoField(window.venueTab()->surfacePanel(), field, QString::fromLatin1(value)))
            << field;
    }
    // The loudspeakers tab's switch, as the user turns it on before editing
    // the venue: a project opens with it off.
    void calculateAutomatically()
    {
        clickTab("buttonSpeakerTab", MainWindow::SpeakerPage);
        QWidget* automatic =
            window.speakerTab()->liveMapControls()->property(QStringLiteral("Spl_AutoCalculate"))->widget();
        QTest::mouseClick(automatic, Qt::LeftButton, Qt::NoModifier, automatic->rect().center());
        ASSERT_TRUE(window.splAdapter()->autoCalculate());
        clickTab("buttonVenueTab", MainWindow::VenuePage);
    }
    void venueButton(const char* name)
    {
        QWidget* button = window.venueTab()->planToolBar()->property(QString::fromLatin1(name))->widget();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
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
