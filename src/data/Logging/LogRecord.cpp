#include "src/data/Logging/LogRecord.h"

#include <QDateTime>
#include <QLocale>

#include <chrono>
#include <cstdio>

namespace quanvel {

namespace {
constexpr LogRecord::Ticks kTicksPerSecond = 10000000;
constexpr LogRecord::Ticks kTicksPerMillisecond = 10000;

char levelLetter(int level)
{
    switch (level) {
    case 1: return 'D';
    case 2: return 'I';
    case 3: return 'W';
    case 4: return 'E';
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
    // QDateTime::toString would use the system locale's digits (Arabic-Indic
    // digits, for instance), which breaks the fixed-width ASCII prefix.
    const QByteArray when = QLocale::c()
                                .toString(QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime),
                                          QStringLiteral("MM/dd/yyyy HH:mm:ss"))
                                .toLatin1();
    char prefix[64];
    std::snprintf(prefix, sizeof(prefix), "%s.%03d (%c): ", when.constData(),
                  static_cast<int>(milliseconds), levelLetter(m_level));
    return prefix + m_text;
}

} // namespace quanvel
