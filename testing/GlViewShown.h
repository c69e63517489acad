#pragma once

// A view shown under X is ready for the real mouse once it is exposed and
// draws with a valid OpenGL context.

#include "src/views/Render/VenueView3D.h"

#include <QOpenGLContext>
#include <QTest>

#include <gtest/gtest.h>

namespace quanvel::test {

inline ::testing::AssertionResult shownWithContext(view::VenueView3D& v)
{
    if (!QTest::qWaitForWindowExposed(&v))
        return ::testing::AssertionFailure() << "the view was never exposed";
    if (!QTest::qWaitFor([&] { return v.context() != nullptr && v.isRepaintTimerActive(); }, 5000))
        return ::testing::AssertionFailure() << "the view never initialised OpenGL";
    if (!v.context()->isValid())
        return ::testing::AssertionFailure() << "no OpenGL context (run under X with Mesa, e.g. xvfb-run)";
    return ::testing::AssertionSuccess();
}

} // namespace quanvel::test
