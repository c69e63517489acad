// Fit to content, centring, view titles, theme colours and the tool-bar
// buttons of a tab.
#include "src/views/Adapters/ZoomScale.h"
#include "src/views/Adapters/tests/ViewsFixture.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Render/ListenerPlaneAdorner.h"
#include "src/views/Render/SelectionBoxEntity.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;

namespace {

// The world point drawn at the middle of the view's grid (its usable area).
math::Vec3 gridCentre(view::VenueView3D* v)
{
    // Laid out again as the next repaint does.
    v->grid()->UpdateLabels(v->viewport());
    const math::BBox box = v->grid()->BoundingBox();
    return (box.min + box.max) / 2.0;
}

} // namespace

TEST(AdapterFraming, ZoomToFitTable)
{
    struct Case
    {
        std::string name;
        int planW, planH, sideW, sideH;
        bool surface;
        bool planHeightCounts; // the fit is limited by the plan view's height too
    };
    const std::vector<Case> cases = {
        {"empty tab", 800, 500, 800, 300, false, false},
        {"one surface", 800, 500, 800, 300, true, true},
        // The plan view's usable height is below a tenth of the side view's:
        // its vertical fit is ignored.
        {"flat plan view", 800, 60, 800, 700, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewsFixture f(c.planW, c.planH, c.sideW, c.sideH);
        AdornedAdapter& a = *f.adapter;
        if (c.surface) {
            // 10 m deep (x) and 10 m wide (y) at (30, 40): its box is x 30..40, y 35..45.
            a.AddShownSurface("Stage", 30, 40);
        }
        f.updater.pushed.clear();
        a.onBoundPropertyChanged(ValueChanged, QStringLiteral("Toolbar_ZoomToFit"), true);

        const math::Vec3 target = c.surface ? math::Vec3{35, 40, 0} : math::Vec3{0, 0, 0};
        if (!c.surface) {
            EXPECT_EQ(a.PlanZoomLevel(), 60);
            EXPECT_EQ(a.SideZoomLevel(), 60);
        } else {
            const QMargins m = f.plan->grid()->margins();
            const double u = c.planW - m.left() - m.right();
            const double o = c.planH - m.top() - m.bottom();
            const double exact = c.planHeightCounts ? std::min(u, o) / 10.0 : u / 10.0;
            // One level below the exact fit.
            EXPECT_NEAR(a.PlanZoomLevel(), FitZoomLevel(exact), 1e-9);
            EXPECT_LT(PixelsPerMeterForZoomLevel(a.PlanZoomLevel()) * 10.0, c.planHeightCounts ? std::min(u, o) : u);
            EXPECT_EQ(a.SideZoomLevel(), a.PlanZoomLevel());
        }
        // Both sliders show the same whole level.
        std::vector<int> sliders;
        for (const auto& p : f.updater.pushed)
            sliders.push_back(p.second.toInt());
        ASSERT_FALSE(sliders.empty());
        for (int s : sliders)
            EXPECT_EQ(s, static_cast<int>(a.PlanZoomLevel()));
        // Centred: in plan on x and y, in the side view on x (its depth stays).
        const math::Vec3 planCentre = gridCentre(f.plan);
        EXPECT_NEAR(planCentre.x, target.x, 1e-6);
        EXPECT_NEAR(planCentre.y, target.y, 1e-6);
        EXPECT_NEAR(gridCentre(f.side).x, target.x, 1e-6);
        EXPECT_TRUE(math::Vec3::Equals(ProjectDefinition::instance().settings().getViewCameraTranslation(0),
                                       f.plan->viewport().camera().position()));
    }
}

TEST(AdapterFraming, ViewTitlesFollowCameraAndSelection)
{
    ViewsFixture f;
    AdornedAdapter& a = *f.adapter;
    auto node = a.AddShownSurface("Balcony");
    auto other = a.AddShownSurface("Stalls", 20, 0);

    struct Case
    {
        std::string name;
        math::Vec3 eye, up;
        std::vector<Node::Ptr> selected;
        std::string h, v, title;
    };
    const std::vector<Case> cases = {
        {"side, none selected", {0, -5000, 0}, {0, 0, 1}, {}, "X", "Z", "SIDE VIEW"},
        {"side, two selected", {0, -5000, 0}, {0, 0, 1}, {node, other}, "X", "Z", "SIDE VIEW"},
        {"side, one selected", {0, -5000, 0}, {0, 0, 1}, {node}, "X", "Z", "SPEAKER SIDE VIEW - Balcony"},
        {"looking down", {0, 0, 5000}, {0, 1, 0}, {node}, "X", "Y", "PLAN VIEW"},
        {"along x, one selected", {-5000, 0, 0}, {0, 0, 1}, {node}, "", "Z", "SPEAKER SIDE VIEW - Balcony"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<view::EntityPtr> entities;
        for (const auto& n : c.selected)
            entities.push_back(a.EntityOf(n));
        a.SetSelection(true, entities, true, false);
        f.side->viewport().camera().LookAt(c.eye, {0, 0, 0}, c.up);
        a.UpdateViewTitle(f.side);
        EXPECT_EQ(f.side->horizontalAxisLabel(), c.h);
        EXPECT_EQ(f.side->verticalAxisLabel(), c.v);
        EXPECT_EQ(f.side->title(), c.title);
    }
    // Another camera with a selection other than one keeps what the view shows.
    a.SetSelection(true, {}, true, false);
    f.side->viewport().camera().LookAt({-5000, 0, 0}, {0, 0, 0}, {0, 0, 1});
    a.UpdateViewTitle(f.side);
    EXPECT_EQ(f.side->title(), "SPEAKER SIDE VIEW - Balcony");
    a.UpdateViewTitle(f.plan);
    EXPECT_EQ(f.plan->title(), "PLAN VIEW");
    a.UpdateViewTitle(nullptr);
}

TEST(AdapterFraming, ThemeColoursReachEveryViewAlsoLaterOnes)
{
    ViewsFixture f;
    AdornedAdapter& a = *f.adapter;
    // A surface's listener plane in the side view, linked as an adorner.
    auto node = a.AddShownSurface("Stalls");
    const view::EntityPtr entity = a.EntityOf(node);
    auto plane = std::make_shared<view::ListenerPlaneAdorner>(&f.side->viewport(), entity, 0.0);
    f.side->addEntity(plane);
    a.LinkAdornerForTest(plane, f.side, entity, node);

    a.onThemeChanged(UiTypes::Night);
    EXPECT_EQ(plane->color(), QColor(204, 204, 204, 255));
    EXPECT_FALSE(a.IsDayTheme());
    for (view::VenueView3D* v : {f.plan, f.side}) {
        EXPECT_EQ(v->backgroundColor(), QColor(QStringLiteral("#000000")));
        EXPECT_EQ(v->selectionBox()->color(), QColor(255, 255, 255));
    }
    // A view attached afterwards gets the stored colours when it is attached,
    // and its rubber band the theme's colour with the next theme change.
    view::VenueView3D later(&f.tab);
    a.SetSideView(&later);
    EXPECT_EQ(later.backgroundColor(), QColor(QStringLiteral("#000000")));
    a.onThemeChanged(UiTypes::Day);
    EXPECT_EQ(plane->color(), QColor(119, 119, 119, 255));
    for (view::VenueView3D* v : {f.plan, f.side, &later}) {
        EXPECT_EQ(v->backgroundColor(), QColor(QStringLiteral("#FFFFFF")));
        EXPECT_EQ(v->selectionBox()->color(), QColor(0, 0, 0));
    }
}

TEST(AdapterFraming, ToolBarButtons)
{
    freshProject();
    QWidget tab;
    AdornedAdapter a(nullptr, &tab);
    auto node = a.AddSurface("Stage");
    a.SetBoolValue(node, BoundProperty::Entity_Transparency, true, true);
    QUndoStack* stack = UndoManager::Instance().Stack();
    ASSERT_EQ(stack->index(), 1);

    // Before any view is attached the sliders do nothing.
    a.onBoundPropertyChanged(ValueChanged, QStringLiteral("Toolbar_SliderPlan"), 30);
    a.onBoundPropertyChanged(ValueChanged, QStringLiteral("Toolbar_SliderSide"), 30);
    EXPECT_EQ(a.PlanZoomLevel(), 100);
    EXPECT_EQ(a.SideZoomLevel(), 100);
    a.onBoundPropertyChanged(ValueChanged, QStringLiteral("Toolbar_DuplicateEntity"), true);
    EXPECT_EQ(stack->count(), 1);

    // Undo and redo: one step each; other events are ignored.
    a.onBoundPropertyChanged(FocusGained, QStringLiteral("Toolbar_Undo"), true);
    EXPECT_EQ(stack->index(), 1);
    a.onBoundPropertyChanged(ValueChanged, QStringLiteral("Toolbar_Undo"), true);
    EXPECT_EQ(stack->index(), 0);
    EXPECT_FALSE(node->isTransparent());
    a.onBoundPropertyChanged(ValueChanged, QStringLiteral("Toolbar_Redo"), true);
    EXPECT_EQ(stack->index(), 1);
    EXPECT_TRUE(node->isTransparent());
    freshProject();
}
