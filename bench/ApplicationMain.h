#pragma once

// The main of the benchmarks that run with the application object: its home,
// settings and logs are a folder of the run's own, and the views draw on a
// display with OpenGL.
#include "src/views/Shell/VelkorApp.h"
#include "testing/TestEnvironment.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <thread>

namespace quanvel::bench {

// Runs every benchmark asked for, then `afterRuns` (summaries, and letting go
// of what must go before the application object), still with the application.
inline int runWithApplication(int argc, char** argv, const std::function<void()>& afterRuns = {})
{
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (!test::useTemporaryHome(home))
        return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    int appArgc = 1;
    char* appArgv[] = {argv[0], nullptr};
    VelkorApp::create(appArgc, appArgv);
    benchmark::RunSpecifiedBenchmarks();
    if (afterRuns)
        afterRuns();
    std::printf("logical processors: %u\n", std::thread::hardware_concurrency());
    VelkorApp::shutdown(VelkorApp::instance());
    benchmark::Shutdown();
    return 0;
}

} // namespace quanvel::bench
