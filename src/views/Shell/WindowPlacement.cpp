/*
 * Saves and restores window placements through AppSettings, keyed by object name, with each entry
 * tagged by its screen's index and geometry string. saveWindowPlacement writes an entry.
 * readWindowPlacement loads one and reports whether its screen still matches, and
 * restoreWindowPlacement applies it. scheduleWindowPlacement defers either step to the next
 * event-loop turn, with the window as the timer's context.
 */
#include "src/views/Shell/WindowPlacement.h"

#include "src/data/Settings/AppSettings.h"
#include "src/data/Settings/WindowSettings.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace quanvel {

namespace {

// The index of the screen that holds the window, as the desktop numbers its screens.
int screenIndexOf(const QWidget* window)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // A screen that is not found in the list counts as screen 0.
    const int index = screens.indexOf(window->screen());
    return index < 0 ? 0 : index;
}

} // namespace

QString screenGeometryString(const QRect& rect)
{
    // A 1920x1080 screen at the origin gives "0;0;1920;1080".
    return QStringLiteral("%1;%2;%3;%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

void scheduleWindowPlacement(QWidget* window, bool visible)
{
    if (window == nullptr)
        return;
    QTimer::singleShot(0, window, [window, visible] {
        if (visible)
            restoreWindowPlacement(window);
        else
            saveWindowPlacement(window);
    });
}

void saveWindowPlacement(QWidget* window)
{
    if (window == nullptr)
        return;
    const int screen = screenIndexOf(window);
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Unknown screens map to index 0, which is still out of range when the list is empty.
    if (screen >= screens.size())
        return;
    const QRect screenRect = screens.at(screen)->geometry();
    // A 800x600 window at (1800,100) on a 1920x1080 screen at the origin is not contained, so
    // unless it is maximized nothing is written.
    if (!screenRect.contains(window->geometry()) && !window->isMaximized())
        return;
    WindowSettings settings;
    settings.setObjectName(window->objectName());
    settings.setScreenNumber(screen);
    settings.setScreenConfig(screenGeometryString(screenRect));
    // Only x and y are stored; restore takes the size from the size hint.
    settings.setXPosition(window->geometry().x());
    settings.setYPosition(window->geometry().y());
    settings.setMaximized(window->isMaximized());
    AppSettings::instance().SetWindowSettings(settings);
}

bool readWindowPlacement(QWidget* window, WindowSettings& settings)
{
    // Any widget that is neither a dialog nor a main window returns false before settings is
    // touched.
    if (window == nullptr || (qobject_cast<QDialog*>(window) == nullptr && qobject_cast<QMainWindow*>(window) == nullptr))
        return false;
    settings = AppSettings::instance().GetWindowSettings(window->objectName());
    const QList<QScreen*> screens = QGuiApplication::screens();
    const int screen = settings.getScreenNumber();
    // Both the index and the exact geometry string must match, so a moved or resized screen
    // invalidates the entry.
    return screen >= 0 && screen < screens.size()
           && screenGeometryString(screens.at(screen)->geometry()) == settings.getScreenConfig();
}

void restoreWindowPlacement(QWidget* window)
{
    if (window == nullptr)
        return;
    WindowSettings settings;
    if (readWindowPlacement(window, settings)) {
        QRect geometry = window->geometry();
        geometry.moveLeft(settings.getXPosition());
        geometry.moveTop(settings.getYPosition());
        // The position comes from the entry and the size from the window's size hint.
        geometry.setSize(window->sizeHint());
        window->setGeometry(geometry);
        if (settings.isMaximized()) {
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
        } else {
            // The shrink to the minimum size runs on the next turn, after the geometry just set.
            QTimer::singleShot(0, window, [window] { window->resize(window->minimumWidth(), window->minimumHeight()); });
        }
    } else if (qobject_cast<QMainWindow*>(window) != nullptr) {
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    }
}

} // namespace quanvel
