// The venue tab's keys, pressed as this platform's standard key sequences on
// the active tab window: select all, zoom in and out of the active view,
// nudging by the coarse and fine steps of the measurement units, cut, copy
// and paste.
#include "src/data/Scene/QuadNode.h"
#include "src/data/Settings/UnitSettings.h"
#include "src/views/Adapters/NodeClipboard.h"
#include "src/views/Adapters/tests/VenueFixture.h"
#include "testing/UndoStack.h"

#include <QApplication>
#include <QKeySequence>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;

namespace {

// The tab window shown and active; its views stay hidden, since the
// offscreen platform has no OpenGL.
struct KeysFixture : VenueFixture
{
    KeysFixture()
    {
        plan->hide();
        side->hide();
        tab.resize(400, 300);
        tab.show();
        QApplication::setActiveWindow(&tab);
        activeWindow = QTest::qWaitForWindowActive(&tab);
    }
    ~KeysFixture() { AppSettings::instance().GetUnitSettings()->setMeasurementUnits(Metric); }

    std::shared_ptr<QuadNode> newSurface()
    {
        adapter->AddNewItem(false);
        return std::dynamic_pointer_cast<QuadNode>(root()->children().back());
    }
    void press(const QKeySequence& keys) { QTest::keySequence(&tab, keys); }

    bool activeWindow = false;
};

} // namespace

// Each arrow moves the selected surface along the active view's axes by one
// step, with Ctrl by the fine step: 1 m and 0.1 m, or 3 feet and 3 inches.
TEST(VenueKeys, ArrowsNudgeTheSelectionByTheStepsOfTheUnits)
{
    KeysFixture f;
    ASSERT_TRUE(f.activeWindow);
    const auto surface = f.newSurface();
    f.select(surface);

    const struct
    {
        int key;
        bool side;
        math::Vec3 metric;
        math::Vec3 imperial;
    } cases[] = {
        {Qt::Key_Left, false, {-1, 0, 0}, {-0.9144, 0, 0}},
        {Qt::CTRL + Qt::Key_Left, false, {-0.1, 0, 0}, {-0.0762, 0, 0}},
        {Qt::Key_Right, false, {1, 0, 0}, {0.9144, 0, 0}},
        {Qt::CTRL + Qt::Key_Right, false, {0.1, 0, 0}, {0.0762, 0, 0}},
        {Qt::Key_Up, false, {0, 1, 0}, {0, 0.9144, 0}},
        {Qt::CTRL + Qt::Key_Up, false, {0, 0.1, 0}, {0, 0.0762, 0}},
        {Qt::Key_Down, false, {0, -1, 0}, {0, -0.9144, 0}},
        {Qt::CTRL + Qt::Key_Down, false, {0, -0.1, 0}, {0, -0.0762, 0}},
        // The side view looks along +y: up is height.
        {Qt::Key_Up, true, {0, 0, 1}, {0, 0, 0.9144}},
        {Qt::CTRL + Qt::Key_Down, true, {0, 0, -0.1}, {0, 0, -0.0762}},
        {Qt::Key_Right, true, {1, 0, 0}, {0.9144, 0, 0}},
    };
    for (const bool metric : {true, false}) {
        AppSettings::instance().GetUnitSettings()->setMeasurementUnits(metric ? Metric : Imperial);
        for (const auto& c : cases) {
            const QKeySequence keys(c.key);
            SCOPED_TRACE(keys.toString().toStdString() + (c.side ? " side" : " plan") +
                         (metric ? " metric" : " imperial"));
            f.adapter->SetActiveView((c.side ? f.side : f.plan)->uniqueId());
            const math::Vec3 before = positionOf(surface);
            const int steps = stack().count();
            f.press(keys);
            ASSERT_EQ(stack().count(), steps + 1);
            EXPECT_EQ(stack().text(steps), QStringLiteral("Move points Surface 1"));
            const math::Vec3 moved = positionOf(surface) - before;
            const math::Vec3 expected = metric ? c.metric : c.imperial;
            EXPECT_LT((moved - expected).length(), 1e-9)
                << "moved by (" << moved.x << ", " << moved.y << ", " << moved.z << ")";
        }
    }
}

// Every other key against its operation, in one window.
TEST(VenueKeys, EachShortcutReachesItsOperation)
{
    KeysFixture f;
    ASSERT_TRUE(f.activeWindow);
    const auto first = f.newSurface();
    const auto second = f.newSurface();
    const auto third = f.newSurface();
    f.select(third);
    f.rowEdit(third, "Entity_Lock", true);
    f.adapter->SetSelection(true, {}, true, false);
    stack().clear();

    const struct
    {
        const char* what;
        QKeySequence keys;
        std::function<void()> check;
    } cases[] = {
        {"select all", QKeySequence(QKeySequence::SelectAll),
         [&] {
             // The locked surface is not selectable.
             EXPECT_EQ(f.adapter->SelectedCount(), 2);
             EXPECT_FALSE(f.adapter->Links().EntityForId(third->id())->isSelected());
         }},
        {"zoom in", QKeySequence(Qt::CTRL + Qt::Key_Equal), [&] { EXPECT_EQ(f.adapter->PlanZoomLevel(), 31); }},
        {"zoom in, plus", QKeySequence(Qt::CTRL + Qt::Key_Plus), [&] { EXPECT_EQ(f.adapter->PlanZoomLevel(), 32); }},
        {"zoom out", QKeySequence(QKeySequence::ZoomOut), [&] { EXPECT_EQ(f.adapter->PlanZoomLevel(), 31); }},
        {"copy", QKeySequence(QKeySequence::Copy),
         [&] {
             const auto clip = NodeClipboard::Instance().Get();
             ASSERT_EQ(clip.size(), 2u);
             EXPECT_EQ(clip[0].properties.at("Name"), "Surface 1");
             EXPECT_EQ(clip[1].properties.at("Name"), "Surface 2");
             EXPECT_EQ(NodeClipboard::Instance().IsCut(), 0);
             EXPECT_EQ(stack().count(), 0);
         }},
        {"paste", QKeySequence(QKeySequence::Paste),
         [&] {
             ASSERT_EQ(stack().count(), 1);
             EXPECT_EQ(stack().text(0), QStringLiteral("Paste"));
             ASSERT_EQ(f.root()->children().size(), 5u);
             EXPECT_EQ(f.root()->children()[3]->name(), "Copy 1 of Surface 1");
             EXPECT_EQ(f.root()->children()[4]->name(), "Copy 1 of Surface 2");
             EXPECT_EQ(f.adapter->SelectedCount(), 2);
         }},
        {"cut", QKeySequence(QKeySequence::Cut),
         [&] {
             ASSERT_EQ(stack().count(), 2);
             EXPECT_EQ(stack().text(1), QStringLiteral("Delete"));
             EXPECT_EQ(f.root()->children().size(), 3u);
             EXPECT_EQ(NodeClipboard::Instance().IsCut(), 1);
             const auto clip = NodeClipboard::Instance().Get();
             ASSERT_EQ(clip.size(), 2u);
             EXPECT_EQ(clip[0].properties.at("Name"), "Copy 1 of Surface 1");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.press(c.keys);
        c.check();
    }
    // Nothing moved or removed the originals.
    EXPECT_LT((positionOf(first) - math::Vec3{1, 0, 0}).length(), 1e-12);
    EXPECT_LT((positionOf(second) - math::Vec3{4, 2, 0}).length(), 1e-12);
    EXPECT_TRUE(f.root()->findById(first->id()) && f.root()->findById(second->id()));

    // Zoom acts on the active view: the side view alone once unlinked, and
    // not beyond the closest level.
    f.adapter->onBoundPropertyChanged(ValueChanged, QStringLiteral("Toolbar_LinkViews"), false);
    f.adapter->SetActiveView(f.side->uniqueId());
    const double plan = f.adapter->PlanZoomLevel();
    const double side = f.adapter->SideZoomLevel();
    f.press(QKeySequence(Qt::CTRL + Qt::Key_Equal));
    EXPECT_EQ(f.adapter->SideZoomLevel(), side + 1);
    EXPECT_EQ(f.adapter->PlanZoomLevel(), plan);
    f.adapter->setSideViewZoomLevel(100);
    f.press(QKeySequence(Qt::CTRL + Qt::Key_Plus));
    EXPECT_EQ(f.adapter->SideZoomLevel(), 100);
}
