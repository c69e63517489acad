#pragma once

// Test helper: collects the lines the process-wide log writer writes, at a
// chosen minimum level, and restores the writer when it goes out of scope.
#include "src/data/Logging/ILogEventListener.h"
#include "src/data/Logging/LogLevel.h"
#include "src/data/Logging/LogWriter.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace quanvel::test {

class LogCapture : public ILogEventListener
{
public:
    explicit LogCapture(int minimumLevel = LogLevel::Error)
        : m_previousLevel(LogWriter::instance().minimumLevel())
    {
        LogWriter& writer = LogWriter::instance();
        writer.waitUntilWritten(std::chrono::seconds(10));
        writer.setMinimumLevel(minimumLevel);
        writer.setListener(this);
    }
    ~LogCapture() override
    {
        LogWriter& writer = LogWriter::instance();
        writer.waitUntilWritten(std::chrono::seconds(10));
        writer.detachListener(this);
        writer.setMinimumLevel(m_previousLevel);
    }

    void onLogEvent(const char* line) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.emplace_back(line);
    }

    // The lines written so far, after everything queued has been written.
    std::vector<std::string> lines()
    {
        LogWriter::instance().waitUntilWritten(std::chrono::seconds(10));
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

    // The text of each line without its 29-character time and level prefix.
    std::vector<std::string> texts()
    {
        std::vector<std::string> result;
        for (const std::string& line : lines())
            result.push_back(line.size() >= 29 ? line.substr(29) : line);
        return result;
    }

    // Whether any line's text holds the given text.
    bool contains(const std::string& text)
    {
        for (const std::string& t : texts())
            if (t.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    int m_previousLevel;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

} // namespace quanvel::test
