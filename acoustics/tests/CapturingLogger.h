#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace quanvel::acoustics::testing {

// Catches what the engine writes to the JUCE log while it is alive.
class CapturingLogger : public juce::Logger
{
public:
    CapturingLogger() { juce::Logger::setCurrentLogger(this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger(nullptr); }
    void logMessage(const juce::String& message) override { messages.add(message); }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        for (const auto& message : messages)
            result.push_back(message.toStdString());
        return result;
    }

    juce::StringArray messages;
};

} // namespace quanvel::acoustics::testing
