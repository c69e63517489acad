#pragma once

#include "acoustics/packages/PackageCatalogue.h"

#include <memory>
#include <string>

namespace quanvel::acoustics {

class LoudspeakerImpl;
class LoudspeakerCluster;

// The process-wide catalogue of loudspeaker models read from the package files
// of the "Loudspeakers" folder. Callers get deep copies of the registered
// models, never the models themselves.
class LoudspeakerRegistry
{
public:
    static LoudspeakerRegistry& getInstance();

    // Registers the module of every ".lpk" file (any letter case) in the folder
    // and its subfolders. A package that cannot be used is logged and skipped; a
    // later package of a model already registered replaces it, with a warning.
    void loadFolder(const std::string& folder);

    // A new deep copy of a registered model, or empty.
    std::shared_ptr<LoudspeakerImpl> createLoudspeaker(const std::string& modelName) const;

private:
    LoudspeakerRegistry() = default;

    PackageCatalogue m_catalogue;
};

// A new, empty loudspeaker array.
std::shared_ptr<LoudspeakerCluster> createLoudspeakerCluster();

} // namespace quanvel::acoustics
