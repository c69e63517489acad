#pragma once

#include <QString>
#include <qnamespace.h>

namespace quanvel {

// Opens a document of ours (help page, licence terms) with the desktop's
// application for it, when the file exists; otherwise tells the user in a
// warning box "No such file". False when the file is missing.
bool openLocalFileOrWarn(const QString& path);

// The modal, parentless warning box of the shell: warning icon, the title,
// the text and one OK button with the pointing hand; wide enough for the
// whole title in a title bar of kTitleBarFlags.
void showWarningMessage(const QString& text, const QString& title);

// A frame's title bar at its fullest: the window icon and three buttons.
constexpr Qt::WindowFlags kTitleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                           | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
// The width a title bar of kTitleBarFlags needs to show the title whole, at
// the toolkit's title-bar font.
int titleBarWidthFor(const QString& title);

} // namespace quanvel
