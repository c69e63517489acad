#pragma once

#include <QString>

namespace quanvel {

// What the shell hands to TidewellLogger::configure at start-up.
struct LogConfig
{
    bool consoleEcho = false;
    QString folder = QStringLiteral(".");
    int filesToKeep = 10;
    int level = 4;
};

} // namespace quanvel
