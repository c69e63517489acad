/*
 * Checks the free tab routines against real widgets: setSplitterSizes gives a two-pane splitter
 * fixed sizes by kind, installToolBar puts a bar into a frame and wires it to the tab, and
 * updateToolBarValue passes a value to a bar. Widgets are shown before sizes are checked so Qt has
 * applied its layout. A null widget passed to setSplitterSizes or installToolBar is expected to
 * throw std::logic_error and leave a message in the captured log, while updateToolBarValue ignores
 * a null bar.
 */
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Tabs/BaseComponents/TabRoutines.h"
#include "src/views/Tabs/BaseComponents/ToolBarControl.h"
#include "testing/GridTestSupport.h"
#include "testing/LogCapture.h"
#include "testing/QtPrint.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quanvel;
using quanvel::test::contains;
using quanvel::test::EventRecorder;

// The splitters of both work tabs start at fixed sizes; other kinds leave them.
TEST(VenueTabRoutines, SplitterSizesByKind)
{
    const struct
    {
        int kind;
        QList<int> sizes;
    } cases[] = {{0, {160, 640}}, {1, {533, 267}}, {2, {400, 400}}, {-1, {400, 400}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        QSplitter splitter(Qt::Vertical);
        splitter.addWidget(new QLabel());
        splitter.addWidget(new QLabel());
        splitter.setHandleWidth(5);
        // 805 is 400 + 400 plus the 5-pixel handle, so the panes share 800 pixels: kind 0 gives
        // 160/640 (a fifth and four fifths) and kind 1 gives 533/267 (about two thirds and one
        // third).
        splitter.resize(100, 805); // both sizes and the handle
        splitter.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));
        // The even split is reset on each pass, so kinds 2 and -1 are seen to keep 400/400 rather
        // than inheriting the previous case's sizes.
        splitter.setSizes({400, 400});
        setSplitterSizes(c.kind, &splitter);
        EXPECT_EQ(splitter.sizes(), c.sizes);
    }

    test::LogCapture log;
    // The log is captured before the call so the check below can see the message written when the
    // splitter is null.
    EXPECT_THROW(setSplitterSizes(0, nullptr), std::logic_error);
    EXPECT_TRUE(contains(log.texts(), "Expected resource not created or set properly"));
}

// An installed bar fills its frame between the given side margins and reports
// to the tab; values reach a bar only for the controls it has.
TEST(VenueTabRoutines, InstallAndUpdateToolBars)
{
    QWidget container;
    container.setContentsMargins(5, 5, 5, 5);
    ToolBarControl bar(0, ToolBarKind::PlanView);
    EventRecorder tab;
    // The 33 and 41 become the left and right margins of the frame's new grid layout, and the
    // frame's own 5-pixel margins are cleared to zero.
    installToolBar(&tab, &container, &bar, 33, 41);

    auto* layout = qobject_cast<QGridLayout*>(container.layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->indexOf(bar.widget()), 0);
    EXPECT_EQ(layout->contentsMargins(), QMargins(33, 0, 41, 0));
    EXPECT_EQ(container.contentsMargins(), QMargins(0, 0, 0, 0));
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    QTest::mouseClick(bar.property(QStringLiteral("Toolbar_ZoomToFit"))->widget(), Qt::LeftButton);
    ASSERT_FALSE(tab.events.empty());
    EXPECT_EQ(tab.events.back().code, ValueChanged);
    EXPECT_EQ(tab.events.back().name, QStringLiteral("Toolbar_ZoomToFit"));

    // Captured at warning level so the calls below can be shown to log nothing.
    test::LogCapture log(LogLevel::Warning);
    tab.events.clear();
    updateToolBarValue(&bar, QStringLiteral("Toolbar_SliderPlan"), 42);
    EXPECT_EQ(bar.property(QStringLiteral("Toolbar_SliderPlan"))->value().toInt(), 42);
    // A bar without the control is left alone and nothing is logged.
    updateToolBarValue(&bar, QStringLiteral("Spl_Mode"), 1);
    // A null bar is passed over without throwing.
    updateToolBarValue(nullptr, QStringLiteral("Toolbar_SliderPlan"), 7);
    EXPECT_TRUE(tab.events.empty());
    EXPECT_TRUE(log.texts().empty());

    // Unlike updateToolBarValue, installToolBar throws when either the frame or the bar is null.
    EXPECT_THROW(installToolBar(&tab, nullptr, &bar, 0, 0), std::logic_error);
    EXPECT_THROW(installToolBar(&tab, &container, nullptr, 0, 0), std::logic_error);
    EXPECT_TRUE(contains(log.texts(), "Expected resource not created or set properly"));
}
