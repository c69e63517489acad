#pragma once

#include <cstdint>
#include <string>

namespace quanvel {

// One queued log message. The time is taken when the record is made, on the
// caller's thread; the line is formatted once, on the writer thread.
class LogRecord
{
public:
    // 100-nanosecond ticks since 1970-01-01 00:00 UTC.
    using Ticks = std::int64_t;

    LogRecord(int level, const char* text);
    LogRecord(int level, std::string text, Ticks timestamp);

    int level() const { return m_level; }
    const std::string& text() const { return m_text; }
    Ticks timestamp() const { return m_timestamp; }

    // "MM/DD/YYYY hh:mm:ss.mmm (L): " followed by the text, in local time.
    std::string line() const;

    static Ticks now();

private:
    int m_level;
    std::string m_text;
    Ticks m_timestamp;
};

} // namespace quanvel
