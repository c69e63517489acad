/*
 * The logging front end. Each message is first copied to the calling thread's FailureReasons
 * collectors and then queued on the process-wide LogWriter, which filters by level. configure
 * prunes old log files and opens a new one, and only on success applies the level and the console
 * echo. The logger can also be the writer's listener, re-emitting each written line as a Qt
 * signal.
 */
#include "src/data/Logging/TidewellLogger.h"

#include "src/data/Logging/FailureReasons.h"
#include "src/data/Logging/LogWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string>

namespace quanvel {

TidewellLogger& TidewellLogger::instance()
{
    static TidewellLogger logger;
    // The writer may call this front end as its listener until the writer is
    // gone; statics die in reverse order of creation, so create the writer after.
    static LogWriter& writer = LogWriter::instance();
    (void)writer;
    return logger;
}

TidewellLogger::~TidewellLogger()
{
    // The writer was created after the logger and is destroyed before it, so at exit this is
    // usually null and the destroyed writer is left untouched.
    if (LogWriter* writer = LogWriter::existingInstance())
        writer->detachListener(this);
}

void TidewellLogger::log(int level, const QString& text)
{
    // Recorded before the level filter, so a collector still sees the error when logging is
    // switched off or the minimum is higher.
    FailureReasons::record(level, text);
    // The UTF-8 temporary lives until the end of this statement; the LogRecord copies it into its
    // own string.
    LogWriter::instance().enqueue(level, text.toUtf8().constData());
}

void TidewellLogger::log(int level, const char* text)
{
    FailureReasons::record(level, text);
    LogWriter::instance().enqueue(level, text);
}

void TidewellLogger::logLocated(int level, const char* text, const char* file, const char* function,
                                int line)
{
    std::string message = text ? text : "";
    message += " occurred @ '";
    message += file ? file : "";
    message += "::";
    message += function ? function : "";
    message += "() Line ";
    message += std::to_string(line);
    message += "'";
    log(level, message.c_str());
}

void TidewellLogger::logException(const std::exception& e, const char* file, const char* function,
                                  int line)
{
    const std::string text = std::string("Exception ") + e.what();
    logLocated(LogLevel::Error, text.c_str(), file, function, line);
}

void TidewellLogger::logUnknownException(const char* file, const char* function, int line)
{
    logLocated(LogLevel::Error, "Unknown exception", file, function, line);
}

bool TidewellLogger::configure(const LogConfig& config)
{
    LogWriter& writer = LogWriter::instance();
    bool result = false;
    if (config.folder.isEmpty()) {
        // With no folder, file logging is switched off, so success means no file is open.
        writer.openFile(nullptr);
        result = !writer.isFileOpen();
    } else {
        QDir dir(config.folder);
        // A missing folder fails before any change: the current file, level and echo all stay as
        // they were.
        if (!dir.exists())
            return false;
        if (config.filesToKeep > 0) {
            // Only our own log files, matched exactly: a name filter alone
            // ignores case, and took the user's "PYXODESIGNTOOL_notes.LOG" too.
            QFileInfoList logs;
            // QDir::Time sorts the newest file first, which the pruning loop below relies on.
            for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("PyxoDesignTool_*.log")},
                                                           QDir::Files | QDir::CaseSensitive, QDir::Time)) {
                const QString name = file.fileName();
                if (name.startsWith(QLatin1String("PyxoDesignTool_"), Qt::CaseSensitive)
                    && name.endsWith(QLatin1String(".log"), Qt::CaseSensitive))
                    logs.append(file);
            }
            // Newest first: keep filesToKeep - 1 of them, the new file makes filesToKeep.
            for (int i = logs.size() - 1; i >= config.filesToKeep - 1; --i) {
                if (!QFile::remove(logs.at(i).absoluteFilePath()))
                    return false;
            }
        }
        writer.openFile(config.folder.toUtf8().constData());
        result = writer.isFileOpen();
    }
    // Level and echo change only on success, so a failed configure leaves the previous logging
    // settings in force.
    if (result) {
        writer.setMinimumLevel(config.level);
        writer.setConsoleEcho(config.consoleEcho);
    }
    return result;
}

void TidewellLogger::attachListener(TidewellLogger* logger)
{
    // A null logger detaches whatever listener is attached.
    LogWriter::instance().setListener(logger);
}

void TidewellLogger::onLogEvent(const char* line)
{
    // Runs on the writer thread with the output lock held, so slots connected directly also run
    // there, under that lock.
    emit logEventRx(QString::fromUtf8(line));
}

} // namespace quanvel
