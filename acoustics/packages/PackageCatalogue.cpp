#include "acoustics/packages/PackageCatalogue.h"

#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/packages/PackageLoading.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

namespace quanvel::acoustics {
namespace {

namespace fs = std::filesystem;

fs::path realPath(const juce::File& file)
{
    std::error_code error;
    fs::path real = fs::canonical(fs::path(file.getFullPathName().toStdString()), error);
    return error ? fs::path() : real;
}

/// Whether inner is outer or lies within it; both real paths.
bool holds(const fs::path& outer, const fs::path& inner)
{
    return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first == outer.end();
}

/// Every entry of a folder tree, linked folders followed. Each folder is read
/// once, by its real path, however many links lead to it; a link back to a
/// folder that holds it is not followed, and said so once: followed, it nests
/// the tree in itself until the path is too long to open.
class FolderWalk
{
public:
    juce::Array<juce::File> entries;

    void read(const juce::File& folder, const fs::path& real)
    {
        m_read.insert(real);
        m_open.push_back(real);
        auto children = folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*");
        // Which of two links to one folder names it must not depend on the
        // order the file system lists them in.
        children.sort();
        for (const juce::File& child : children)
        {
            entries.add(child);
            if (!child.isDirectory())
                continue;
            const fs::path target = realPath(child);
            if (target.empty())
                continue;
            if (std::any_of(m_open.begin(), m_open.end(), [&](const fs::path& open) { return holds(target, open); }))
            {
                juce::Logger::writeToLog("Warning: the link " + child.getFullPathName() +
                                         " in a loudspeaker folder is not followed: it leads back to " +
                                         juce::String::fromUTF8(target.c_str()) + ", a folder that holds it");
                continue;
            }
            if (m_read.count(target) == 0)
                read(child, target);
        }
        m_open.pop_back();
    }

private:
    std::set<fs::path> m_read;
    std::vector<fs::path> m_open; ///< the folders being read, outermost first
};

} // namespace

void PackageCatalogue::addFolder(const std::string& folder)
{
    const juce::String path = juce::String::fromUTF8(folder.c_str());
    if (path.isEmpty())
        return;
    const juce::File root = juce::File::isAbsolutePath(path) ? juce::File(path)
                                                             : juce::File::getCurrentWorkingDirectory().getChildFile(path);
    const fs::path real = realPath(root);
    if (real.empty() || !root.isDirectory())
        return;
    // The wildcard match follows the platform's letter-case rules, so take every
    // entry and compare the extension ignoring case instead.
    FolderWalk walk;
    walk.read(root, real);
    auto& found = walk.entries;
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
