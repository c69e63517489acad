#pragma once

#include "acoustics/packages/ZipFile.h"

#include <string>

namespace quanvel::acoustics {

// Composite reads of the acoustic model format. Reading past the end of the entry
// gives zeros (and marks the stream damaged); no read allocates more than the
// entry still holds.

/// An int32 length n followed by n bytes; the text ends at the first zero byte.
/// A negative length gives "" after the length field and marks the stream damaged.
std::string readModelString(ZipFile::ZipStream& stream);

} // namespace quanvel::acoustics
