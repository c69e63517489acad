#include "src/views/Adapters/VenueTabAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"
#include "src/views/Tabs/BaseComponents/ToolBarControl.h"
#include "src/views/Tabs/Venue/SurfacePropertiesControl.h"
#include "src/views/Tabs/Venue/VenueTab.h"
#include "src/views/Tabs/Venue/VenueTabForm.h"
#include "testing/FreshProject.h"
#include "testing/QtPrint.h"

#include "src/views/Render/VenueView3D.h"

#include <QFrame>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

using namespace quanvel;

namespace {

const QString kLink = QStringLiteral("Toolbar_LinkViews");
const QString kDelete = QStringLiteral("Toolbar_DeleteEntity");

} // namespace

// The venue tab built alone (never shown, so no OpenGL): its bars reach their
// frames on the first turn of the event loop and start linked; the panel's
// opacity and the Delete buttons follow the selection; a link change from one
// bar shows in all three and reaches the adapter; the position, a reset and
// the theme reach the right widgets.
TEST(VenueTab, BarsPanelAndAdapterWorkTogether)
{
    test::freshProject();
    VenueTab tab;
    const VenueTabForm& form = tab.form();
    EXPECT_EQ(tab.objectName(), QStringLiteral("tabButtonVenue"));
    for (const char* name : {"splitterHorizVenue", "quadSelectionContainerFrame", "quadDefinitionWidget",
                             "planToolbarContainerFrame", "openGLPlan", "openGLSide", "rightToolbarContainerFrame"})
        EXPECT_NE(tab.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    ASSERT_NE(tab.adapter(), nullptr);
    EXPECT_EQ(tab.adapter()->PlanView(), form.openGLPlan);
    EXPECT_EQ(tab.adapter()->SideView(), form.openGLSide);

    // Installed by the zero-delay timer.
    EXPECT_EQ(form.planToolbarContainerFrame->layout(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.rightToolbarContainerFrame->layout() != nullptr; }, 5000));
    const struct
    {
        ToolBarControl* bar;
        QFrame* frame;
        const char* name;
    } bars[] = {{tab.planToolBar(), form.planToolbarContainerFrame, "VenuePlanViewToolBar"},
                {tab.sideToolBar(), form.sideToolbarContainerFrame, "VenueSideViewToolBar"},
                {tab.rightToolBar(), form.rightToolbarContainerFrame, "VenueRightToolBar"}};
    for (const auto& b : bars) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(b.bar->widget()->parentWidget(), b.frame);
        EXPECT_EQ(tab.findChild<QWidget*>(QString::fromLatin1(b.name)), b.bar->widget());
        EXPECT_EQ(b.bar->property(kLink)->value(), QVariant(true));
        EXPECT_EQ(b.bar->property(kLink)->widget()->toolTip(), QStringLiteral("Unlink zoom"));
    }
    EXPECT_TRUE(tab.sideToolBar()->property(QStringLiteral("Toolbar_SliderSide"))->widget()->isHidden());

    // Selection feedback: 0.9 with exactly one surface, 0.35 otherwise.
    EXPECT_DOUBLE_EQ(tab.panelOpacity(), 0.35);
    tab.adapter()->AddNewItem(false);
    tab.adapter()->AddNewItem(false);
    const struct
    {
        int selected;
        double opacity;
        bool deleteEnabled;
    } selections[] = {{2, 0.35, true}, {1, 0.9, true}, {0, 0.35, false}};
    for (const auto& s : selections) {
        SCOPED_TRACE(s.selected);
        std::vector<view::EntityPtr> chosen;
        for (const view::EntityPtr& e : tab.adapter()->PlanView()->entities())
            if (tab.adapter()->IsSelectable(e) && int(chosen.size()) < s.selected)
                chosen.push_back(e);
        ASSERT_EQ(int(chosen.size()), s.selected);
        tab.adapter()->SetSelection(true, chosen, true, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tab.entityList()->isSelectionHandlingSuppressed(); }, 2000));
        EXPECT_DOUBLE_EQ(tab.panelOpacity(), s.opacity);
        EXPECT_EQ(form.quadDefinitionWidget->graphicsEffect() != nullptr, true);
        for (const auto& b : bars)
            EXPECT_EQ(b.bar->property(kDelete)->widget()->isEnabled(), s.deleteEnabled) << b.name;
    }

    // Unlinking from the plan bar shows in every bar and reaches the adapter.
    ASSERT_TRUE(tab.adapter()->IsZoomPaired());
    tab.planToolBar()->property(kLink)->setBoundValue(false, true);
    for (const auto& b : bars)
        EXPECT_EQ(b.bar->property(kLink)->value(), QVariant(false)) << b.name;
    EXPECT_FALSE(tab.sideToolBar()->property(QStringLiteral("Toolbar_SliderSide"))->widget()->isHidden());
    EXPECT_FALSE(tab.adapter()->IsZoomPaired());

    // The column holds the editing buttons only in the Right position.
    tab.onToolbarPositionChanged(UiTypes::Right);
    EXPECT_FALSE(form.rightToolbarContainerFrame->isHidden());
    EXPECT_TRUE(tab.planToolBar()->property(QStringLiteral("Toolbar_AddEntity"))->widget()->isHidden());
    tab.onToolbarPositionChanged(UiTypes::Top);
    EXPECT_TRUE(form.rightToolbarContainerFrame->isHidden());
    EXPECT_FALSE(tab.planToolBar()->property(QStringLiteral("Toolbar_AddEntity"))->widget()->isHidden());

    // A reset links again and leaves the panel disabled.
    tab.resetTab();
    for (const auto& b : bars)
        EXPECT_EQ(b.bar->property(kLink)->value(), QVariant(true)) << b.name;
    EXPECT_FALSE(tab.surfacePanel()->property(QStringLiteral("Quad_FrontWidth"))->widget()->isEnabled());

    tab.onThemeChanged(UiTypes::Night);
    EXPECT_FALSE(tab.isDayTheme());
    EXPECT_EQ(form.planToolbarContainerFrame->styleSheet(),
              QStringLiteral("QFrame { background-color: #242424; border: none; color: #aaaaaa; } "
                             "QPushButton { background-color: #242424; border: none; color: #aaaaaa; } "
                             "QSlider { background-color: #242424; border: none; color: #aaaaaa; }"));
    EXPECT_EQ(form.splitterHorizVenue->styleSheet(),
              QStringLiteral("QSplitter::handle { background-color: #000000; border: none; }"));
}
