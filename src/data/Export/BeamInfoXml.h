#pragma once

// The beam-information document of one beam-steered array: the array's pitch,
// name, note and module count, and for every beam its shape and the delay and
// gain the engine computed for each driver. The DSP design application reads
// it as the only description of the array, so its element order, attribute
// order and number formats are fixed.

#include <QString>

#include <memory>

namespace quanvel {

class BeamSpeakerClusterNode;

// Appends the document to text; an empty node leaves text as it was.
void writeBeamInfoXml(QString& text, const std::shared_ptr<BeamSpeakerClusterNode>& node);

} // namespace quanvel
