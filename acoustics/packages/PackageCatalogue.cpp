#include "acoustics/packages/PackageCatalogue.h"

#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/packages/PackageLoading.h"

#include <juce_core/juce_core.h>

namespace quanvel::acoustics {

void PackageCatalogue::addFolder(const std::string& folder)
{
    const juce::String path = juce::String::fromUTF8(folder.c_str());
    if (path.isEmpty())
        return;
    const juce::File root = juce::File::isAbsolutePath(path) ? juce::File(path)
                                                             : juce::File::getCurrentWorkingDirectory().getChildFile(path);
    if (!root.exists())
        return;
    // The wildcard match follows the platform's letter-case rules, so take every
    // entry and compare the extension ignoring case instead.
    auto found = root.findChildFiles(juce::File::findFilesAndDirectories, true, "*");
    // A fixed order decides which of two packages of one model wins.
    found.sort();
    for (const juce::File& file : found)
    {
        if (!file.hasFileExtension(".lpk"))
            continue;
        if (file.isDirectory())
        {
            juce::Logger::writeToLog("Loudspeaker package " + file.getFullPathName() +
                                     " skipped: it is a folder, not a package file");
            continue;
        }
        // Logs and skips a package that cannot be used: one bad file never stops
        // the others.
        if (auto module = tryLoadLoudspeakerPackage(file.getFullPathName().toStdString()))
            add(std::move(module), file.getFullPathName().toStdString());
    }
}

void PackageCatalogue::add(std::shared_ptr<LoudspeakerImpl> module, const std::string& file)
{
    const auto key = std::make_pair(module->getFamily(), module->getName());
    const auto earlier = m_files.find(key);
    // Reading the same folder again is no stray copy: only another file warns.
    if (earlier != m_files.end() && earlier->second != file)
        juce::Logger::writeToLog(juce::String::fromUTF8(("Warning: loudspeaker model \"" + key.second +
                                                         "\" of family \"" + key.first + "\" in " + file +
                                                         " replaces the one in " + earlier->second)
                                                            .c_str()));
    m_files[key] = file;
    m_models[key.first][key.second] = std::move(module);
}

} // namespace quanvel::acoustics
