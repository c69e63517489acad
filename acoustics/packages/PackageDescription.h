#pragma once

#include "acoustics/packages/ZipFile.h"

#include <memory>
#include <string>

namespace juce {
class XmlElement;
}

namespace quanvel::acoustics {

class LoudspeakerImpl;

/// Reads one package (its "Main.xml", acoustic model and EQ tables) into a new
/// module prototype; empty when the package holds no usable description (reason,
/// when given, then says why). Throws std::invalid_argument for a mounting point
/// angle out of range and passes on the acoustic model reader's errors (see
/// readAcousticModel). A model entry without usable drivers, or with a driver
/// that names a directivity table or transformer the model lacks, gives empty; an
/// EQ table with unusable values is logged and left out (no EQ for that algorithm).
std::shared_ptr<LoudspeakerImpl> loadLoudspeakerPackage(const std::string& path, std::string* reason = nullptr);

/// The same over an archive that is already open.
std::shared_ptr<LoudspeakerImpl> loadLoudspeakerArchive(ZipFile& archive, std::string* reason = nullptr);

/// The folder prefix of the entry named inside element: the "path" attributes
/// from root down to element, "\" turned into "/", ending in "/" when not empty.
std::string entryPathPrefix(const juce::XmlElement& root, const juce::XmlElement& element);

bool readBOM(const juce::XmlElement* bomElement, LoudspeakerImpl* module);
bool readBeams(ZipFile& archive, const juce::XmlElement& root, const juce::XmlElement* beams, LoudspeakerImpl* module);
bool readConnections(const juce::XmlElement* connections, LoudspeakerImpl* module);

} // namespace quanvel::acoustics
