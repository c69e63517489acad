/*
 * Drains the current context's OpenGL error queue, reporting only in the first call that finds
 * errors.
 */
#include "src/views/Render/CheckGLError.h"

#include "src/data/Logging/TidewellLogger.h"

#include <QDebug>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <atomic>

namespace quanvel::opengl {

namespace {
// Shared by every thread; once set, every later call returns before reading any errors.
std::atomic<bool> errorReported{false};
}

void CheckGLError()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (context == nullptr || errorReported.load())
        return;
    QOpenGLFunctions* gl = context->functions();
    if (gl == nullptr)
        return;
    // glGetError hands back one error code per call, so the loop reads until GL_NO_ERROR and logs
    // each code of that first batch.
    for (GLenum code = gl->glGetError(); code != GL_NO_ERROR; code = gl->glGetError()) {
        errorReported.store(true);
        const QString text = QStringLiteral("OpenGL error %1").arg(code);
        qDebug().noquote() << text;
        TidewellLogger::instance().log(LogLevel::Error, text);
    }
}

} // namespace quanvel::opengl
