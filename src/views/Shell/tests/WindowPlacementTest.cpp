// Window placement: restoring a stored record only on the same screen
// geometry, maximizing a main window without one, and saving only windows
// that lie wholly on their screen or are maximized.
#include "src/data/Settings/AppSettings.h"
#include "src/data/Settings/WindowSettings.h"
#include "src/views/Shell/WindowPlacement.h"
#include "testing/QtPrint.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace quanvel;

namespace {

// Object names the placement records are stored under; the tests key records and
// readWindowPlacement checks on them.
const QString kMain = QStringLiteral("quanvel__MainWindow");
const QString kAbout = QStringLiteral("quanvel__AboutDialog");

// A main window as ours: its size hint and minimum size are the same.
class SmallMainWindow : public QMainWindow
{
public:
    SmallMainWindow()
    {
        setObjectName(kMain);
        // The minimum equals the size hint, so after any restore the test expects exactly 300 by
        // 200.
        setMinimumSize(300, 200);
    }
    QSize sizeHint() const override { return {300, 200}; }
    void setVisible(bool visible) override
    {
        QMainWindow::setVisible(visible);
        // Scheduled after the base call, on show and on hide alike; the restore or save runs in a
        // later event-loop turn, which settle() supplies.
        scheduleWindowPlacement(this, visible);
    }
};

// A dialog whose hint, 260 by 180, is larger than its minimum; the hiding test sets exactly that
// size before saving.
class PlacedDialog : public QDialog
{
public:
    PlacedDialog()
    {
        setObjectName(kAbout);
        setMinimumSize(200, 150);
    }
    QSize sizeHint() const override { return {260, 180}; }
    void setVisible(bool visible) override
    {
        QDialog::setVisible(visible);
        scheduleWindowPlacement(this, visible);
    }
};

QRect screenRect()
{
    // The tests record screen number 0 against this geometry, so they take the primary screen to
    // be screen 0.
    return QGuiApplication::primaryScreen()->geometry();
}

// A record holds screen, screen geometry text, position and the maximized flag, but no size.
WindowSettings record(const QString& name, int screen, const QString& config, int x, int y, bool maximized)
{
    WindowSettings settings;
    settings.setObjectName(name);
    settings.setScreenNumber(screen);
    settings.setScreenConfig(config);
    settings.setXPosition(x);
    settings.setYPosition(y);
    settings.setMaximized(maximized);
    return settings;
}

WindowSettings stored(const QString& name)
{
    return AppSettings::instance().GetWindowSettings(name);
}

bool settle()
{
    // Two turns: the restore, then the shrink it posts.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Always true: ASSERT_TRUE(settle()) only runs the two turns inside the assertion.
    return true;
}

} // namespace

TEST(WindowPlacement, ShowingRestoresOnlyARecordOfTheSameScreen)
{
    // The geometry text is x;y;width;height, with negative coordinates kept signed.
    EXPECT_EQ(screenGeometryString(QRect(0, 0, 1920, 1080)), "0;0;1920;1080");
    EXPECT_EQ(screenGeometryString(QRect(-1280, 24, 1280, 1000)), "-1280;24;1280;1000");
    const QString here = screenGeometryString(screenRect());
    struct Row
    {
        const char* what;
        bool hasRecord;
        WindowSettings settings;
        bool usable;
        bool maximized;
        QPoint position; // checked when not maximized
    };
    // A record is usable only with the same geometry text and a screen number in range: "0;0;1;1"
    // differs, and screens 3 and -1 are rejected. Without a usable record a main window shows
    // maximized.
    const Row rows[] = {
        {"first start", false, {}, false, true, {}},
        {"stored position", true, record(kMain, 0, here, 40, 30, false), true, false, {40, 30}},
        {"stored maximized", true, record(kMain, 0, here, 10, 10, true), true, true, {}},
        {"screen changed", true, record(kMain, 0, "0;0;1;1", 40, 30, false), false, true, {}},
        {"screen gone", true, record(kMain, 3, here, 40, 30, false), false, true, {}},
        {"negative screen", true, record(kMain, -1, here, 40, 30, false), false, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Removed before and after each row, so no record from an earlier row reaches the next.
        AppSettings::instance().RemoveWindowSettings(kMain);
        if (row.hasRecord)
            AppSettings::instance().SetWindowSettings(row.settings);
        SmallMainWindow window;
        WindowSettings read;
        // Asked before show: readWindowPlacement says whether the record would be applied.
        EXPECT_EQ(readWindowPlacement(&window, read), row.usable);
        window.show();
        ASSERT_TRUE(settle());
        EXPECT_EQ(window.isMaximized(), row.maximized);
        if (!row.maximized) {
            EXPECT_EQ(window.geometry().topLeft(), row.position);
            EXPECT_EQ(window.size(), QSize(300, 200));
        }
        window.setWindowState(Qt::WindowNoState);
        AppSettings::instance().RemoveWindowSettings(kMain);
    }

    // A dialog without a usable record keeps the place the toolkit gives it.
    AppSettings::instance().SetWindowSettings(record(kAbout, 0, "0;0;1;1", 40, 30, false));
    PlacedDialog dialog;
    dialog.move(70, 60);
    dialog.show();
    // Read right after show, before the queued placement runs, then compared after settling to
    // prove nothing moved the dialog.
    const QRect placedByToolkit = dialog.geometry();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(dialog.isMaximized());
    EXPECT_EQ(dialog.geometry(), placedByToolkit);
}

TEST(WindowPlacement, HidingStoresOnlyAWholeOrMaximizedWindow)
{
    const QRect screen = screenRect();
    const QString here = screenGeometryString(screen);
    const WindowSettings previous = record(kAbout, 0, here, 11, 12, false);
    struct Row
    {
        const char* what;
        QPoint at;
        bool maximize;
        bool stored;
    };
    // Half off: x = right − 100 with width 260 leaves 160 pixels past the right edge. Above: y =
    // −120 with height 180 leaves 120 pixels above the top.
    const Row rows[] = {
        {"on screen", {50, 60}, false, true},
        {"half off screen", {screen.right() - 100, 60}, false, false},
        {"above the screen", {50, -120}, false, false},
        {"maximized", {0, 0}, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Reset each row, so a window that is not saved leaves 11, 12 behind.
        AppSettings::instance().SetWindowSettings(previous);
        PlacedDialog dialog;
        dialog.show();
        ASSERT_TRUE(settle());
        if (row.maximize)
            dialog.setWindowState(Qt::WindowMaximized);
        else
            dialog.setGeometry(QRect(row.at, QSize(260, 180)));
        // Hiding schedules the save; the settle after it runs it.
        dialog.hide();
        ASSERT_TRUE(settle());
        const WindowSettings now = stored(kAbout);
        if (row.stored) {
            EXPECT_EQ(now.getScreenNumber(), 0);
            EXPECT_EQ(now.getScreenConfig(), here);
            EXPECT_EQ(now.isMaximized(), row.maximize);
            if (!row.maximize) {
                EXPECT_EQ(QPoint(now.getXPosition(), now.getYPosition()), row.at);
            }
        } else {
            EXPECT_EQ(now.getXPosition(), 11);
            EXPECT_EQ(now.getYPosition(), 12);
        }
    }
}

TEST(WindowPlacement, AWindowGoneBeforeItsTurnIsNeitherSavedNorRestored)
{
    AppSettings::instance().SetWindowSettings(record(kAbout, 0, "stays", 1, 2, false));
    {
        PlacedDialog dialog;
        dialog.show();
        dialog.hide();
    }
    ASSERT_TRUE(settle());
    EXPECT_EQ(stored(kAbout).getScreenConfig(), "stays");

    // Only dialogs and main windows are restored.
    QLabel plain;
    // A label is neither dialog nor main window, so even with a stored name it reads false; null
    // reads false too.
    plain.setObjectName(kAbout);
    WindowSettings read;
    EXPECT_FALSE(readWindowPlacement(&plain, read));
    EXPECT_FALSE(readWindowPlacement(nullptr, read));
}
