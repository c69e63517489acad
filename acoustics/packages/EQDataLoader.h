#pragma once

#include "acoustics/packages/IEQData.h"
#include "acoustics/packages/ZipFile.h"

#include <memory>
#include <string>

namespace quanvel::acoustics {

/// The EQ table of algorithm kind (1 spread, 3 spiral) from its package entry;
/// empty for kinds without a table, a missing entry, a parse failure or a
/// document element other than "Root". The stream is consumed.
std::shared_ptr<IEQData> loadEQData(int kind, std::unique_ptr<ZipFile::ZipStream> stream);

/// Why a loaded table cannot be used, or empty when it can: every value must be
/// a finite number and every Tilt (the shelf's shape) must lie within 0 to 10,
/// the range the shelf filter accepts.
std::string findUnusableEQValue(const IEQData& data);

} // namespace quanvel::acoustics
