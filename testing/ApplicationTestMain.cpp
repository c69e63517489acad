// Tests with the real engine (the SPL map pipeline, the tabs and their adapters)
// make the application object, which owns engine 0 and the engine-side message
// handler, and shut it down in the application's order. Home and XDG folders are the test's own.
#include "src/views/Shell/VelkorApp.h"
#include "testing/QtLeakSuppressions.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {
int g_argc = 1;
char g_program[] = "application_tests";
char* g_argv[] = {g_program, nullptr};
} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!quanvel::test::useTemporaryHome(home))
        return 2;
    ::testing::InitGoogleTest(&argc, argv);
    quanvel::VelkorApp::create(g_argc, g_argv);
    if (!quanvel::VelkorApp::instance() || !quanvel::VelkorApp::instance()->initialize())
        return 3;
    const int result = RUN_ALL_TESTS();
    quanvel::VelkorApp::shutdown(quanvel::VelkorApp::instance());
    return result;
}
