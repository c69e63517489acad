#pragma once

// Leak suppressions for programs that run Qt on the offscreen platform under
// AddressSanitizer: the tests, and our tools that draw with Qt at build time.
// Include it in exactly one file of the program (the one with main()).

#if defined(__SANITIZE_ADDRESS__)
#define QUANVEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUANVEL_ASAN 1
#endif
#endif

#ifdef QUANVEL_ASAN
// The offscreen platform plugin never frees its screen objects; that is Qt's
// own leak, not ours.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n";
}
#endif
