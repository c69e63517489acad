#include "src/views/Shell/FileDialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace quanvel {

namespace {

// A start path may name a file (the project's own, or the untitled name in
// the documents folder): the dialog starts in its folder. Given a path that
// is no folder, the dialog would open in the working folder instead.
QString startFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() ? path : info.absolutePath();
}

void prepare(QFileDialog& dialog, const QString& title, const QString& folder)
{
    dialog.setWindowTitle(title);
    dialog.setDirectory(startFolder(folder));
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialog.setWindowModality(Qt::ApplicationModal);
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        button->setCursor(Qt::PointingHandCursor);
}

QString firstSelected(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace

QString showFileDialog(const QString& title, const QString& nameFilter, const QString& folder,
                       const QString& selectedName, FileDialogMode mode)
{
    QFileDialog dialog;
    dialog.setNameFilter(nameFilter);
    dialog.setDefaultSuffix(QCoreApplication::translate("quanvel::MainWindow", ".at"));
    dialog.setAcceptMode(mode == FileDialogMode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(mode == FileDialogMode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    prepare(dialog, title, folder);
    dialog.selectFile(selectedName);
    return firstSelected(dialog);
}

QString showFolderDialog(const QString& title, const QString& startFolder)
{
    QFileDialog dialog;
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    prepare(dialog, title, startFolder);
    return firstSelected(dialog);
}

} // namespace quanvel
