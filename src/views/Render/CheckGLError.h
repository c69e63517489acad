#pragma once

namespace quanvel::opengl {

// Reads and reports every pending OpenGL error of the current context, as
// "OpenGL error <code>" to the debug stream and the log. Only the first check
// that finds errors reports them: after that the process stays quiet, so a
// broken driver cannot flood the log at every frame. Without a current
// context it does nothing.
void CheckGLError();

} // namespace quanvel::opengl
