#pragma once

#include "acoustics/packages/ZipFile.h"

#include <memory>

namespace quanvel::acoustics {

class LoudspeakerImpl;

/// Reads the acoustic model entry (header, transformers, directivity tables,
/// drivers, outline faces) into module; the stream is consumed on every path.
/// False when stream or module is missing (module untouched), true otherwise.
///
/// Throws std::invalid_argument for an unlisted face record type ("Invalid dxf
/// type") and for a directivity resolution outside 0.1 to 90 degrees ("Invalid
/// arguments Polar::ctor"), and PackageError for an entry that is damaged: a
/// length, count or grid that runs past its end or overflows, a negative text
/// length, non-finite geometry or levels, or a directivity table that could not be
/// built. A damaged entry leaves module in an unspecified state: discard it.
bool readAcousticModel(std::unique_ptr<ZipFile::ZipStream> stream, LoudspeakerImpl* module);

} // namespace quanvel::acoustics
