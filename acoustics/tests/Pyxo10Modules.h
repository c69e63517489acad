#pragma once

// Real modules for the beam and array tests: copies of the standard "Pyxo10"
// model from the package that the build generates.

#include "acoustics/beams/LoudspeakerClusterImpl.h"
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "acoustics/packages/LoudspeakerImpl.h"

#include "tools/lpkgen/DescriptionSpec.h"
#include "tools/lpkgen/PackageSpec.h"
#include "tools/lpkgen/Pyxo10.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

namespace quanvel::acoustics::testing {

inline std::shared_ptr<LoudspeakerImpl> makePyxo10()
{
    static const bool loaded = [] {
        LoudspeakerRegistry::getInstance().loadFolder(QUANVEL_LPK_STANDARD_DIR);
        return true;
    }();
    (void)loaded;
    return LoudspeakerRegistry::getInstance().createLoudspeaker("Pyxo10");
}

// An array of n stacked Pyxo10 modules.
inline std::shared_ptr<LoudspeakerClusterImpl> makeArray(unsigned modules)
{
    auto cluster = std::make_shared<LoudspeakerClusterImpl>();
    for (unsigned i = 0; i < modules; ++i)
        cluster->connectComponent(makePyxo10());
    return cluster;
}

// Writes the standard package with another family or model name in its
// description, and another maximum beam count when one is given; false when it
// cannot be written.
inline bool writePyxo10Variant(const juce::File& file, const std::string& family,
                               const std::string& name, const std::string& maxBeams = {})
{
    namespace pyxo10 = lpkgen::pyxo10;
    lpkgen::PackageSpec p = pyxo10::package();
    lpkgen::DescriptionSpec d = pyxo10::description();
    d.family = family;
    d.name = name;
    if (!maxBeams.empty())
        d.maxBeams = maxBeams;
    const std::string xml = lpkgen::writeDescription(d);
    p.find(pyxo10::mainEntry)->bytes.assign(xml.begin(), xml.end());
    return file.getParentDirectory().createDirectory() && lpkgen::writePackage(p, file);
}

} // namespace quanvel::acoustics::testing
