#include "src/views/Shell/OpenLocalFile.h"

#include <QCoreApplication>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QUrl>

namespace quanvel {

int titleBarWidthFor(const QString& title)
{
    QStyleOptionTitleBar bar;
    bar.titleBarFlags = kTitleBarFlags;
    bar.rect = QRect(0, 0, 1000, QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar));
    const QRect label = QApplication::style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel);
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    return metrics.horizontalAdvance(title) + bar.rect.width() - label.width();
}

void showWarningMessage(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    ok->setCursor(Qt::PointingHandCursor);
    ok->setMinimumSize(80, 24);
    // The box takes the width of its text and button, and allows its title
    // only a little room for the frame's icon and buttons: a short text under
    // a one-word title showed "W...G". The whole title bar is reserved.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleBarWidthFor(title), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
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
