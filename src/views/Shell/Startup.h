#pragma once

// The start-up of the program as named steps, in the order start() calls
// them. The main window, the project named at start and the event loop
// follow in main.

#include <QPixmap>
#include <QString>
#include <QStringList>

#include <memory>

class QSplashScreen;

namespace quanvel {

class VelkorApp;

namespace startup {

// Shader disk cache off, high-DPI scaling and pixmaps on; before any toolkit object exists.
void setToolkitAttributes();

// Reads the options of arguments (the first is the program). More than one
// OpenGL option writes an error line to standard error and gives -1; otherwise
// sets the chosen OpenGL attribute and the debug mode and gives 0. An unknown
// option ends the process with exit code 1, as the toolkit's parser does.
int readCommandLine(VelkorApp& app, const QStringList& arguments);

// Organisation and application names; they also scope the per-user settings
// and the application-data folder.
void setNames();

// The application's proxy style; the application owns it.
void installStyle();

// The system's locale without group separators, as the default for every
// number written or read.
void setNumberLocale();

// Registers the interface fonts, applies the stored theme to the application
// font and style sheet (loading the application settings) and returns the
// splash image.
QPixmap configureTheme(VelkorApp& app);

// The splash screen, shown.
std::unique_ptr<QSplashScreen> showSplash(const QPixmap& image);

// Configures the logger from the logging settings when the log folder exists
// or can be created. False when the logger stays unconfigured.
bool configureLogger();

// Reads every loudspeaker package of the "Loudspeakers" folder of the
// application-data folder into the loudspeaker registry.
void loadLoudspeakers();

// The project to open at start: the file of a file-open event (not tested for
// existence); without one, the last of more than one arguments when it names
// an existing file; otherwise empty.
QString projectToOpen(const QString& fileToOpen, const QStringList& arguments);

// What the first start-up steps leave for main: the splash screen, to finish
// on the main window.
struct Started
{
    int exitCode = 0; // not 0: stop and return it
    std::unique_ptr<QSplashScreen> splash;
};

// The start-up steps before the main window, in their order: attributes, the
// application object, the command line, names, style, number locale, fonts
// and theme, splash screen, logger, loudspeaker packages.
Started start(int& argc, char** argv);

} // namespace startup
} // namespace quanvel
