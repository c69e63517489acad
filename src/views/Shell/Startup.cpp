/*
 * Carries out the start-up steps that run before the main window exists, and collects in a Started
 * value what main needs next. The order matters. Toolkit attributes must precede creation of the
 * application object. The command line is read next, so a conflicting option stops start-up before
 * any names, style, theme, splash or logging are set up. A non-zero exitCode in Started means
 * every later step was skipped and splash is empty. The logger's result is ignored, so start-up
 * continues without logging when the log folder cannot be made.
 */
#include "src/views/Shell/Startup.h"

#include "src/data/Logging/LogConfig.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Scene/LoudspeakerNode.h"
#include "src/data/Settings/AppSettings.h"
#include "src/views/Adapters/AppThemeAdapter.h"
#include "src/views/Shell/MyStyle.h"
#include "src/views/Shell/VelkorApp.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSplashScreen>

#include <iostream>

namespace quanvel::startup {

void setToolkitAttributes()
{
    // Qt honours these attributes only when they are set before the application object is
    // constructed, which is why start() calls this first.
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache, true);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
}

int readCommandLine(VelkorApp& app, const QStringList& arguments)
{
    const QCommandLineOption autoGl(QStringLiteral("auto_gl"),
                                    QCoreApplication::translate("auto gl", "default: automatically determine best graphics support"));
    const QCommandLineOption angleGl(QStringLiteral("angle_gl"),
                                     QCoreApplication::translate("angle gl", "force using Angle to wrap DirectX or OpenGLES"));
    const QCommandLineOption desktopGl(QStringLiteral("desktop_gl"),
                                       QCoreApplication::translate("desktop gl", "force using OpenGL directly"));
    const QCommandLineOption debug(QStringLiteral("dx"),
                                   QCoreApplication::translate("debug", "Enables debug-only features and information"));
    QCommandLineParser parser;
    parser.addOptions({autoGl, angleGl, desktopGl, debug});
    parser.process(arguments);

    // Summing the booleans counts the OpenGL options given; "--angle_gl --desktop_gl" counts 2 and
    // is refused. auto_gl sets no attribute itself and only counts toward this limit.
    const int glOptions = int(parser.isSet(autoGl)) + int(parser.isSet(angleGl)) + int(parser.isSet(desktopGl));
    if (glOptions > 1) {
        std::cerr << "ERROR: Too many command line options.  pick ONE of auto_gl (default), angle_gl, desktop_gl"
                  << std::endl;
        return -1;
    }
    // The application object exists already (the toolkit warns), but no
    // OpenGL view does: the views read these when they are made.
    if (parser.isSet(angleGl))
        QCoreApplication::setAttribute(Qt::AA_UseOpenGLES, true);
    if (parser.isSet(desktopGl))
        QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL, true);
    // The debug mode is written on every run, and is false when the option is absent.
    app.setDebugMode(parser.isSet(debug));
    return 0;
}

void setNames()
{
    QCoreApplication::setOrganizationName(QCoreApplication::translate("main", "Velkor Dizidididavu"));
    QCoreApplication::setApplicationName(QCoreApplication::translate("main", "Pyxo Design Tool"));
}

void installStyle()
{
    // QApplication::setStyle takes ownership of the style, so it is never deleted here.
    QApplication::setStyle(new MyStyle);
}

void setNumberLocale()
{
    QLocale locale;
    // OR keeps the locale's existing number options and adds only the omission; in English,
    // 12345.6 is then written as "12345.6" rather than "12,345.6".
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    QLocale::setDefault(locale);
}

QPixmap configureTheme(VelkorApp& app)
{
    // Because the path goes through translate, a translation can substitute a different splash
    // image; without one, the path is used unchanged.
    const QPixmap splash(QCoreApplication::translate("main", ":/Resources/Graphics/splash.png"));
    AppThemeAdapter& theme = AppThemeAdapter::instance();
    theme.configure(&app);
    return splash;
}

std::unique_ptr<QSplashScreen> showSplash(const QPixmap& image)
{
    auto splash = std::make_unique<QSplashScreen>(image);
    splash->show();
    return splash;
}

bool configureLogger()
{
    const LoggingSettings& settings = *AppSettings::instance().GetLoggingSettings();
    const QString folder = settings.getLogFilePath();
    // mkpath also creates any missing parent folders; if that fails, the logger stays
    // unconfigured.
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        return false;
    LogConfig config;
    config.consoleEcho = false;
    config.folder = folder;
    config.filesToKeep = settings.getLogFilesToKeep();
    config.level = settings.getLoggingLevel();
    return TidewellLogger::instance().configure(config);
}

void loadLoudspeakers()
{
    EnsureLoudspeakersLoaded();
}

QString projectToOpen(const QString& fileToOpen, const QStringList& arguments)
{
    // A file-open event takes precedence over the command line.
    if (!fileToOpen.isEmpty())
        return fileToOpen;
    // The first argument is the program, so at least two are needed; only the last one is
    // considered, and a folder fails the isFile test.
    if (arguments.size() > 1 && QFileInfo(arguments.last()).isFile())
        return arguments.last();
    return {};
}

Started start(int& argc, char** argv)
{
    Started started;
    setToolkitAttributes();
    VelkorApp::create(argc, argv);
    VelkorApp* app = VelkorApp::instance();
    // The application object may fail to be created; then nothing else runs and -1 is returned.
    if (app == nullptr) {
        started.exitCode = -1;
        return started;
    }
    started.exitCode = readCommandLine(*app, QCoreApplication::arguments());
    if (started.exitCode != 0)
        return started;
    setNames();
    installStyle();
    setNumberLocale();
    const QPixmap splashImage = configureTheme(*app);
    started.splash = showSplash(splashImage);
    configureLogger();
    loadLoudspeakers();
    return started;
}

} // namespace quanvel::startup
