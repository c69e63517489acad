#pragma once

#include <juce_core/juce_core.h>

namespace quanvel::acoustics::testing {

// Catches what the engine writes to the JUCE log while it is alive.
class CapturingLogger : public juce::Logger
{
public:
    CapturingLogger() { juce::Logger::setCurrentLogger(this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger(nullptr); }
    void logMessage(const juce::String& message) override { messages.add(message); }

    juce::StringArray messages;
};

} // namespace quanvel::acoustics::testing
