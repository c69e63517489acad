#pragma once

#include <QString>

namespace quanvel {

// Opens a document of ours (help page, licence terms) with the desktop's
// application for it, when the file exists; otherwise tells the user in a
// warning box "No such file". False when the file is missing.
bool openLocalFileOrWarn(const QString& path);

// The modal, parentless warning box of the shell: warning icon, the title,
// the text and one OK button with the pointing hand.
void showWarningMessage(const QString& text, const QString& title);

} // namespace quanvel
