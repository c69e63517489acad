#pragma once

namespace quanvel {

// Receives every line the log writer writes, on the writer thread.
class ILogEventListener
{
public:
    virtual ~ILogEventListener() = default;
    // line is UTF-8 and valid only during the call.
    virtual void onLogEvent(const char* line) = 0;
};

} // namespace quanvel
