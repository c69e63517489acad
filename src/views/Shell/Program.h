#pragma once

namespace quanvel {

// The whole run of the program from the process arguments, guarded: the
// start-up steps, the main window, the project named at start, the theme and
// tool-bar position broadcast once, the window shown and the event loop; then
// the window destroyed and the application object shut down. The event
// loop's result, or -1 when start-up was refused or failed.
int runProgram(int& argc, char** argv);

} // namespace quanvel
