#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <string>
#include <vector>

namespace quanvel::acoustics::testing {

// Catches what the engine writes to the JUCE log while it is alive.
class CapturingLogger : public juce::Logger
{
public:
    CapturingLogger() { juce::Logger::setCurrentLogger(this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger(nullptr); }
    // Engine jobs log from several worker threads at once.
    void logMessage(const juce::String& message) override
    {
        std::lock_guard<std::mutex> guard(lock);
        messages.add(message);
    }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        for (const auto& message : messages)
            result.push_back(message.toStdString());
        return result;
    }

    std::mutex lock;
    juce::StringArray messages;
};

} // namespace quanvel::acoustics::testing
