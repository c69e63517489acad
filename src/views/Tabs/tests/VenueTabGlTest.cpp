// The venue tab shown on X with its OpenGL views, its own adapter and the SPL
// map adapter working with the application's engine, edited as a user edits
// it: the Add and Fit buttons, a corner handle dragged with the mouse in the
// plan view, a turn with Ctrl, copy, paste and Delete from the keyboard, an
// arrow-key nudge, the back raised in the side view, values typed into the
// surface panel, then every step undone and redone with the bar's Undo and
// Redo buttons. After each step the model, the undo stack, the panel and the
// pictures of both views agree.
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/QuadNode.h"
#include "src/data/Undo/UndoManager.h"
#include "src/math/tests/Angles.h"
#include "src/views/Adapters/tests/AdornerHandles.h"
#include "src/views/Adapters/tests/EngineMapsFixture.h"
#include "src/views/Adapters/tests/SurfaceCorners.h"
#include "src/views/Adapters/VenueTabAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/MyLineEdit.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/Tabs/BaseComponents/ToolBarControl.h"
#include "src/views/Tabs/tests/FieldTyping.h"
#include "src/views/Tabs/Venue/SurfacePropertiesControl.h"
#include "src/views/Tabs/Venue/VenueTab.h"
#include "src/views/Tabs/Venue/VenueTabForm.h"
#include "testing/FreshProject.h"
#include "testing/GlViewShown.h"
#include "testing/LogCapture.h"
#include "testing/UndoStack.h"

#include <QApplication>
#include <QKeySequence>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;

namespace {

constexpr int kVenueWaitMs = 10000;

// The world corners of every surface of the venue, by name.
using VenueOutline = std::map<std::string, Corners>;

VenueOutline venueOutline()
{
    VenueOutline outline;
    for (const Node::Ptr& child : ProjectDefinition::instance().venue().root()->children())
        if (auto quad = std::dynamic_pointer_cast<QuadNode>(child))
            outline[quad->name()] = worldCorners(*quad);
    return outline;
}

::testing::AssertionResult sameOutline(const VenueOutline& actual, const VenueOutline& expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " surfaces, expected " << expected.size();
    for (const auto& [name, corners] : expected) {
        const auto it = actual.find(name);
        if (it == actual.end())
            return ::testing::AssertionFailure() << "no surface " << name;
        if (auto same = sameCorners(it->second, corners); !same)
            return same << " of " << name;
    }
    return ::testing::AssertionSuccess();
}

// The tab wired to an SPL map adapter and the engine as the main window wires
// it, with the tool-bar position Top, shown and active.
struct ShownVenueTab : EngineMapsFixture
{
    ShownVenueTab()
    {
        tab.adapter()->splAdapter = spl.get();
        spl->NodeChanged(1, nullptr);
        tab.resetTab();
        tab.onToolbarPositionChanged(UiTypes::Top);
        tab.resize(1500, 900);
        tab.show();
    }
    ~ShownVenueTab()
    {
        tab.adapter()->splAdapter = nullptr;
        stopMaps();
    }

    view::VenueView3D* plan() const { return tab.form().openGLPlan; }
    view::VenueView3D* side() const { return tab.form().openGLSide; }

    // A button of the plan bar, found as the GUI tests find it.
    QWidget* planBarButton(const char* name) const
    {
        QWidget* bar = tab.findChild<QWidget*>(QStringLiteral("VenuePlanViewToolBar"));
        return bar != nullptr ? bar->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
    }
    void click(QWidget* button) const
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }

    // The mouse of the tab's window pressed at a pixel of a view, moved
    // through the path (view pixels) and released at its end.
    void drag(view::VenueView3D* v, QPoint from, const std::vector<QPoint>& path, Qt::KeyboardModifiers modifiers)
    {
        QWindow* w = tab.windowHandle();
        QTest::mousePress(w, Qt::LeftButton, modifiers, v->mapTo(&tab, from));
        for (const QPoint& at : path)
            QTest::mouseEvent(QTest::MouseMove, w, Qt::NoButton, modifiers, v->mapTo(&tab, at));
        QTest::mouseRelease(w, Qt::LeftButton, modifiers, v->mapTo(&tab, path.empty() ? from : path.back()));
    }
    // Shortcuts answer only in the active window; without a window manager a
    // shown window may become active late, under load.
    void keys(const QKeySequence& sequence)
    {
        QApplication::setActiveWindow(&tab);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&tab));
        QTest::keySequence(tab.windowHandle(), sequence);
    }
    // A handle of the surface's adorner in the view dragged through offsets
    // from its pixel; the surface's world corners before and after.
    std::pair<Corners, Corners> dragHandle(view::VenueView3D* v, const std::shared_ptr<QuadNode>& node, int part,
                                           const std::vector<QPoint>& offsets)
    {
        const Corners before = worldCorners(*node);
        auto entity = entityOf(node);
        EXPECT_TRUE(handlesDrawn(*v, entity));
        const QPoint from = handlePixel(*v, entity, part);
        std::vector<QPoint> path;
        for (const QPoint& offset : offsets)
            path.push_back(from + offset);
        drag(v, from, path, Qt::NoModifier);
        return {before, worldCorners(*node)};
    }

    std::shared_ptr<QuadNode> surface(const std::string& name) const
    {
        for (const Node::Ptr& child : ProjectDefinition::instance().venue().root()->children())
            if (child->name() == name)
                return std::dynamic_pointer_cast<QuadNode>(child);
        return {};
    }
    std::shared_ptr<view::QuadEntity> entityOf(const std::shared_ptr<QuadNode>& node) const
    {
        return std::dynamic_pointer_cast<view::QuadEntity>(tab.adapter()->Links().EntityForId(node->id()));
    }
    double field(const char* name) const
    {
        return tab.surfacePanel()->property(QString::fromLatin1(name))->value().toDouble();
    }
    bool fieldEnabled(const char* name) const
    {
        return tab.surfacePanel()->property(QString::fromLatin1(name))->widget()->isEnabled();
    }
    // A pixel of the plan view inside the surface, off its handles.
    QPoint insidePixel(const std::shared_ptr<QuadNode>& node)
    {
        const Corners c = worldCorners(*node);
        return plan()->viewport().WorldToScreen((c[0] + c[1] + c[2] + c[3]) * 0.25);
    }

    VenueTab tab;
};

// Both views show exactly the venue's surfaces where the model has them and
// have drawn each since it last changed (a change clears what the views have
// drawn of an entity). A view that lost a surface has asked for a frame since
// its count of frames stood at `frames`.
::testing::AssertionResult viewsShowTheVenue(ShownVenueTab& f, bool surfaceRemoved, std::uint64_t planFrames,
                                             std::uint64_t sideFrames)
{
    std::vector<std::shared_ptr<view::QuadEntity>> shown;
    for (const Node::Ptr& child : ProjectDefinition::instance().venue().root()->children()) {
        auto quad = std::dynamic_pointer_cast<QuadNode>(child);
        if (!quad)
            continue;
        auto entity = f.entityOf(quad);
        if (!entity)
            return ::testing::AssertionFailure() << "no entity for " << quad->name();
        if (auto same = sameCorners(worldCorners(*entity), worldCorners(*quad)); !same)
            return same << " drawn for " << quad->name();
        for (view::VenueView3D* v : {f.plan(), f.side()})
            if (!v->containsEntity(entity))
                return ::testing::AssertionFailure() << quad->name() << " missing from a view";
        shown.push_back(entity);
    }
    for (view::VenueView3D* v : {f.plan(), f.side()}) {
        std::size_t surfaces = 0;
        for (const view::EntityPtr& e : v->entities())
            surfaces += std::dynamic_pointer_cast<view::QuadEntity>(e) ? 1 : 0;
        if (surfaces != shown.size())
            return ::testing::AssertionFailure()
                << surfaces << " surfaces in a view, " << shown.size() << " in the venue";
    }
    const bool repainted = QTest::qWaitFor(
        [&] {
            if (surfaceRemoved &&
                (f.plan()->repaintsRequested() <= planFrames || f.side()->repaintsRequested() <= sideFrames))
                return false;
            for (const auto& entity : shown)
                if (!entity->IsDrawnBy(f.plan()->uniqueId()) || !entity->IsDrawnBy(f.side()->uniqueId()))
                    return false;
            return true;
        },
        kVenueWaitMs);
    if (!repainted)
        return ::testing::AssertionFailure() << "the views did not repaint";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(VenueTabGl, EditsFromMouseKeysAndPanelUndoneAndRedoneFromTheBar)
{
    ASSERT_NE(VelkorApp::instance(), nullptr);
    freshProject();
    ShownVenueTab f;
    VenueTab& tab = f.tab;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    // Keys reach the tab's shortcuts only while its window is the active one.
    tab.activateWindow();
    QApplication::setActiveWindow(&tab);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tab));
    ASSERT_TRUE(shownWithContext(*f.plan()));
    ASSERT_TRUE(shownWithContext(*f.side()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.planBarButton("Toolbar_AddEntity") != nullptr; }, kVenueWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.planBarButton("Toolbar_AddEntity")->isVisible(); }, kVenueWaitMs));

    // The venue after each recorded step, by the stack's index.
    std::vector<VenueOutline> recorded = {venueOutline()};
    std::shared_ptr<QuadNode> first;

    struct Step
    {
        const char* what;
        std::function<void()> run;
        const char* stepText; // nullptr: the step records nothing
    };
    const Step steps[] = {
        {"Add makes a selected surface that fills the panel",
         [&] {
             f.click(f.planBarButton("Toolbar_AddEntity"));
             ASSERT_TRUE(QTest::qWaitFor([&] { return tab.entityList()->rows().size() == 1; }, kVenueWaitMs));
             first = f.surface("Surface 1");
             ASSERT_TRUE(first);
             EXPECT_EQ(tab.adapter()->SelectedCount(), 1);
             EXPECT_DOUBLE_EQ(tab.panelOpacity(), 0.9);
             EXPECT_NEAR(f.field("Quad_FrontWidth"), 10.0, 1e-9);
             EXPECT_NEAR(f.field("Quad_BackDepth"), 15.0, 1e-9);
             EXPECT_TRUE(f.mapCoversSurface(first));
         },
         "Add Surface 1"},
        {"Fit, then the zoom keys on the active plan view",
         [&] {
             f.click(f.planBarButton("Toolbar_ZoomToFit"));
             // A click inside the surface keeps it selected and makes the
             // plan view the active one.
             f.drag(f.plan(), f.insidePixel(first), {}, Qt::NoModifier);
             ASSERT_EQ(tab.adapter()->ActiveView(), f.plan());
             EXPECT_EQ(tab.adapter()->SelectedCount(), 1);
             const double fitted = tab.adapter()->PlanZoomLevel();
             for (int i = 0; i < 6; ++i)
                 f.keys(QKeySequence(QKeySequence::ZoomOut));
             f.keys(QKeySequence(QStringLiteral("Ctrl+=")));
             EXPECT_DOUBLE_EQ(tab.adapter()->PlanZoomLevel(), fitted - 5);
             EXPECT_EQ(tab.planToolBar()->property(QStringLiteral("Toolbar_SliderPlan"))->value().toInt(),
                       int(fitted - 5));
             EXPECT_DOUBLE_EQ(tab.adapter()->SideZoomLevel(), fitted - 5) << "the views are linked";
         },
         nullptr},
        {"a corner handle dragged without Ctrl widens the front edge both ways",
         [&] {
             const auto [before, after] = f.dragHandle(f.plan(), first, 2, {{0, -15}, {2, -30}});
             const double grown = after[0].y - before[0].y;
             const double ppm = f.plan()->viewport().pixelsPerMeter();
             EXPECT_NEAR(grown, 30 / ppm, 1.01 / ppm) << "the handle follows the mouse";
             EXPECT_TRUE(sameCorners(after, {before[0] + math::Vec3(0, grown, 0), before[1], before[2],
                                             before[3] - math::Vec3(0, grown, 0)}));
             EXPECT_NEAR(f.field("Quad_FrontWidth"), 10.0 + 2 * grown, 1e-9);
             EXPECT_TRUE(f.mapCoversSurface(first));
         },
         "Move points Surface 1"},
        {"the rotate handle with Ctrl turns in steps of 22.5 degrees",
         [&] {
             auto entity = f.entityOf(first);
             ASSERT_TRUE(handlesDrawn(*f.plan(), entity));
             const Corners c = worldCorners(*first);
             const QPoint pivot = f.plan()->viewport().WorldToScreen((c[0] + c[3]) * 0.5);
             auto around = [&](double degrees) {
                 const double a = degrees * kPi / 180;
                 return pivot + QPoint(int(std::lround(120 * std::cos(a))), -int(std::lround(120 * std::sin(a))));
             };
             f.drag(f.plan(), handlePixel(*f.plan(), entity, 10), {around(30), around(50)}, Qt::ControlModifier);
             EXPECT_NEAR(first->rotationZ(), kPi / 4, 1e-9);
             EXPECT_NEAR(f.field("Quad_Rotation"), kPi / 4, 1e-9);
             // World corners no longer run along the surface's own axes.
             EXPECT_FALSE(f.fieldEnabled("Quad_P1X"));
             EXPECT_TRUE(f.fieldEnabled("Quad_FrontWidth"));
         },
         "Rotate Surface 1"},
        {"copy and paste by keys add a selected copy at a free spot",
         [&] {
             f.keys(QKeySequence(QKeySequence::Copy));
             EXPECT_EQ(stack().index(), 3);
             f.keys(QKeySequence(QKeySequence::Paste));
             ASSERT_TRUE(QTest::qWaitFor([&] { return tab.entityList()->rows().size() == 2; }, kVenueWaitMs));
             auto copy = f.surface("Copy 1 of Surface 1");
             ASSERT_TRUE(copy);
             ASSERT_EQ(tab.adapter()->SelectedCount(), 1);
             EXPECT_EQ(tab.adapter()->Selection().Selected(), std::vector<Id>{f.entityOf(copy)->uniqueId()});
             // The copy is made from the stored values, six significant digits.
             EXPECT_NEAR(copy->rotationZ(), first->rotationZ(), 1e-6);
             const Corners copied = {copy->p1(), copy->p2(), copy->p3(), copy->p4()};
             const Corners original = {first->p1(), first->p2(), first->p3(), first->p4()};
             for (std::size_t i = 0; i < 4; ++i)
                 EXPECT_LT((copied[i] - original[i]).length(), 1e-5) << "the same shape, P" << i + 1;
             EXPECT_GT((worldCorners(*copy)[0] - worldCorners(*first)[0]).length(), 1.0) << "not on top";
             EXPECT_TRUE(f.mapCoversSurface(copy));
         },
         "Add Copy 1 of Surface 1"},
        {"the Delete key removes the selected copy",
         [&] {
             f.keys(QKeySequence(QKeySequence::Delete));
             ASSERT_TRUE(QTest::qWaitFor([&] { return tab.entityList()->rows().size() == 1; }, kVenueWaitMs));
             EXPECT_FALSE(f.surface("Copy 1 of Surface 1"));
             EXPECT_EQ(tab.adapter()->SelectedCount(), 0);
             EXPECT_DOUBLE_EQ(tab.panelOpacity(), 0.35);
             EXPECT_FALSE(f.planBarButton("Toolbar_DeleteEntity")->isEnabled());
         },
         "Delete"},
        {"a click selects the surface and the Right arrow nudges it 1 m",
         [&] {
             const Corners before = worldCorners(*first);
             f.drag(f.plan(), f.insidePixel(first), {}, Qt::NoModifier);
             ASSERT_EQ(tab.adapter()->SelectedCount(), 1);
             EXPECT_EQ(stack().index(), 5) << "a click moves nothing";
             f.keys(QKeySequence(Qt::Key_Right));
             Corners moved = before;
             for (math::Vec3& p : moved)
                 p += math::Vec3(1, 0, 0);
             EXPECT_TRUE(sameCorners(worldCorners(*first), moved));
             EXPECT_TRUE(f.mapCoversSurface(first));
         },
         "Move points Surface 1"},
        {"corner P2 dragged up in the side view raises the back edge",
         [&] {
             const auto [before, after] = f.dragHandle(f.side(), first, 3, {{0, -10}, {3, -20}});
             const double raised = after[1].z - before[1].z;
             const double ppm = f.side()->viewport().pixelsPerMeter();
             EXPECT_NEAR(raised, 20 / ppm, 1.01 / ppm) << "the handle follows the mouse";
             EXPECT_TRUE(sameCorners(after, {before[0], before[1] + math::Vec3(0, 0, raised),
                                             before[2] + math::Vec3(0, 0, raised), before[3]}));
             EXPECT_NEAR(f.field("Quad_BackHeight"), raised, 1e-9);
         },
         "Move points Surface 1"},
        {"a front width typed into the panel",
         [&] {
             const Corners before = worldCorners(*first);
             const int steps = stack().count();
             ASSERT_TRUE(typeIntoField(tab.surfacePanel(), "Quad_FrontWidth", QStringLiteral("12")));
             ASSERT_TRUE(QTest::qWaitFor([&] { return stack().count() == steps + 1; }, kVenueWaitMs));
             const Corners after = worldCorners(*first);
             EXPECT_NEAR((after[0] - after[3]).length(), 12.0, 1e-9);
             EXPECT_TRUE(sameCorners({(after[0] + after[3]) * 0.5, after[1], after[2]},
                                     {(before[0] + before[3]) * 0.5, before[1], before[2]}))
                 << "the front edge keeps its middle, the back stays";
             EXPECT_NEAR(f.field("Quad_FrontWidth"), 12.0, 1e-9);
         },
         "Move points Surface 1"},
        {"in the field just committed the Undo key undoes the step and the Redo key redoes it",
         [&] {
             MyLineEdit* edit = lineEditOf(tab.surfacePanel(), "Quad_FrontWidth");
             ASSERT_NE(edit, nullptr);
             // The field takes the focus back after the commit.
             ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, kVenueWaitMs));
             const int index = stack().index();
             const VenueOutline typed = venueOutline();
             // The keys press the bar's buttons, which click a moment later.
             f.keys(QKeySequence(QKeySequence::Undo));
             ASSERT_TRUE(QTest::qWaitFor([&] { return stack().index() == index - 1; }, kVenueWaitMs));
             EXPECT_TRUE(sameOutline(venueOutline(), recorded[std::size_t(index - 1)]));
             EXPECT_FALSE(std::abs(f.field("Quad_FrontWidth") - 12.0) < 1e-9);
             f.keys(QKeySequence(QKeySequence::Redo));
             ASSERT_TRUE(QTest::qWaitFor([&] { return stack().index() == index; }, kVenueWaitMs));
             EXPECT_TRUE(sameOutline(venueOutline(), typed));
             EXPECT_NEAR(f.field("Quad_FrontWidth"), 12.0, 1e-9);
             // While the field holds a text edit of its own, the key undoes that.
             const QString shown = edit->text();
             QTest::keyClicks(edit, QStringLiteral("3"));
             ASSERT_NE(edit->text(), shown);
             QSignalSpy moved(&stack(), &QUndoStack::indexChanged);
             f.keys(QKeySequence(QKeySequence::Undo));
             EXPECT_EQ(edit->text(), shown);
             EXPECT_FALSE(moved.wait(500)) << "the project's step stays";
         },
         nullptr},
        {"a position out of the venue is refused and the panel shows the old one again",
         [&] {
             MyLineEdit* edit = lineEditOf(tab.surfacePanel(), "Quad_P0X");
             ASSERT_NE(edit, nullptr);
             const QString shown = edit->text();
             const double x = f.field("Quad_P0X");
             LogCapture log(LogLevel::Warning);
             ASSERT_TRUE(typeIntoField(tab.surfacePanel(), "Quad_P0X", QStringLiteral("990")));
             // Committed when the field gives up its focus after Return; it
             // then takes the focus back, showing its value for editing.
             EXPECT_TRUE(QTest::qWaitFor(
                 [&] { return edit->hasFocus() && std::abs(edit->text().toDouble() - x) < 0.005; }, kVenueWaitMs))
                 << edit->text().toStdString() << " shown, " << shown.toStdString() << " before";
             EXPECT_DOUBLE_EQ(f.field("Quad_P0X"), x);
             EXPECT_TRUE(log.texts().empty()) << log.texts().front();
         },
         nullptr},
    };

    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const int before = stack().count();
        const std::uint64_t planFrames = f.plan()->repaintsRequested();
        const std::uint64_t sideFrames = f.side()->repaintsRequested();
        s.run();
        if (HasFatalFailure())
            return;
        if (s.stepText != nullptr) {
            ASSERT_EQ(stack().count(), before + 1);
            EXPECT_EQ(stack().text(before).toStdString(), s.stepText);
            EXPECT_FALSE(sameOutline(venueOutline(), recorded.back())) << "the step changed the venue";
            const bool removed = venueOutline().size() < recorded.back().size();
            recorded.push_back(venueOutline());
            EXPECT_TRUE(viewsShowTheVenue(f, removed, planFrames, sideFrames));
        } else {
            EXPECT_EQ(stack().count(), before);
            EXPECT_TRUE(sameOutline(venueOutline(), recorded.back()));
        }
    }

    // Back to the empty venue one click at a time, and forward again. Each
    // click of Undo or Redo moves the stack from one index to the next and
    // shows the venue recorded there.
    const int recordedSteps = stack().count();
    ASSERT_EQ(int(recorded.size()), recordedSteps + 1);
    auto clickTo = [&](const char* button, int from, int to) {
        SCOPED_TRACE(std::string(button) + " to " + std::to_string(to));
        const std::uint64_t planFrames = f.plan()->repaintsRequested();
        const std::uint64_t sideFrames = f.side()->repaintsRequested();
        f.click(f.planBarButton(button));
        ASSERT_EQ(stack().index(), to);
        EXPECT_TRUE(sameOutline(venueOutline(), recorded[std::size_t(to)]));
        const bool removed = recorded[std::size_t(to)].size() < recorded[std::size_t(from)].size();
        EXPECT_TRUE(viewsShowTheVenue(f, removed, planFrames, sideFrames));
    };
    for (int index = recordedSteps; index > 0 && !HasFatalFailure(); --index)
        clickTo("Toolbar_Undo", index, index - 1);
    EXPECT_TRUE(tab.entityList()->rows().empty());
    for (int index = 0; index < recordedSteps && !HasFatalFailure(); ++index)
        clickTo("Toolbar_Redo", index, index + 1);
    EXPECT_EQ(stack().count(), recordedSteps) << "undo and redo record nothing";
    first = f.surface("Surface 1");
    ASSERT_TRUE(first);
    EXPECT_TRUE(f.mapCoversSurface(first));
}
