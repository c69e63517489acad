#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quanvel::acoustics {

/// The package texts' integer reading: optional white space, an optional sign and
/// the digits that follow; the first other character ends the number and no digits
/// give 0. Values beyond the 32-bit range saturate instead of wrapping.
int32_t parseLeadingInt(std::string_view text);

/// The package texts' decimal reading, independent of the process locale: leading
/// white space is skipped and a text that does not begin with a number gives 0.
double parseLeadingDouble(std::string_view text);

/// The text without white space at either end.
std::string trimmed(std::string_view text);

} // namespace quanvel::acoustics
