// Linked into every test program that draws with OpenGL: run directly (not
// by ctest, which sets the same), such a program still draws on X where
// there is one (Xvfb or a desktop), and with llvmpipe at one vector width, so
// that the control images match on every CPU. Without X (the build listing
// the tests) the offscreen platform serves. Set before main, ahead of any
// toolkit or Mesa call; variables already set win.
#include <cstdlib>

namespace {

const bool kGlEnvironment = [] {
    if (std::getenv("DISPLAY") != nullptr)
        setenv("QT_QPA_PLATFORM", "xcb", 0);
    setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
    return true;
}();

} // namespace
