#pragma once

// QUANVEL_ASAN: defined where this unit is compiled with AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
#define QUANVEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUANVEL_ASAN 1
#endif
#endif
