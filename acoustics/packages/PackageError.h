#pragma once

#include <stdexcept>
#include <string>

namespace quanvel::acoustics {

/// A package entry that is damaged or hostile beyond what its readers accept
/// (lengths or counts past the end of the entry, sizes that overflow, values that
/// cannot be used). The package is refused as a whole.
class PackageError : public std::runtime_error
{
public:
    explicit PackageError(const std::string& reason) : std::runtime_error(reason) {}
};

} // namespace quanvel::acoustics
