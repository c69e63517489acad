/*
 * Maps level names to levels by their position in one table, so the table order must match the
 * constants in LogLevel.h, "off" at 0 up to "error" at 4.
 */
#include "src/data/Logging/LogLevel.h"

#include <cctype>
#include <string>

namespace quanvel {

namespace {
const char* const kLevelNames[] = {"off", "debug", "info", "warning", "error"};
constexpr int kLevelCount = sizeof(kLevelNames) / sizeof(kLevelNames[0]);
} // namespace

bool TryParseLogLevel(const char* name, LogLevel::LogLevelType* level)
{
    if (name == nullptr || level == nullptr)
        return false;
    std::string lower(name);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int i = 0; i < kLevelCount; ++i) {
        if (lower == kLevelNames[i]) {
            *level = i;
            return true;
        }
    }
    return false;
}

LogLevel::LogLevelType ParseLogLevel(const char* name)
{
    LogLevel::LogLevelType level = LogLevel::Off;
    TryParseLogLevel(name, &level);
    return level;
}

const char* LogLevelName(LogLevel::LogLevelType level)
{
    if (level < 0 || level >= kLevelCount)
        return kLevelNames[LogLevel::Off];
    return kLevelNames[level];
}

} // namespace quanvel
