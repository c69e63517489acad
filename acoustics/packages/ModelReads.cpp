#include "acoustics/packages/ModelReads.h"

#include <algorithm>
#include <vector>

namespace quanvel::acoustics {

std::string readModelString(ZipFile::ZipStream& stream)
{
    const int32_t n = stream.readInt();
    if (n < 0)
    {
        stream.markDamaged("negative text length " + std::to_string(n));
        return {};
    }
    // Allocate only what the entry can still deliver; a longer length is damage
    // (the read below marks it) and its text ends where the data ends.
    const auto available = int32_t(std::min<int64_t>(n, stream.getRemaining()));
    std::vector<char> bytes(size_t(available) + 1, '\0');
    stream.read(bytes.data(), available);
    if (n > available)
        stream.markDamaged("text length " + std::to_string(n) + " beyond the end of the entry");
    return std::string(bytes.data());
}

} // namespace quanvel::acoustics
