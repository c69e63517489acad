#pragma once

#include "src/data/Logging/LogLevel.h"

#include <QObject>
#include <QString>

#include <memory>

namespace quanvel {

// The logging settings of "Settings.xml". The shell reads them once at start-up
// to configure the logger; they change only by editing the file.
class LoggingSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int loggingLevel READ getLoggingLevel WRITE setLoggingLevel)
    Q_PROPERTY(bool loggingWindowEnabled READ getLoggingWindowEnabled WRITE setLoggingWindowEnabled)
    Q_PROPERTY(int logFilesToKeep READ getLogFilesToKeep WRITE setLogFilesToKeep)
    Q_PROPERTY(QString logFilePath READ getLogFilePath WRITE setLogFilePath)

public:
    LoggingSettings();
    ~LoggingSettings() override;

public slots:
    LogLevel::LogLevelType getLoggingLevel() const;
    void setLoggingLevel(LogLevel::LogLevelType level);
    bool getLoggingWindowEnabled() const;
    void setLoggingWindowEnabled(bool enabled);
    int getLogFilesToKeep() const;
    void setLogFilesToKeep(int count);
    QString getLogFilePath() const;
    void setLogFilePath(const QString& path);

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

} // namespace quanvel
