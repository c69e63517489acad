#pragma once

#include "acoustics/core/ValueArray.h"
#include "acoustics/packages/ZipFile.h"

#include <string>

namespace quanvel::acoustics {

// Composite reads of the acoustic model format. Reading past the end of the entry
// gives zeros (and marks the stream damaged); no read allocates more than the
// entry still holds.

/// An int32 length n followed by n bytes; the text ends at the first zero byte.
/// A negative length gives "" after the length field and marks the stream damaged.
std::string readModelString(ZipFile::ZipStream& stream);

/// count float32 values, each widened to double. A count beyond what the entry
/// holds gives only the values it holds, consumes the rest and marks the stream
/// damaged, so that a hostile count never sizes an allocation.
ValueArray readModelFloats(ZipFile::ZipStream& stream, unsigned count);

/// An int32 point count n, then n points of three float32, returned flat as
/// x0, y0, z0, x1, ...; a negative count gives no points.
ValueArray readModelPoints(ZipFile::ZipStream& stream);

} // namespace quanvel::acoustics
