// The tab's shortcut registration: a parent that is no widget is refused,
// empty and repeated keys are refused with a log line, real keys run tasks,
// and leave the arrows to the focused control that moves with them.
#include "src/views/Adapters/KeyboardShortcutHandler.h"
#include "testing/LogCapture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

// The keys pressed on the window, as the keyboard sends them, with the focus
// in each kind of widget of a tab: an arrow that the focused control moves
// with (a field's cursor, a spin box's or slider's value, a closed list's
// choice) reaches it and leaves the shortcut alone; elsewhere, and for the
// keys the control does not use, the shortcut takes it.
TEST(AdapterShortcuts, ArrowsReachTheFocusedControlThatMovesWithThem)
{
    QWidget tab;
    auto* layout = new QVBoxLayout(&tab);
    auto* list = new QComboBox;
    list->addItems({QStringLiteral("125 Hz"), QStringLiteral("250 Hz"), QStringLiteral("500 Hz")});
    auto* field = new QLineEdit(QStringLiteral("12.50"));
    auto* spin = new QSpinBox;
    spin->setRange(0, 100);
    spin->setValue(50);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setValue(50);
    auto* table = new QTableWidget(3, 1);
    auto* view = new QWidget; // a view takes the focus by a click
    view->setFocusPolicy(Qt::ClickFocus);
    for (QWidget* w : {static_cast<QWidget*>(list), static_cast<QWidget*>(field), static_cast<QWidget*>(spin),
                       static_cast<QWidget*>(slider), static_cast<QWidget*>(table), view})
        layout->addWidget(w);

    KeyboardShortcutHandler handler(&tab);
    int nudges = 0;
    int zooms = 0;
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        handler.add(QKeySequence(key), [&] { ++nudges; });
        handler.add(QKeySequence(Qt::CTRL + key), [&] { ++nudges; });
    }
    handler.add(QKeySequence(Qt::CTRL + Qt::Key_Equal), [&] { ++zooms; });

    tab.show();
    QApplication::setActiveWindow(&tab);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tab));

    const struct
    {
        const char* what;
        QWidget* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int cursor; // the field's cursor before the key
        int nudges; // the shortcut's runs
        std::function<bool()> control; // what the control did with the key
    } cases[] = {
        {"list, down", list, Qt::Key_Down, Qt::NoModifier, 0, 0, [&] { return list->currentIndex() == 1; }},
        {"list, up", list, Qt::Key_Up, Qt::NoModifier, 0, 0, [&] { return list->currentIndex() == 0; }},
        {"list, zoom in", list, Qt::Key_Equal, Qt::ControlModifier, 0, 0,
         [&] { return zooms == 1 && list->currentIndex() == 0; }},
        {"field, left", field, Qt::Key_Left, Qt::NoModifier, 5, 0, [&] { return field->cursorPosition() == 4; }},
        {"field, ctrl+left", field, Qt::Key_Left, Qt::ControlModifier, 5, 0,
         [&] { return field->cursorPosition() < 5; }},
        {"field, right", field, Qt::Key_Right, Qt::NoModifier, 0, 0, [&] { return field->cursorPosition() == 1; }},
        {"field, up", field, Qt::Key_Up, Qt::NoModifier, 2, 0, [&] { return field->text() == "12.50"; }},
        {"spin box, up", spin, Qt::Key_Up, Qt::NoModifier, 0, 0, [&] { return spin->value() == 51; }},
        {"spin box, down", spin, Qt::Key_Down, Qt::NoModifier, 0, 0, [&] { return spin->value() == 50; }},
        {"slider, right", slider, Qt::Key_Right, Qt::NoModifier, 0, 0, [&] { return slider->value() == 51; }},
        {"table, down", table, Qt::Key_Down, Qt::NoModifier, 0, 1, [&] { return table->currentRow() <= 0; }},
        {"view, left", view, Qt::Key_Left, Qt::NoModifier, 0, 1, [] { return true; }},
        {"view, ctrl+up", view, Qt::Key_Up, Qt::ControlModifier, 0, 1, [] { return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.focus->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == c.focus; }));
        field->setCursorPosition(c.cursor);
        const int before = nudges;
        QTest::keyClick(tab.windowHandle(), c.key, c.modifiers);
        EXPECT_EQ(nudges - before, c.nudges);
        EXPECT_TRUE(c.control());
    }
}

} // namespace
} // namespace quanvel
