/*
 * Builds the paths of the standard Pyxo10 package and of its faulty variants, Pyxo10-<fault>.lpk,
 * under the QUANVEL_LPK_* directories.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace quanvel::acoustics::test {

inline juce::File standardPackage()
{
    return juce::File(QUANVEL_LPK_STANDARD_DIR).getChildFile("Pyxo10.lpk");
}

inline juce::File brokenPackage(const std::string& fault)
{
    return juce::File(QUANVEL_LPK_FAULTS_DIR).getChildFile("Pyxo10-" + fault + ".lpk");
}

} // namespace quanvel::acoustics::test
