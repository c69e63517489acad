#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace quanvel {

class WindowSettings;

// Where the main window, the settings page and the about dialog were left:
// screen, position and maximized state, kept in the application settings
// under the window's object name. A placement is used again only while its
// screen still has exactly the same geometry, so that a changed monitor
// set-up never puts a window off screen. The size is never stored.

// After the show or hide in progress has finished (next turn of the event
// loop, nothing once the window is gone): showing restores, hiding saves.
void scheduleWindowPlacement(QWidget* window, bool visible);

// Stores the placement, unless the window lies partly off its screen and is
// not maximized: then the previous entry stays.
void saveWindowPlacement(QWidget* window);

// The stored entry (or the defaults) into settings; true only for a dialog or
// main window whose stored screen still exists with the same geometry.
bool readWindowPlacement(QWidget* window, WindowSettings& settings);

// The stored position in the window's size hint, then maximized or shrunk to
// the minimum size; without a usable entry a main window is maximized and a
// dialog keeps the place the toolkit gives it.
void restoreWindowPlacement(QWidget* window);

// "x;y;width;height", as placements record their screen.
QString screenGeometryString(const QRect& rect);

} // namespace quanvel
