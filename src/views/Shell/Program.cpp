#include "src/views/Shell/Program.h"

#include "src/views/Adapters/AppThemeAdapter.h"
#include "src/views/Adapters/ToolbarPositionAdapter.h"
#include "src/views/Shell/MainWindow.h"
#include "src/views/Shell/Startup.h"
#include "src/views/Shell/StartupGuard.h"
#include "src/views/Shell/VelkorApp.h"

#include <QSplashScreen>

#include <memory>

namespace quanvel {

int runProgram(int& argc, char** argv)
{
    return runGuarded([&argc, argv] {
        startup::Started started = startup::start(argc, argv);
        if (started.exitCode != 0)
            return started.exitCode;
        VelkorApp* app = VelkorApp::instance();

        auto window = std::make_unique<MainWindow>();
        // A file-open event counts only when it came before this point.
        const QString project = startup::projectToOpen(app->fileToOpen(), QCoreApplication::arguments());
        if (!project.isEmpty())
            window->openProject(project);

        AppThemeAdapter::instance().handleThemeChanged();
        ToolbarPositionAdapter::instance().handlePositionChanged();

        window->show();
        if (started.splash)
            started.splash->finish(window.get());
        const int result = app->exec();
        // The window goes before the application object: it stops the
        // engine-side handler and deletes the map pipeline it could reach.
        window.reset();
        return result;
    });
}

} // namespace quanvel
