#pragma once

// The main of a test program that makes its own application objects: every
// test runs with home, XDG and temporary folders of the process's own (the
// temporary folder too, so that nothing a test writes there is shared).
#include "testing/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quanvel::test {

inline int runTestsInTemporaryHome(int& argc, char** argv)
{
    QTemporaryDir home;
    if (!useTemporaryHome(home))
        return 2;
    const QString temp = home.path() + QStringLiteral("/tmp");
    if (!QDir().mkpath(temp))
        return 2;
    qputenv("TMPDIR", temp.toUtf8());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace quanvel::test
