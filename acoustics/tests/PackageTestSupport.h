#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <string>
#include <vector>

namespace quanvel::acoustics::test {

inline juce::File standardPackage()
{
    return juce::File(QUANVEL_LPK_STANDARD_DIR).getChildFile("Pyxo10.lpk");
}

inline juce::File brokenPackage(const std::string& fault)
{
    return juce::File(QUANVEL_LPK_FAULTS_DIR).getChildFile("Pyxo10-" + fault + ".lpk");
}

/// Captures what the engine logs while it is installed.
class CapturingLogger : public juce::Logger
{
public:
    CapturingLogger() { juce::Logger::setCurrentLogger(this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger(nullptr); }

    void logMessage(const juce::String& message) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(message.toStdString());
    }

    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::move(lines);
    }

private:
    std::mutex mutex;
    std::vector<std::string> lines;
};

} // namespace quanvel::acoustics::test
