#include "src/data/Logging/LogRecord.h"

#include "src/data/Logging/LogLevel.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace quanvel {

namespace {
constexpr LogRecord::Ticks kTicksPerSecond = 10000000;
constexpr LogRecord::Ticks kTicksPerMillisecond = 10000;

char levelLetter(int level)
{
    switch (level) {
    case LogLevel::Debug: return 'D';
    case LogLevel::Info: return 'I';
    case LogLevel::Warning: return 'W';
    case LogLevel::Error: return 'E';
    default: return '?';
    }
}
} // namespace

LogRecord::LogRecord(int level, const char* text)
    : LogRecord(level, std::string(text ? text : ""), now())
{
}

LogRecord::LogRecord(int level, std::string text, Ticks timestamp)
    : m_level(level), m_text(std::move(text)), m_timestamp(timestamp)
{
}

LogRecord::Ticks LogRecord::now()
{
    using TickDuration = std::chrono::duration<Ticks, std::ratio<1, kTicksPerSecond>>;
    return std::chrono::duration_cast<TickDuration>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string LogRecord::line() const
{
    const Ticks seconds = m_timestamp / kTicksPerSecond;
    const Ticks milliseconds = m_timestamp / kTicksPerMillisecond - seconds * 1000;
    // Formatted with the C library, not with QDateTime and QLocale: the writer
    // thread still drains its queue while the process exits, after Qt's
    // calendar and locale data may have been destroyed. The fixed pattern also
    // keeps the prefix in ASCII digits whatever the system locale.
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr)
        local = std::tm{};
    char when[80];
    std::snprintf(when, sizeof(when), "%02d/%02d/%04d %02d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    char prefix[128];
    std::snprintf(prefix, sizeof(prefix), "%s.%03d (%c): ", when,
                  static_cast<int>(milliseconds), levelLetter(m_level));
    return prefix + m_text;
}

} // namespace quanvel
