// The pipeline tests with the real engine make the application object, which
// owns engine 0 and the engine-side message handler, and shut it down in the
// application's order. Home and XDG folders are the test's own.
#include "src/data/tests/QtLeakSuppressions.h"
#include "src/data/tests/TestEnvironment.h"
#include "src/views/VelkorApp.h"

#include <gtest/gtest.h>

namespace {
int g_argc = 1;
char g_program[] = "spl_pipeline_tests";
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
