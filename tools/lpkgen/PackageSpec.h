#pragma once

#include <string>
#include <vector>

namespace juce {
class File;
}

namespace quanvel::lpkgen {

struct EntrySpec
{
    std::string name;
    std::vector<char> bytes;
};

/// A package as the list of its archive entries, in directory order.
struct PackageSpec
{
    std::vector<EntrySpec> entries;

    EntrySpec* find(const std::string& name);
};

/// The zip archive of the package, entries deflated at compressionLevel (0 stores them).
std::vector<char> packageBytes(const PackageSpec& package, int compressionLevel = 9);

/// Writes the archive to file, replacing it; false when it cannot be written.
bool writePackage(const PackageSpec& package, const juce::File& file);

} // namespace quanvel::lpkgen
