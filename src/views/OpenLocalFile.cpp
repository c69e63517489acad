#include "src/views/OpenLocalFile.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace quanvel {

void showWarningMessage(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    ok->setCursor(Qt::PointingHandCursor);
    ok->setMinimumSize(80, 24);
    box.exec();
}

bool openLocalFileOrWarn(const QString& path)
{
    if (QFileInfo::exists(path)) {
        // From the path, not from "file:///" + path: a "#" or "%" in a folder
        // name must stay part of the name.
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        return true;
    }
    showWarningMessage(QCoreApplication::translate("quanvel::OpenLocalFile", "No such file"),
                   QCoreApplication::translate("quanvel::OpenLocalFile", "WARNING"));
    return false;
}

} // namespace quanvel
