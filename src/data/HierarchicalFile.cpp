#include "src/data/HierarchicalFile.h"

#include "src/data/Logging/TidewellLogger.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>

namespace quanvel {

namespace {

// The DOM parser recurses once per element, so a deeply nested file overflows
// the stack (and a merely deep one takes minutes). Our own files nest 8 levels.
constexpr int kMaxDepth = 32;

struct DepthError
{
    QString message;
    qint64 line = 0;
    qint64 column = 0;
};

// A streaming pass, which keeps no stack of its own, finds a file nested too
// deeply before the DOM parser sees it. Other faults are left to the DOM
// parser, so that its messages stay as they were.
bool tooDeep(const QByteArray& bytes, DepthError& error)
{
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > kMaxDepth) {
            error.message = QStringLiteral("elements nested deeper than %1 levels").arg(kMaxDepth);
            error.line = reader.lineNumber();
            error.column = reader.columnNumber();
            return true;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return false;
}

// Writes all bytes and flushes them. A write cut short (a full disk) leaves
// no reason behind, so the rest is tried once more: that attempt fails with
// the system's reason ("No space left on device"), or completes the file.
bool writeWhole(QSaveFile& output, const QByteArray& bytes)
{
    qint64 done = output.write(bytes);
    if (done >= 0 && done < bytes.size()) {
        const qint64 more = output.write(bytes.constData() + done, bytes.size() - done);
        done = more < 0 ? -1 : done + more;
    }
    if (done != bytes.size())
        return false;
    return output.flush() || output.flush();
}

} // namespace

HierarchicalFile::HierarchicalFile() = default;

HierarchicalFile::~HierarchicalFile() = default;

std::shared_ptr<HierarchicalFile> HierarchicalFile::load(const QString& path)
{
    auto file = std::make_shared<HierarchicalFile>();
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly | QIODevice::Text)) {
        TidewellLogger::instance().log(LogLevel::Error, QStringLiteral("Unable to open %1 for reading").arg(path));
        return {};
    }
    const QByteArray bytes = input.readAll();
    if (DepthError deep; tooDeep(bytes, deep)) {
        TidewellLogger::instance().log(LogLevel::Error, QStringLiteral("Unable to parse %1 - %2 - line %3, col %4")
                                                            .arg(path, deep.message)
                                                            .arg(deep.line)
                                                            .arg(deep.column));
        return {};
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!file->m_document.setContent(bytes, false, &message, &line, &column)) {
        TidewellLogger::instance().log(
            LogLevel::Error,
            QStringLiteral("Unable to parse %1 - %2 - line %3, col %4").arg(path, message).arg(line).arg(column));
        return {};
    }
    return file;
}

std::shared_ptr<HierarchicalFileElement> HierarchicalFile::createRoot(const QString& tag)
{
    if (!HierarchicalFileElement::isValidTag(tag))
        return {};
    QDomElement root = m_document.createElement(tag);
    if (root.isNull())
        return {};
    if (m_document.appendChild(root).isNull())
        return {};
    return std::make_shared<HierarchicalFileElement>(root);
}

std::shared_ptr<HierarchicalFileElement> HierarchicalFile::rootElement() const
{
    return std::make_shared<HierarchicalFileElement>(m_document.documentElement());
}

bool HierarchicalFile::save(const QString& path) const
{
    // A save that fails half-way must not cost the user the file they had.
    QSaveFile output(path);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Text)) {
        // The system's reason (a missing folder, no permission, a folder of
        // that name) tells the user what to change.
        TidewellLogger::instance().log(
            LogLevel::Error, QStringLiteral("Unable to open %1 for writing: %2").arg(path, output.errorString()));
        return false;
    }
    const QByteArray bytes = m_document.toByteArray(4);
    // The explicit flush matters: QSaveFile::commit does not notice a write
    // that fails while the buffer is flushed on close (a full disk), and
    // would then replace the old file with a cut-off one.
    if (!writeWhole(output, bytes) || !output.commit()) {
        const QString reason = output.errorString();
        output.cancelWriting();
        TidewellLogger::instance().log(LogLevel::Error, QStringLiteral("Error writing to %1: %2").arg(path, reason));
        return false;
    }
    return true;
}

} // namespace quanvel
