#pragma once

// The application-side benchmarks run with the standard loudspeaker package:
// from the folder QUANVEL_LOUDSPEAKERS names, else the one the build writes
// beside the benchmark programs.
#include "acoustics/beams/LoudspeakerRegistry.h"

#include <QCoreApplication>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace quanvel::bench {

inline std::string loudspeakerFolder()
{
    if (const char* folder = std::getenv("QUANVEL_LOUDSPEAKERS"))
        return folder;
    return QCoreApplication::applicationDirPath().toStdString() + "/../Loudspeakers";
}

// Throws when the folder holds no "Pyxo10", so that no figure is taken of a
// venue without loudspeakers.
inline void loadStandardPackage()
{
    auto& registry = acoustics::LoudspeakerRegistry::getInstance();
    registry.loadFolder(loudspeakerFolder());
    if (!registry.createLoudspeaker("Pyxo10"))
        throw std::runtime_error("no Pyxo10 package in " + loudspeakerFolder());
}

} // namespace quanvel::bench
