#pragma once

#include "src/data/Logging/ILogEventListener.h"
#include "src/data/Logging/LogConfig.h"
#include "src/data/Logging/LogLevel.h"

#include <QObject>
#include <QString>

#include <exception>

namespace quanvel {

// The application's log front end. Every application subsystem logs through it;
// lines are written asynchronously by the LogWriter.
class TidewellLogger : public QObject, public ILogEventListener
{
    Q_OBJECT

public:
    static TidewellLogger& instance();

    void log(int level, const QString& text);
    void log(int level, const char* text);

    // Logs text + " occurred @ '" + file + "::" + function + "() Line " + line + "'".
    void logLocated(int level, const char* text, const char* file, const char* function, int line);
    void logException(const std::exception& e, const char* file, const char* function, int line);
    void logUnknownException(const char* file, const char* function, int line);

    // Prunes old log files in config.folder, opens a new one and applies level
    // and echo. An empty folder means: no log file. False when the folder does
    // not exist, an old file cannot be deleted or the new one cannot be opened.
    bool configure(const LogConfig& config);

    // Makes logger the writer's listener; null detaches it.
    static void attachListener(TidewellLogger* logger);

    void onLogEvent(const char* line) override;

signals:
    void logEventRx(QString msg);

private:
    TidewellLogger() = default;
    ~TidewellLogger() override;
};

} // namespace quanvel
