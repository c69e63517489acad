#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace quanvel::acoustics {

class LoudspeakerImpl;

/// The loudspeaker models read from the package files of folder trees, keyed by
/// family and model name, with the file each came from. A package that cannot be
/// used is logged and skipped; a later package of a model already held replaces
/// it, and the log names both files, so that a stray copy cannot change every
/// design unnoticed.
class PackageCatalogue
{
public:
    using Models = std::map<std::string, std::map<std::string, std::shared_ptr<LoudspeakerImpl>>>;

    /// Reads every ".lpk" file (any letter case) of the folder and its subfolders,
    /// in path order. A folder named like a package is logged and skipped. Linked
    /// folders are followed, each folder read once however many links lead to
    /// it; a link back to a folder that holds it is logged and not followed.
    void addFolder(const std::string& folder);

    /// family -> model name -> prototype
    const Models& getModels() const { return m_models; }

private:
    void add(std::shared_ptr<LoudspeakerImpl> module, const std::string& file);

    Models m_models;
    std::map<std::pair<std::string, std::string>, std::string> m_files;
};

} // namespace quanvel::acoustics
