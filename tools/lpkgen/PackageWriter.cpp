/*
 * Packs a PackageSpec into a zip archive in memory with juce::ZipFile::Builder, one entry per spec
 * entry in list order. It can also write that archive to a file after creating the file's parent
 * folder.
 */
#include "tools/lpkgen/PackageSpec.h"

#include <juce_core/juce_core.h>

namespace quanvel::lpkgen {

// Linear search that returns the first entry with that name, or nullptr. The pointer goes stale if
// entries is reallocated.
EntrySpec* PackageSpec::find(const std::string& name)
{
    for (auto& e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

std::vector<char> packageBytes(const PackageSpec& package, int compressionLevel)
{
    juce::ZipFile::Builder builder;
    // A fixed date keeps the archives reproducible; any date after 1980 opens.
    const juce::Time date(2024, 0, 15, 12, 0, 0, 0, false);
    for (const auto& entry : package.entries)
        builder.addEntry(new juce::MemoryInputStream(entry.bytes.data(), entry.bytes.size(), true), compressionLevel,
                         juce::String::fromUTF8(entry.name.c_str()), date);
    juce::MemoryOutputStream out;
    builder.writeToStream(out, nullptr);
    const auto* p = static_cast<const char*>(out.getData());
    return std::vector<char>(p, p + out.getDataSize());
}

bool writePackage(const PackageSpec& package, const juce::File& file)
{
    const auto bytes = packageBytes(package);
    // Also succeeds when the folder already exists.
    if (!file.getParentDirectory().createDirectory())
        return false;
    return file.replaceWithData(bytes.data(), bytes.size());
}

} // namespace quanvel::lpkgen
