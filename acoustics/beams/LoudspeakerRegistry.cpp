/*
 * Holds the one process-wide loudspeaker catalogue and hands out models from it. loadFolder adds a
 * folder's packages to the catalogue, createLoudspeaker looks up a model name and copies what it
 * finds, and createLoudspeakerCluster builds an empty array.
 */
#include "acoustics/beams/LoudspeakerRegistry.h"

#include "acoustics/beams/LoudspeakerClusterImpl.h"
#include "acoustics/packages/LoudspeakerImpl.h"

#include <juce_core/juce_core.h>

namespace quanvel::acoustics {

LoudspeakerRegistry& LoudspeakerRegistry::getInstance()
{
    // A function-local static is built on the first call, and C++ makes that first initialisation
    // thread-safe.
    static LoudspeakerRegistry registry;
    return registry;
}

void LoudspeakerRegistry::loadFolder(const std::string& folder)
{
    m_catalogue.addFolder(folder);
    // The test covers the whole catalogue, so a folder that adds nothing is logged only while no
    // earlier folder has added models either.
    if (m_catalogue.getModels().empty()) {
        juce::Logger::outputDebugString(juce::String::fromUTF8(folder.c_str()));
        juce::Logger::outputDebugString("No loudspeaker files found!");
    }
}

std::shared_ptr<LoudspeakerImpl> LoudspeakerRegistry::createLoudspeaker(const std::string& modelName) const
{
    if (modelName.empty())
        return nullptr;
    // The first family that holds the name wins; a null entry is skipped and the search goes on.
    for (const auto& [family, models] : m_catalogue.getModels()) {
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
