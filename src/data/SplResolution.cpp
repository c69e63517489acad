/*
 * Checks an SPL map resolution against the three allowed values by exact comparison, so 0.50001 or
 * 1.5 gives false.
 */
#include "src/data/SplResolution.h"

namespace quanvel {

bool isValidSplResolution(double metres)
{
    return metres == 0.5 || metres == 1.0 || metres == 2.0;
}

} // namespace quanvel
