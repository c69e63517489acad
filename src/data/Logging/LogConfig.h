#pragma once

#include "src/data/Logging/LogLevel.h"

#include <QString>

namespace quanvel {

// What the shell hands to TidewellLogger::configure at start-up.
struct LogConfig
{
    bool consoleEcho = false;
    QString folder = QStringLiteral(".");
    int filesToKeep = 10;
    int level = LogLevel::Error;
};

} // namespace quanvel
