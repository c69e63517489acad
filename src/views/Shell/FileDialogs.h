#pragma once

#include <QString>

namespace quanvel {

enum class FileDialogMode { Open, Save };

// The project file dialog: parentless and modal, default suffix ".at", no
// context help, the pointing hand on its buttons, name preselected (may be
// empty). The first chosen file, or empty when cancelled.
QString showFileDialog(const QString& title, const QString& nameFilter, const QString& folder,
                       const QString& selectedName, FileDialogMode mode);

// The folder dialog of the exports: parentless and modal, folders only. The
// chosen folder, or empty when cancelled.
QString showFolderDialog(const QString& title, const QString& startFolder);

} // namespace quanvel
