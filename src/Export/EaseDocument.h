#pragma once

// The EASE GLL configuration document of one beam-steered array, built from
// the array's name, its module count and its transducer filters.

#include "acoustics/beams/TransducerFilter.h"
#include "src/Export/XglcRecords.h"

#include <string>
#include <vector>

namespace quanvel {
// The per-module transducer filters of an array, one list per module.
using EaseModuleFilters = std::vector<std::vector<acoustics::TransducerFilter>>;

// The largest real² + imaginary² over the first moduleCount module lists.
double EasePeakPower(const EaseModuleFilters& filters, int moduleCount);

// The document for an array of numModules modules (clamped to 1..3). Element i
// carries override filters only when hasModule[i] is set and filters[i] exists;
// every sample is scaled by 1 / sqrt(peak power), or written as zero when the
// array has no response at all.
XglcDocument MakeEaseDocument(const std::string& arrayName, int numModules,
                              const EaseModuleFilters& filters, const std::vector<bool>& hasModule);

// The array's name as it may stand in a file name: no separators, quotes,
// wildcards or control characters.
std::string EaseFileNamePart(const std::string& arrayName);

// The array's name as it may stand in a quoted field: no double quote, no line break.
std::string EaseQuotedName(const std::string& arrayName);

} // namespace quanvel
