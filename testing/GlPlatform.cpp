// Linked into every test program that draws with OpenGL: run directly (not
// by ctest, which sets the same), such a program still draws on X where
// there is one (Xvfb or a desktop), and with llvmpipe at one vector width, so
// that the control images match on every CPU. Without X (the build listing
// the tests) the offscreen platform serves. Set before main, ahead of any
// toolkit or Mesa call; variables already set win.
#include "testing/AddressSanitizer.h"

#include <xcb/xcb.h>

#ifdef QUANVEL_ASAN
#include <dlfcn.h>
#endif

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>

namespace {

// A connection of the process's own, open until it ends. Xvfb starts afresh
// whenever its last client leaves, and a test process that connects just
// then is refused now and then: the toolkit then aborts before the first
// test. Connecting here waits for the server to take a client (up to ten
// seconds), and holding the connection keeps it from starting afresh under
// the toolkit's own.
struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
std::unique_ptr<xcb_connection_t, Disconnect> heldDisplay;

void holdDisplay()
{
    const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection) == 0) {
            heldDisplay.reset(connection);
            return;
        }
        xcb_disconnect(connection);
        if (std::chrono::steady_clock::now() > give)
            return; // the toolkit reports it
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

#ifdef QUANVEL_ASAN
// Mesa's driver, loaded for good before the toolkit loads it: unloaded when
// the last context goes, before the leak check at exit, it would turn what
// its globals still hold into leaks.
const bool kMesaDriverKept = [] {
    dlopen(QUANVEL_MESA_DRIVER, RTLD_LAZY | RTLD_NODELETE);
    return true;
}();
#endif

const bool kGlEnvironment = [] {
    if (std::getenv("DISPLAY") != nullptr) {
        setenv("QT_QPA_PLATFORM", "xcb", 0);
        if (std::string_view(std::getenv("QT_QPA_PLATFORM")) == "xcb")
            holdDisplay();
    }
    setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
    return true;
}();

} // namespace
