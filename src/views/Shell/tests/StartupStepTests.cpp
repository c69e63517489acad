// Each start-up step on its own.
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "src/data/Settings/AppSettings.h"
#include "src/views/Adapters/AppThemeAdapter.h"
#include "src/views/Shell/ApplicationStyleSheet.h"
#include "src/views/Shell/MyStyle.h"
#include "src/views/Shell/Startup.h"
#include "src/views/Shell/tests/StartupTestApp.h"
#include "src/views/Shell/VelkorApp.h"

#include <QDir>
#include <QFile>
#include <QFileOpenEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSplashScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <ostream>
#include <string>
#include <vector>

namespace quanvel {
namespace {

// Remakes the process's application object if an earlier test shut it down, so every test works
// whatever order the tests run in.
VelkorApp& app()
{
    test::ensureApplication();
    return *VelkorApp::instance();
}

// Argument lists start with the program, so readCommandLine sees the options only after this name.
QStringList withProgram(const QStringList& arguments)
{
    return QStringList{QStringLiteral("startup_tests")} + arguments;
}

TEST(StartupSteps, ToolkitAttributesAreSet)
{
    // These attributes belong to the whole process, so they are checked straight after the step
    // sets them.
    startup::setToolkitAttributes();
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DisableShaderDiskCache));
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling));
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps));
}

// One command-line row: the expected return value, whether the too-many-options line must appear,
// and the GL attributes and debug mode expected afterwards.
struct CommandLineCase
{
    const char* name;
    QStringList arguments;
    int result;
    bool errorLine;
    bool gles;
    bool desktopGl;
    bool debug;
};

// Lets gtest print just the case's name instead of the struct's bytes.
void PrintTo(const CommandLineCase& c, std::ostream* out)
{
    *out << c.name;
}

// What the options set is the process's: each case starts from none of it
// and leaves none of it to the tests after.
class CommandLine : public ::testing::TestWithParam<CommandLineCase>
{
protected:
    void SetUp() override { clearOptions(); }
    void TearDown() override { clearOptions(); }
    // Resets the three things readCommandLine can set: the two GL attributes and debug mode.
    static void clearOptions()
    {
        QCoreApplication::setAttribute(Qt::AA_UseOpenGLES, false);
        QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL, false);
        app().setDebugMode(false);
    }
};

TEST_P(CommandLine, SetsOrRefuses)
{
    const CommandLineCase& c = GetParam();
    VelkorApp& application = app();

    ::testing::internal::CaptureStderr();
    const int result = startup::readCommandLine(application, withProgram(c.arguments));
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(result, c.result);
    // When no error line is expected, the word ERROR must not appear anywhere on standard error.
    if (c.errorLine)
        EXPECT_NE(err.find("ERROR: Too many command line options.  pick ONE of auto_gl (default), angle_gl, "
                           "desktop_gl\n"),
                  std::string::npos)
            << err;
    else
        EXPECT_EQ(err.find("ERROR"), std::string::npos) << err;
    EXPECT_EQ(QCoreApplication::testAttribute(Qt::AA_UseOpenGLES), c.gles);
    EXPECT_EQ(QCoreApplication::testAttribute(Qt::AA_UseDesktopOpenGL), c.desktopGl);
    EXPECT_EQ(application.debugMode(), c.debug);
}

const QString kAuto = QStringLiteral("--auto_gl");
const QString kAngle = QStringLiteral("--angle_gl");
const QString kDesktop = QStringLiteral("--desktop_gl");
const QString kDebug = QStringLiteral("--dx");
// A plain argument, not an option; readCommandLine accepts it alongside options.
const QString kProject = QStringLiteral("venue.at");

// Any two GL options give -1 and leave every setting off. In AllThree even --dx leaves debug mode
// off, so the check comes before any option takes effect. --auto_gl alone sets neither attribute.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    ::testing::Values(
        //               name           arguments                          result error  gles   desktop debug
        CommandLineCase{"None", {}, 0, false, false, false, false},
        CommandLineCase{"AutoAndAngle", {kAuto, kAngle}, -1, true, false, false, false},
        CommandLineCase{"AngleAndDesktop", {kAngle, kDesktop}, -1, true, false, false, false},
        CommandLineCase{"AllThree", {kAuto, kAngle, kDesktop, kDebug}, -1, true, false, false, false},
        CommandLineCase{"AutoAlone", {kAuto}, 0, false, false, false, false},
        CommandLineCase{"AngleAlone", {kAngle}, 0, false, true, false, false},
        CommandLineCase{"DesktopAlone", {kDesktop}, 0, false, false, true, false},
        CommandLineCase{"Debug", {kDebug}, 0, false, false, false, true},
        CommandLineCase{"DebugDesktopAndProject", {kDebug, kDesktop, kProject}, 0, false, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartupStepsDeathTest, UnknownOptionEndsTheProcessWithCode1)
{
    // EXPECT_EXIT runs the call in a child process, which must exit with code 1 and print a
    // message matching the pattern on standard error.
    EXPECT_EXIT(startup::readCommandLine(app(), withProgram({QStringLiteral("--no_such_option")})),
                ::testing::ExitedWithCode(1), "Unknown option 'no_such_option'");
}

TEST(StartupSteps, NamesScopeTheSettings)
{
    // Makes sure the application object exists before the names are set.
    app();
    startup::setNames();
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Velkor Dizidididavu"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Pyxo Design Tool"));
    EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                    .endsWith(QStringLiteral("/Velkor Dizidididavu/Pyxo Design Tool")));
}

TEST(StartupSteps, StyleUnderlinesMnemonicsAndKeepsIconsAsTheyAre)
{
    // As start() runs it: before the theme's style sheet, under which the
    // application's style would be the sheet's wrapper.
    app().setStyleSheet(QString());
    startup::installStyle();
    auto* style = qobject_cast<MyStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->styleHint(QStyle::SH_UnderlineShortcut), 1);
    // Hints other than the mnemonic one come unchanged from the base style, as the dialog button
    // layout shows.
    EXPECT_EQ(style->styleHint(QStyle::SH_DialogButtonLayout),
              style->baseStyle()->styleHint(QStyle::SH_DialogButtonLayout));

    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    // Equal cache keys show the style returns the very same pixmap for every icon mode, not a
    // recoloured or greyed copy.
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
        EXPECT_EQ(style->generatedIconPixmap(mode, pixmap, nullptr).cacheKey(), pixmap.cacheKey()) << mode;
}

class NumberLocale : public ::testing::TestWithParam<QLocale::Language>
{
};

// Numbers anywhere in the interface: no group separators, whatever the
// system's locale, which keeps its decimal separator.
TEST_P(NumberLocale, SevenDigitsAreWrittenAsSevenDigits)
{
    app();
    const QLocale system(GetParam());
    // The default locale is set to the language first, so the step must keep that language and
    // change only how numbers are written.
    QLocale::setDefault(system);
    startup::setNumberLocale();

    const QLocale locale;
    EXPECT_EQ(locale.language(), system.language());
    EXPECT_EQ(locale.toString(1234567), QStringLiteral("1234567"));
    // With one decimal, 1234567.5 becomes "1234567" followed by the locale's decimal point and
    // "5": a comma in German and French, a point in English.
    EXPECT_EQ(locale.toString(1234567.5, 'f', 1),
              QStringLiteral("1234567") + system.decimalPoint() + QStringLiteral("5"));
    QLineEdit field;
    // A widget made after the step takes the default locale, so input fields write numbers the
    // same way.
    EXPECT_EQ(field.locale().toString(1234567), QStringLiteral("1234567"));
}

INSTANTIATE_TEST_SUITE_P(Locales, NumberLocale,
                         ::testing::Values(QLocale::English, QLocale::German, QLocale::French));

TEST(StartupSteps, ThemeAppliesTheStoredThemeAndTheSplashShows)
{
    VelkorApp& application = app();
    AppSettings::instance().GetUiSettings()->setTheme(UiTypes::Night);
    // The stored theme becomes the current one, and the sheet equals the one applicationStyleSheet
    // builds for it. The splash picture comes back from the same step.
    const QPixmap image = startup::configureTheme(application);
    EXPECT_EQ(AppThemeAdapter::instance().currentTheme(), UiTypes::Night);
    EXPECT_EQ(application.styleSheet(), applicationStyleSheet(UiTypes::Night));

    EXPECT_FALSE(image.isNull()) << "the splash picture is compiled in";
    const auto splash = startup::showSplash(image);
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
}

// Builds a log folder path under a temporary directory, paired with whether configureLogger is
// expected to succeed there.
struct LogFolderCase
{
    const char* name;
    QString (*folder)(const QString& temp);
    bool configured;
};

void PrintTo(const LogFolderCase& c, std::ostream* out)
{
    *out << c.name;
}

class LogFolder : public ::testing::TestWithParam<LogFolderCase>
{
};

TEST_P(LogFolder, ConfiguresTheLoggerOnlyWhereItCanWrite)
{
    app();
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QFile plain(temp.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Prepares the two fixtures the table's paths point at: a regular file and a folder that
    // already exists.
    QDir().mkpath(temp.filePath(QStringLiteral("existing")));

    const QString folder = GetParam().folder(temp.path());
    AppSettings::instance().GetLoggingSettings()->setLogFilePath(folder);
    EXPECT_EQ(startup::configureLogger(), GetParam().configured);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    // On success exactly one new file is in the folder. On failure the folder must not exist at
    // all, not even partly made.
    if (GetParam().configured)
        EXPECT_EQ(files.size(), 1) << "a new log file";
    else
        EXPECT_FALSE(QFileInfo::exists(folder));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LogFolder,
    ::testing::Values(
        LogFolderCase{"Existing", [](const QString& t) { return t + QStringLiteral("/existing"); }, true},
        LogFolderCase{"Creatable", [](const QString& t) { return t + QStringLiteral("/new/deeper/Logs"); }, true},
        // Under a regular file: no folder can be made there, whatever the
        // permissions (the tests may run as root).
        LogFolderCase{"NotCreatable", [](const QString& t) { return t + QStringLiteral("/plain-file/Logs"); },
                      false}),
    [](const auto& info) { return std::string(info.param.name); });

// The packages are read once per process, into the process's registry: the
// step runs in a fresh process of its own (with a home of its own, which it
// removes before it ends).
TEST(StartupSteps, PackagesAreReadFromTheApplicationDataFolder)
{
#ifndef QUANVEL_LOUDSPEAKERS_DIR
    GTEST_SKIP() << "the standard loudspeaker package was not built (tools off)";
#else
    // The block runs in a child process, which must end itself with std::exit. It reports its
    // three results as one line on standard error, and the pattern matches that line.
    EXPECT_EXIT(
        {
            app();
            startup::setNames();
            const QString folder =
                QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Loudspeakers");
            const auto& registry = acoustics::LoudspeakerRegistry::getInstance();
            const bool copied = QDir().mkpath(folder)
                && QFile::copy(QStringLiteral(QUANVEL_LOUDSPEAKERS_DIR "/Pyxo10.lpk"), folder + "/Pyxo10.lpk");
            const bool before = static_cast<bool>(registry.createLoudspeaker("Pyxo10"));
            startup::loadLoudspeakers();
            const bool after = static_cast<bool>(registry.createLoudspeaker("Pyxo10"));
            std::cerr << "copied " << copied << " before " << before << " after " << after << std::endl;
            QDir(qEnvironmentVariable("HOME")).removeRecursively();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "copied 1 before 0 after 1");
#endif
}

// One choice row: the file from a file-open event (empty for none), the arguments, and the
// expected choice (empty for none).
struct ProjectCase
{
    const char* name;
    const char* fileToOpen;
    std::vector<const char*> arguments; // after the program; "@" stands for an existing file
    const char* chosen;                 // "@" for the existing file
};

void PrintTo(const ProjectCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProjectToOpen : public ::testing::TestWithParam<ProjectCase>
{
};

TEST_P(ProjectToOpen, FileOpenEventFirstThenTheLastArgument)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString existing = temp.filePath(QStringLiteral("venue.at"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Replaces "@" with the empty file made above and passes every other text through.
    const auto expand = [&](const char* text) {
        return QString::fromUtf8(text) == QStringLiteral("@") ? existing : QString::fromUtf8(text);
    };

    QStringList arguments{existing}; // even the program itself, when it is a file, is no project
    for (const char* a : GetParam().arguments)
        arguments << expand(a);
    // A non-empty file from a file-open event wins even when no file exists there. Otherwise only
    // the last argument counts, and only if it is an existing regular file.
    EXPECT_EQ(startup::projectToOpen(expand(GetParam().fileToOpen), arguments), expand(GetParam().chosen));
}

// LastIsMissing shows the rule: {"@", "/nowhere/b.at"} chooses nothing, although an earlier
// argument exists.
INSTANTIATE_TEST_SUITE_P(
    Table, ProjectToOpen,
    ::testing::Values(ProjectCase{"NoArguments", "", {}, ""},
                      ProjectCase{"ExistingFile", "", {"@"}, "@"},
                      ProjectCase{"MissingFile", "", {"/nowhere/venue.at"}, ""},
                      ProjectCase{"OnlyTheLastCounts", "", {"/nowhere/a.at", "@"}, "@"},
                      ProjectCase{"LastIsMissing", "", {"@", "/nowhere/b.at"}, ""},
                      ProjectCase{"OptionsBefore", "", {"--dx", "@"}, "@"},
                      ProjectCase{"FolderIsNoProject", "", {"/"}, ""},
                      ProjectCase{"FileOpenEventWins", "/nowhere/event.at", {"@"}, "/nowhere/event.at"},
                      ProjectCase{"FileOpenEventUnchecked", "/nowhere/event.at", {}, "/nowhere/event.at"}),
    [](const auto& info) { return std::string(info.param.name); });

// The file of a file-open event that arrived before the choice is the one opened.
TEST(StartupSteps, FileOpenEventReachesTheChoice)
{
    VelkorApp& application = app();
    QFileOpenEvent event(QStringLiteral("/nowhere/from-desktop.at"));
    // sendEvent delivers the event at once, so the application has stored its file before the
    // choice is made.
    QCoreApplication::sendEvent(&application, &event);
    EXPECT_EQ(startup::projectToOpen(application.fileToOpen(), QCoreApplication::arguments()),
              QStringLiteral("/nowhere/from-desktop.at"));
    // The application object is the process's: the tests after find no file.
    QFileOpenEvent none{QString()};
    // An event with an empty file clears the stored file again.
    QCoreApplication::sendEvent(&application, &none);
}

} // namespace
} // namespace quanvel
