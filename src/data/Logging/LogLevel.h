#pragma once

namespace quanvel {

namespace LogLevel {
// Levels as stored in "Settings.xml" by name; 0 switches logging off.
using LogLevelType = int;
constexpr LogLevelType Off = 0;
constexpr LogLevelType Debug = 1;
constexpr LogLevelType Info = 2;
constexpr LogLevelType Warning = 3;
constexpr LogLevelType Error = 4;
} // namespace LogLevel

// Looks the name up among the five level names, ignoring ASCII case. Returns
// false (and leaves level alone) for a null name or one that is not listed.
bool TryParseLogLevel(const char* name, LogLevel::LogLevelType* level);

// The level of a name, 0 ("off") for a name that is not listed.
LogLevel::LogLevelType ParseLogLevel(const char* name);

// The name of a level, "off" for any value outside 0..4.
const char* LogLevelName(LogLevel::LogLevelType level);

} // namespace quanvel
