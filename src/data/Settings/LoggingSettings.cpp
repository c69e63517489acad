/*
 * Holds the logging settings in a private data block made with the object; each getter or setter
 * reads or writes one field, with no change signal and no check of the value.
 */
#include "src/data/Settings/LoggingSettings.h"

#include "src/Utility/ApiChecker.h"

#include <QDir>
#include <QStandardPaths>

namespace quanvel {

struct LoggingSettings::Data
{
    LogLevel::LogLevelType loggingLevel = LogLevel::Error;
    bool loggingWindowEnabled = false;
    // A default of 10; the setter takes any int, zero and negative values included.
    int logFilesToKeep = 10;
    // The default folder is "Logs" under the writable application-data location, computed each
    // time a Data block is made.
    QString logFilePath = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QDir::separator() + QStringLiteral("Logs");
};

LoggingSettings::LoggingSettings() : m_data(std::make_unique<Data>())
{
    CheckAlloc(m_data);
}

LoggingSettings::~LoggingSettings() = default;

LogLevel::LogLevelType LoggingSettings::getLoggingLevel() const { return m_data->loggingLevel; }
void LoggingSettings::setLoggingLevel(LogLevel::LogLevelType level) { m_data->loggingLevel = level; }
bool LoggingSettings::getLoggingWindowEnabled() const { return m_data->loggingWindowEnabled; }
void LoggingSettings::setLoggingWindowEnabled(bool enabled) { m_data->loggingWindowEnabled = enabled; }
int LoggingSettings::getLogFilesToKeep() const { return m_data->logFilesToKeep; }
void LoggingSettings::setLogFilesToKeep(int count) { m_data->logFilesToKeep = count; }
QString LoggingSettings::getLogFilePath() const { return m_data->logFilePath; }
void LoggingSettings::setLogFilePath(const QString& path) { m_data->logFilePath = path; }

} // namespace quanvel
