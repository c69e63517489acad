#include "src/views/Adapters/BillOfMaterialsAdapter.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/BOMTableModel.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/LoudspeakerNode.h"
#include "src/data/Scene/TreeIter.h"
#include "src/views/Shell/OpenLocalFile.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTableView>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#endif

#include <stdexcept>

namespace quanvel {

namespace {
// The names under which failures are reported; support matches log lines by them.
constexpr const char* kSource = "..\\..\\src\\views\\Adapters\\BillOfMaterialsAdapter";
constexpr int kLoadLine = 61;
constexpr int kCopyLine = 142;
constexpr int kCopyUnknownLine = 146;

#ifdef Q_OS_UNIX
// A folder that belongs to this user and that nobody else may write to:
// nobody else can put a file or a link into it. With followLink false a link
// in place of the folder does not count.
bool isUsersOwnFolder(const QString& path, bool followLink, mode_t forbidden)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    const int result = followLink ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info);
    return result == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & forbidden) == 0;
}
#endif
} // namespace

BillOfMaterialsAdapter::BillOfMaterialsAdapter(QObject* parent)
    : AdapterBase(parent), view(qobject_cast<QTableView*>(parent)),
      model(view ? qobject_cast<BOMTableModel*>(view->model()) : nullptr)
{
    CheckAlloc(view);
    CheckAlloc(model);
}

BillOfMaterialsAdapter::~BillOfMaterialsAdapter()
{
    dropPrivateFolder();
}

void BillOfMaterialsAdapter::dropPrivateFolder()
{
#ifdef Q_OS_UNIX
    // Only a folder that is still ours alone is cleared: its page, then the
    // folder. One that is no longer ours is left as it is.
    if (!privateFolder.isEmpty() && isUsersOwnFolder(privateFolder, false, S_IRWXG | S_IRWXO)) {
        QFile::remove(privateFolder + QLatin1Char('/') + tr("Report Preview.html"));
        QDir().rmdir(privateFolder);
    }
#endif
    privateFolder.clear();
    privateFolderParent.clear();
}

Node::Ptr BillOfMaterialsAdapter::venueRoot() const
{
    return ProjectDefinition::instance().venue().root();
}

void BillOfMaterialsAdapter::load()
{
    const Node::Ptr root = venueRoot();
    if (!root) {
        TidewellLogger::instance().logException(std::logic_error("Venue Root Node was null"), kSource, "load",
                                                kLoadLine);
        return;
    }

    // One bill row per distinct item of every module placed in the venue.
    acoustics::BOM bill;
    for (TreeIterT<Node::Ptr> it(root); !it.atEnd(); it.next()) {
        if (const auto module = std::dynamic_pointer_cast<LoudspeakerNode>(it.current()))
            bill.merge(module->getBOM());
    }
    model->setBom(bill);

    const ProjectDefinition& project = ProjectDefinition::instance();
    // The file's name without folders (of either kind of separator) and
    // without its last extension.
    title = project.fileName()
                .section(QLatin1Char('/'), -1)
                .section(QLatin1Char('\\'), -1)
                .section(QLatin1Char('.'), 0, -2);
    if (title.isEmpty())
        title = project.isModified() ? tr("UntitledProject") : tr("Pyxo Design Tool");

    const ProjectSettings& settings = project.settings();
    designer = settings.getDesigner();
    venue = settings.getVenueName();
    version = settings.getVersion();
    notes = settings.getNotes();
}

QString BillOfMaterialsAdapter::clipboardText() const
{
    const QChar tab = QLatin1Char('\t');
    const QChar end = QLatin1Char('\n');
    QString text = title + end;
    text += tr("Venue:") + tab + venue + end;
    text += tr("Designer:") + tab + designer + end;
    text += tr("Version:") + tab + version + end;
    text += tr("Notes:") + tab + notes + end + end;
    text += QStringLiteral("ITEM\tSKU\tDESCRIPTION\tQUANTITY\n");
    for (int i = 0; i < model->size(); ++i) {
        const acoustics::BOMInfo& row = model->getBomInfo(i);
        text += QString::fromStdString(row.name) + tab + QString::fromStdString(row.sku) + tab +
                QString::fromStdString(row.description) + tab + QString::number(static_cast<uint>(row.count)) + end;
    }
    return text;
}

void BillOfMaterialsAdapter::buttonCopyClicked()
{
    try {
        load();
        QClipboard* clipboard = QGuiApplication::clipboard();
        CheckAlloc(clipboard);
        clipboard->setText(clipboardText(), QClipboard::Clipboard);
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "buttonCopyClicked", kCopyLine);
    } catch (...) {
        TidewellLogger::instance().logUnknownException(kSource, "buttonCopyClicked", kCopyUnknownLine);
    }
}

QString BillOfMaterialsAdapter::escapeHtml(const QString& text)
{
    // Entities end with ";": without it a browser takes a ";" that follows in
    // the text into the entity, and that ";" is lost from the page.
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            escaped += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

QByteArray BillOfMaterialsAdapter::buildHtmlReport() const
{
    const QString end = QStringLiteral("\n");
    auto labelLine = [&](const QString& label, const QString& value) {
        return QStringLiteral("<span>") + label + QStringLiteral("</span> &nbsp;") + escapeHtml(value) +
               QStringLiteral("<br/>") + end;
    };

    // The values are UTF-8; the page says so, or a browser guesses.
    QString page = QStringLiteral("<!doctype html>") + end;
    page += QStringLiteral("<meta charset=\"utf-8\">") + end;
    page += QStringLiteral("<html> <body  style='font-family: \"Montserrat\", Montserrat, serif'>") + end;
    page += QStringLiteral("<h1 style='text-align: center'> ") + escapeHtml(title) + QStringLiteral("</h1>") + end;
    page += QStringLiteral("<br/>") + end;
    page += labelLine(tr("Venue:"), venue);
    page += labelLine(tr("Designer:"), designer);
    page += labelLine(tr("Version:"), version);
    page += labelLine(tr("Notes:"), notes);
    page += QStringLiteral("<br/>") + end;
    page += QStringLiteral("<table style='border-collapse: collapse; border: 1px solid black; width: 99%;'>") + end;

    static const char* const headerCells[BOMTableModel::kColumns] = {
        "<th style='border: 1px solid black; width: 100px;'>",
        "<th style='border: 1px solid black; width: 100px;'>",
        "<th style='border: 1px solid black;'>",
        "<th style='border: 1px solid black; width: 50px;'>",
    };
    page += QStringLiteral("<tr style='background-color: black; color: white;'>");
    for (int column = 0; column < BOMTableModel::kColumns; ++column)
        page += QLatin1String(headerCells[column]) + model->headerData(column, Qt::Horizontal).toString() +
                QStringLiteral("</th>");
    page += QStringLiteral("</tr>") + end;

    for (int i = 0; i < model->size(); ++i) {
        const acoustics::BOMInfo& row = model->getBomInfo(i);
        page += QStringLiteral("<tr>");
        page += QStringLiteral("<td style='border: 1px solid black; width: 100px;'>") +
                escapeHtml(QString::fromStdString(row.name)) + QStringLiteral("</td>");
        page += QStringLiteral("<td style='border: 1px solid black; width: 150px'>") +
                escapeHtml(QString::fromStdString(row.sku)) + QStringLiteral("</td>");
        page += QStringLiteral("<td style='border: 1px solid black;'>") +
                escapeHtml(QString::fromStdString(row.description)) + QStringLiteral("</td>");
        page += QStringLiteral("<td style='text-align: center; border: 1px solid black; width: 50px;'>") +
                QString::number(static_cast<uint>(row.count)) + QStringLiteral("</td>");
        page += QStringLiteral("</tr>") + end;
    }
    page += QStringLiteral("</table>") + end;
    page += QStringLiteral("</body> </html>") + end;
    return page.toUtf8();
}

QString BillOfMaterialsAdapter::previewPath()
{
    const QString temp = QDir::tempPath();
    const QString name = tr("Report Preview.html");
#ifdef Q_OS_UNIX
    // A shared temporary folder (as /tmp) lets anybody put a link at a fixed
    // name that we would then write through: the page goes into a folder of
    // our own, made fresh, that nobody else can enter.
    if (!isUsersOwnFolder(temp, true, S_IWGRP | S_IWOTH)) {
        const bool reusable = !privateFolder.isEmpty() && privateFolderParent == temp &&
                              isUsersOwnFolder(privateFolder, false, S_IRWXG | S_IRWXO);
        if (!reusable) {
            dropPrivateFolder();
            QByteArray pattern = QFile::encodeName(temp + QStringLiteral("/PyxoDesignTool-XXXXXX"));
            // mkdtemp makes a new folder with mode 0700 or fails; it never
            // takes an existing one over.
            if (::mkdtemp(pattern.data()) == nullptr)
                return {};
            privateFolder = QFile::decodeName(pattern);
            privateFolderParent = temp;
        }
        return privateFolder + QLatin1Char('/') + name;
    }
#endif
    return temp + QDir::separator() + name;
}

namespace {
// Creates or truncates the file, never through a link, and writes page.
bool writeFile(const QString& path, const QByteArray& page)
{
    QFile file;
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
#else
    file.setFileName(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        return false;
#endif
    const bool written = file.write(page) == page.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}
} // namespace

void BillOfMaterialsAdapter::buttonPreviewClicked()
{
    load();
    const QString path = previewPath();
    if (!path.isEmpty() && writeFile(path, buildHtmlReport())) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        return;
    }
    showWarningMessage(tr("Failed to preview the Bill of Materials"), tr("Failed Preview"));
}

} // namespace quanvel
