/*
 * Wraps loadLoudspeakerPackage so that a failing package is logged by file name with a reason and
 * yields an empty pointer instead of throwing.
 */
#include "acoustics/packages/PackageLoading.h"

#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/packages/PackageDescription.h"

#include <juce_core/juce_core.h>

#include <exception>

namespace quanvel::acoustics {

namespace {
void logSkipped(const std::string& path, const std::string& reason)
{
    const auto fileName = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(path.c_str()))
                              .getFileName();
    juce::Logger::writeToLog("Loudspeaker package " + fileName + " skipped: " + juce::String::fromUTF8(reason.c_str()));
}
} // namespace

std::shared_ptr<LoudspeakerImpl> tryLoadLoudspeakerPackage(const std::string& path)
{
    std::string reason;
    try
    {
        if (auto module = loadLoudspeakerPackage(path, &reason))
            return module;
    }
    catch (const std::bad_alloc&)
    {
        // bad_alloc is caught before std::exception, from which it derives, so that it gets its
        // own text.
        reason = "out of memory while reading it";
    }
    catch (const std::exception& e)
    {
        reason = e.what();
    }
    catch (...)
    {
        reason = "unknown error";
    }
    // Covers an empty result, or an exception, that left no reason text.
    logSkipped(path, reason.empty() ? "no usable description" : reason);
    return nullptr;
}

} // namespace quanvel::acoustics
