#pragma once
// The instruction sets a test compares its results on.

#include "acoustics/core/SimdTarget.h"

#include <cstdint>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUANVEL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUANVEL_SANITIZED 1
#endif
#endif

namespace quanvel::acoustics::testing {

// Every one this processor runs, except under a sanitizer, whose checks of
// memory and threads no instruction set changes and whose slowness would make
// every further one costly: there only the one in use.
inline std::vector<std::int64_t> simdTargetsToCompare()
{
#ifdef QUANVEL_SANITIZED
    return {simdTarget()};
#else
    return simdTargets();
#endif
}

} // namespace quanvel::acoustics::testing
