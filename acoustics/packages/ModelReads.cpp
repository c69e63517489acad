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

ValueArray readModelFloats(ZipFile::ZipStream& stream, unsigned count)
{
    const auto fit = uint64_t(stream.getRemaining()) / 4;
    if (count > fit)
    {
        stream.markDamaged(std::to_string(count) + " values beyond the end of the entry");
        ValueArray held(fit);
        for (auto& v : held)
            v = stream.readFloat();
        stream.skip(stream.getRemaining());
        return held;
    }
    ValueArray values(count);
    for (auto& v : values)
        v = stream.readFloat();
    return values;
}

ValueArray readModelPoints(ZipFile::ZipStream& stream)
{
    const int32_t n = stream.readInt();
    if (n <= 0)
        return {};
    // 3n may pass 2^32; any such count lies far beyond the end of an entry.
    const uint64_t values = uint64_t(n) * 3;
    return readModelFloats(stream, unsigned(std::min<uint64_t>(values, 0xffffffffu)));
}

} // namespace quanvel::acoustics
