// Fuzzes the package description reader with "Main.xml" texts, inside an archive
// that also holds a small acoustic model and the EQ tables of the standard
// package, so that the entries a description names can be found. Whatever the
// text, the loader must give a module, no module, or one of its documented errors.

#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/packages/PackageDescription.h"
#include "acoustics/packages/PackageError.h"

#include "tools/lpkgen/Pyxo10.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <stdexcept>

using namespace quanvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A coarse grid and a small spiral table keep each run fast (the standard
    // spiral table alone takes most of a run to parse); entries are stored.
    static const lpkgen::PackageSpec base = [] {
        lpkgen::PackageSpec p = lpkgen::pyxo10::package(30.0f);
        const std::string spiral = "<Root><Modules count=\"1\"><IncidentAngle>0\n<OpenAngle>20\n"
                                   "<Distance meter=\"10\"><LowCutFreq>2500</LowCutFreq><Tilt>1.5</Tilt>"
                                   "<BoostOrCut>-1</BoostOrCut></Distance></OpenAngle></IncidentAngle></Modules></Root>";
        p.find(lpkgen::pyxo10::spiralEntry)->bytes.assign(spiral.begin(), spiral.end());
        return p;
    }();

    lpkgen::PackageSpec package = base;
    package.find(lpkgen::pyxo10::mainEntry)->bytes.assign(data, data + size);
    const auto bytes = lpkgen::packageBytes(package, 0);
    acoustics::ZipFile archive(std::make_unique<juce::MemoryInputStream>(bytes.data(), bytes.size(), false));
    try
    {
        if (auto module = acoustics::loadLoudspeakerArchive(archive))
        {
            acoustics::LoudspeakerImpl copy(*module);
            copy.getBoundingBox();
        }
    }
    catch (const std::invalid_argument&)
    {
    }
    catch (const acoustics::PackageError&)
    {
    }
    return 0;
}
