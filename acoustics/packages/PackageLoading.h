#pragma once

#include <memory>
#include <string>

namespace quanvel::acoustics {

class LoudspeakerImpl;

/// Loads one package for a folder scan: one unusable package must never stop the
/// others, so every failure (no usable description, a damaged or hostile entry,
/// an out-of-range angle, an allocation failure) is caught here, logged through
/// juce::Logger as "Loudspeaker package <file name> skipped: <reason>", and
/// answered with an empty pointer.
std::shared_ptr<LoudspeakerImpl> tryLoadLoudspeakerPackage(const std::string& path);

} // namespace quanvel::acoustics
