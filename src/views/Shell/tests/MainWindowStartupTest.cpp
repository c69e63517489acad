// The program run in-process from its arguments, as main runs it, under X
// with OpenGL: the window with or without a project named at start, closed by
// the user; the shut-down that leaves no thread of the run behind.
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/CurrentAcousticsEngine.h"
#include "src/views/Shell/MainWindow.h"
#include "src/views/Shell/Program.h"
#include "src/views/Shell/tests/ProgramInProcess.h"
#include "src/views/Shell/VelkorApp.h"
#include "testing/QtLeakSuppressions.h"
#include "testing/QtPrint.h"
#include "testing/TemporaryHomeMain.h"
#include "testing/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSplashScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quanvel {
namespace {

using Arguments = test::ProcessArguments;
using test::installStandardPackage;

// The names of the process's threads, but for the toolkit's D-Bus manager,
// which the X platform starts and which lives until the process ends.
QStringList threadNames()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString name = QString::fromLatin1(test::readBytes(tasks.filePath(task + QStringLiteral("/comm")))).trimmed();
        if (name != QLatin1String("QDBusConnection"))
            names << name;
    }
    return names;
}

// With a project as last argument the venue page shows it loaded; closing
// the window ends the run, and the shut-down joins every thread it started.
TEST(MainWindowStartup, AProjectNamedAtStartOpensOnTheVenuePage)
{
    installStandardPackage();
    const QString project = QDir::home().filePath(QStringLiteral("Arena.at"));
    ASSERT_TRUE(test::writeBytes(project, test::readBytes(QStringLiteral(QUANVEL_TEST_DATA_DIR "/one_surface.at"))));
    const int threadsBefore = int(threadNames().size());

    bool ran = false;
    const auto body = [&](MainWindow& window) {
        ran = true;
        EXPECT_EQ(window.currentPage(), MainWindow::VenuePage);
        EXPECT_EQ(ProjectDefinition::instance().fileName(), project);
        EXPECT_EQ(ProjectDefinition::instance().venue().root()->children().size(), 1u);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Arena - Pyxo Design Tool"));
        EXPECT_FALSE(ProjectDefinition::instance().isModified());
    };
    static Arguments args({"pyxo", "--auto_gl", "ignored.at", project.toStdString()});
    EXPECT_EQ(test::runProgramWith(args, body), 0);
    EXPECT_TRUE(ran);
    EXPECT_EQ(VelkorApp::instance(), nullptr);
    // The logger's writer is the one thread that lives to the process's end.
    EXPECT_LE(threadNames().size(), threadsBefore + 1) << qPrintable(threadNames().join(QLatin1Char(' ')));
}

// Without a project: the dashboard under the bare application name.
TEST(MainWindowStartup, WithoutAProjectTheDashboardShows)
{
    installStandardPackage();
    bool ran = false;
    const auto body = [&](MainWindow& window) {
        ran = true;
        EXPECT_EQ(window.currentPage(), MainWindow::DashboardPage);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Pyxo Design Tool"));
        EXPECT_TRUE(ProjectDefinition::instance().fileName().isEmpty());
        EXPECT_NE(CurrentAcousticsEngine(), nullptr);
    };
    static Arguments args({"pyxo"});
    EXPECT_EQ(test::runProgramWith(args, body), 0);
    EXPECT_TRUE(ran);
    EXPECT_EQ(CurrentAcousticsEngine(), nullptr);
}

} // namespace
} // namespace quanvel

int main(int argc, char** argv)
{
    return quanvel::test::runTestsInTemporaryHome(argc, argv);
}
