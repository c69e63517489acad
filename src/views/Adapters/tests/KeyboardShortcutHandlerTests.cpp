// The tab's shortcut registration: a parent that is no widget is refused,
// empty and repeated keys are refused with a log line, real keys run tasks.
#include "src/views/Adapters/KeyboardShortcutHandler.h"
#include "testing/LogCapture.h"

#include <QApplication>
#include <QShortcut>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quanvel {
namespace {

bool contains(const std::vector<std::string>& lines, const std::string& text)
{
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST(AdapterShortcuts, ParentMustBeAWidget)
{
    QObject notAWidget;
    for (QObject* parent : {static_cast<QObject*>(nullptr), &notAWidget}) {
        test::LogCapture log;
        EXPECT_THROW(KeyboardShortcutHandler handler(parent), std::runtime_error);
        const auto texts = log.texts();
        EXPECT_TRUE(contains(texts, "Exception Expected resource not created or set properly occurred @ "
                                    "'src/views/Adapters/KeyboardShortcutHandler::KeyboardShortcutHandler() Line 24'"));
        EXPECT_EQ(texts.size(), 2u) << "the check's own line and the handler's";
    }
}

TEST(AdapterShortcuts, KeysRunTheirTasksOnceRegistered)
{
    QWidget tab;
    KeyboardShortcutHandler handler(&tab);
    int first = 0;
    int second = 0;
    int zoomIn = 0;

    test::LogCapture log;
    EXPECT_TRUE(handler.add(QKeySequence(Qt::Key_Left), [&] { ++first; }));
    EXPECT_FALSE(handler.add(QKeySequence(Qt::Key_Left), [&] { ++second; }));
    EXPECT_FALSE(handler.add(QKeySequence(), [&] { ++second; }));
    EXPECT_FALSE(handler.add(QKeySequence(Qt::Key_Right), nullptr));
    EXPECT_TRUE(handler.add(QKeySequence(Qt::CTRL + Qt::Key_Equal), [&] { ++zoomIn; }));
    const std::string source = "occurred @ 'src/views/Adapters/KeyboardShortcutHandler::add() Line ";
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "Exception QShortcut has already been assigned " + source + "56'",
                               "Exception shortcutKey or task was not specified " + source + "47'",
                               "Exception shortcutKey or task was not specified " + source + "47'",
                           }));
    ASSERT_EQ(handler.shortcuts().size(), 2u);
    for (const QPointer<QShortcut>& s : handler.shortcuts())
        EXPECT_EQ(s->parent(), &tab);

    tab.show();
    QApplication::setActiveWindow(&tab);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tab));
    QTest::keyClick(&tab, Qt::Key_Left);
    QTest::keyClick(&tab, Qt::Key_Equal, Qt::ControlModifier);
    QTest::keyClick(&tab, Qt::Key_Right);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(zoomIn, 1);
}

} // namespace
} // namespace quanvel
