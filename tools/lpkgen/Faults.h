#pragma once

#include "tools/lpkgen/PackageSpec.h"

#include <string>
#include <vector>

namespace quanvel::lpkgen {

/// A damaged variant of the standard package, for the tests of the readers.
struct Fault
{
    std::string name;   ///< the variant's file is "Pyxo10-<name>.lpk"
    std::string damage; ///< what is wrong with it
};

const std::vector<Fault>& faults();

/// The standard package with one fault, its directivity at the resolution given;
/// throws std::invalid_argument for an unknown fault name.
PackageSpec brokenPackage(const std::string& fault, float resolutionDegrees = 5.0f);

} // namespace quanvel::lpkgen
