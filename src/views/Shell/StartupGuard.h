#pragma once

#include <functional>

namespace quanvel {

// Runs the program (start-up, main window, event loop) and then shuts the
// application object down. An exception that escapes run does not abort the
// process: it is written to the log and to standard error, shown in a message
// box while the application object exists, and the result is -1.
int runGuarded(const std::function<int()>& run);

} // namespace quanvel
