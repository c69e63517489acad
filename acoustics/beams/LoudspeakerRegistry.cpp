#include "acoustics/beams/LoudspeakerRegistry.h"

#include "acoustics/beams/LoudspeakerClusterImpl.h"
#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/packages/PackageLoading.h"

#include <juce_core/juce_core.h>

namespace quanvel::acoustics {

LoudspeakerRegistry& LoudspeakerRegistry::getInstance()
{
    static LoudspeakerRegistry registry;
    return registry;
}

void LoudspeakerRegistry::loadFolder(const std::string& folder)
{
    const juce::String path = juce::String::fromUTF8(folder.c_str());
    const juce::File root = path.isEmpty() ? juce::File()
                            : juce::File::isAbsolutePath(path)
                                ? juce::File(path)
                                : juce::File::getCurrentWorkingDirectory().getChildFile(path);
    if (path.isNotEmpty() && root.exists()) {
        // The wildcard match follows the platform's letter-case rules, so take
        // every file and compare the extension ignoring case instead.
        auto files = root.findChildFiles(juce::File::findFiles, true, "*");
        // A fixed order decides which of two packages of one model wins.
        files.sort();
        for (const juce::File& file : files) {
            if (!file.hasFileExtension(".lpk"))
                continue;
            // Logs and skips a package that cannot be used: one bad file never
            // stops the others.
            if (auto module = tryLoadLoudspeakerPackage(file.getFullPathName().toStdString()))
                m_models[module->getFamily()][module->getName()] = std::move(module);
        }
    }
    if (m_models.empty()) {
        juce::Logger::outputDebugString(path);
        juce::Logger::outputDebugString("No loudspeaker files found!");
    }
}

std::shared_ptr<LoudspeakerImpl> LoudspeakerRegistry::createLoudspeaker(const std::string& modelName) const
{
    if (modelName.empty())
        return nullptr;
    for (const auto& [family, models] : m_models) {
        const auto it = models.find(modelName);
        if (it != models.end() && it->second)
            return std::make_shared<LoudspeakerImpl>(*it->second);
    }
    return nullptr;
}

std::shared_ptr<LoudspeakerCluster> createLoudspeakerCluster()
{
    return std::make_shared<LoudspeakerClusterImpl>();
}

} // namespace quanvel::acoustics
