/*
 * Hands out process-wide identifiers from one atomic counter, starting at 0.
 */
#include "src/data/Scene/HasUniqueId.h"

namespace quanvel {

std::uint64_t HasUniqueId::nextId()
{
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add(1);
}

} // namespace quanvel
