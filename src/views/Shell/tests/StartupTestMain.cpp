// The start-up tests make the application object themselves: the process has
// no other toolkit application. Home and XDG folders are the test's own.
#include "src/views/Shell/tests/StartupTestApp.h"
#include "src/views/Shell/VelkorApp.h"
#include "testing/QtLeakSuppressions.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {
int g_argc = 1;
char g_program[] = "startup_tests";
char* g_argv[] = {g_program, nullptr};
} // namespace

void quanvel::test::ensureApplication()
{
    VelkorApp::create(g_argc, g_argv);
}

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!quanvel::test::useTemporaryHome(home))
        return 2;
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    quanvel::test::ensureApplication();
    const int result = RUN_ALL_TESTS();
    quanvel::VelkorApp::shutdown(quanvel::VelkorApp::instance());
    return result;
}
