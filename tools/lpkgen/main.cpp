// lpkgen: writes our own loudspeaker packages.
//
//   lpkgen --out DIR      the standard package DIR/Pyxo10.lpk
//   lpkgen --faults DIR   one damaged variant per fault, DIR/Pyxo10-<fault>.lpk
//   lpkgen --seeds DIR    the raw description and model entries of all of them,
//                         DIR/main/<name>.xml and DIR/model/<name>.spm (fuzzing seeds:
//                         with coarse 20- and 30-degree grids every model is complete
//                         within the fuzzers' 32 KB inputs, so it is fuzzed whole)
//   lpkgen --list         the faults and what each damages

#include "tools/lpkgen/Faults.h"
#include "tools/lpkgen/Pyxo10.h"

#include <juce_core/juce_core.h>

#include <iostream>

using namespace quanvel::lpkgen;

namespace {
juce::File directory(const char* arg)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(arg);
}

bool write(const PackageSpec& package, const juce::File& file)
{
    if (writePackage(package, file))
        return true;
    std::cerr << "lpkgen: cannot write " << file.getFullPathName() << "\n";
    return false;
}

// The fuzzers cut longer inputs short, so a larger seed would only ever be
// fuzzed in part (scripts/fuzz sets the same length).
constexpr size_t maxSeedBytes = 32 * 1024;

bool writeSeeds(const PackageSpec& package, const std::string& stem, const juce::File& dir)
{
    bool ok = true;
    for (const auto& entry : package.entries)
    {
        juce::File target;
        if (entry.name == pyxo10::mainEntry)
            target = dir.getChildFile("main").getChildFile(stem + ".xml");
        else if (entry.name == pyxo10::modelEntry)
            target = dir.getChildFile("model").getChildFile(stem + ".spm");
        else
            continue;
        if (entry.bytes.size() > maxSeedBytes)
        {
            std::cerr << "lpkgen: seed " << target.getFileName() << " left out: " << entry.bytes.size() << " bytes\n";
            continue;
        }
        ok = target.getParentDirectory().createDirectory() && target.replaceWithData(entry.bytes.data(), entry.bytes.size()) && ok;
    }
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: lpkgen --out DIR | --faults DIR | --seeds DIR | --list\n";
        return 2;
    }
    bool ok = true;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--list")
        {
            for (const auto& f : faults())
                std::cout << f.name << "\t" << f.damage << "\n";
            continue;
        }
        if (i + 1 >= argc)
        {
            std::cerr << "lpkgen: " << option << " needs a folder\n";
            return 2;
        }
        const juce::File dir = directory(argv[++i]);
        if (option == "--out")
            ok = write(pyxo10::package(), dir.getChildFile(pyxo10::modelName + ".lpk")) && ok;
        else if (option == "--faults")
            for (const auto& f : faults())
                ok = write(brokenPackage(f.name), dir.getChildFile(pyxo10::modelName + "-" + f.name + ".lpk")) && ok;
        else if (option == "--seeds")
        {
            ok = writeSeeds(pyxo10::package(20.0f), pyxo10::modelName + "-20deg", dir) && ok;
            ok = writeSeeds(pyxo10::package(30.0f), pyxo10::modelName, dir) && ok;
            for (const auto& f : faults())
                ok = writeSeeds(brokenPackage(f.name, 30.0f), pyxo10::modelName + "-" + f.name, dir) && ok;
        }
        else
        {
            std::cerr << "lpkgen: unknown option " << option << "\n";
            return 2;
        }
    }
    return ok ? 0 : 1;
}
