#pragma once

#include "tools/lpkgen/DescriptionSpec.h"
#include "tools/lpkgen/ModelSpec.h"
#include "tools/lpkgen/PackageSpec.h"

#include <string>

namespace quanvel::lpkgen::pyxo10 {

// The standard module that the rest of the system expects: the model name every
// array, export and project refers to, twelve drivers each on its own amplifier
// channel, stacked over a module 0.984 m high (the height the beam geometry
// assumes), a "below" mounting point named after the model, beam algorithms 1 to 3
// and at most two beams.

inline const std::string modelName = "Pyxo10";
constexpr float moduleHeight = 0.984f;
constexpr int driverCount = 12;
inline const std::string mainEntry = "Main.xml";
inline const std::string modelEntry = "Acoustics/Pyxo10.spm";
inline const std::string spreadEntry = "Acoustics/EQ/SpreadEQ.xml";
inline const std::string spiralEntry = "Acoustics/EQ/SpiralEQ.xml";

/// Written into the package description so that an installed copy can be told
/// apart from a foreign package and brought up to date (scripts/run). Raise the
/// number whenever the package's content changes. Earlier generators wrote no
/// version: their packages had the outline from z = 0 to the module height.
inline const std::string generatorVersion = "lpkgen 2";

/// The acoustic model; the standard package uses 5-degree directivity, coarser
/// grids make small models for fuzzing.
ModelSpec model(float resolutionDegrees = 5.0f);
DescriptionSpec description();
std::string spreadTable();
std::string spiralTable();

/// The complete standard package.
PackageSpec package(float resolutionDegrees = 5.0f);

/// Broadband on-axis sensitivity of one driver in dB SPL at 1 W, 1 m.
constexpr double sensitivity = 88.0;

/// The driver's on-axis level at 1 W, 1 m in dB SPL in the third-octave band of a
/// centre frequency; summed as powers over the 28 bands it is the sensitivity.
double onAxisLevel(double frequency);
/// Full drive as a power ratio above the 1 W of the band levels.
double driveHeadroom();
/// The driver's attenuation in dB (positive = quieter) at a polar angle in degrees
/// from its axis, for one third-octave band.
double attenuation(double polarDegrees, double bandCentre);

} // namespace quanvel::lpkgen::pyxo10
