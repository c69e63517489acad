// The start-up steps run together, from the process arguments, as main runs them.
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "src/views/Shell/MyStyle.h"
#include "src/views/Shell/Startup.h"
#include "src/views/Shell/StartupGuard.h"
#include "src/views/Shell/tests/ProcessArguments.h"
#include "src/views/Shell/VelkorApp.h"
#include "testing/QtLeakSuppressions.h"
#include "testing/TemporaryHomeMain.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSplashScreen>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <string>

namespace quanvel {
namespace {

using Arguments = test::ProcessArguments;

// Each test starts as the program does: no names yet, so no application-data
// folder either. A start before, in the same process, left its names set and
// its packages and log file in that folder.
class StartupSequence : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Velkor Dizidididavu"));
        QCoreApplication::setApplicationName(QStringLiteral("Pyxo Design Tool"));
        data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QCoreApplication::setOrganizationName(QString());
        QCoreApplication::setApplicationName(QString());
        ASSERT_TRUE(QDir(data).removeRecursively());
    }

    // Where the named application keeps its data.
    QString data;
};

TEST_F(StartupSequence, TwoOpenGlOptionsStopBeforeTheNames)
{
    static Arguments args({"pyxo", "--auto_gl", "--desktop_gl"});
    ::testing::internal::CaptureStderr();
    const int result = runGuarded([] {
        startup::Started started = startup::start(args.argc, args.pointers.data());
        EXPECT_EQ(started.splash, nullptr);
        EXPECT_NE(QCoreApplication::organizationName(), QStringLiteral("Velkor Dizidididavu"));
        return started.exitCode;
    });
    EXPECT_EQ(result, -1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ERROR: Too many command line options.  pick ONE of auto_gl (default), angle_gl, desktop_gl\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(VelkorApp::instance(), nullptr);
}

TEST_F(StartupSequence, APlainStartReachesTheLoudspeakerPackages)
{
#ifdef QUANVEL_LOUDSPEAKERS_DIR
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/Loudspeakers")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUANVEL_LOUDSPEAKERS_DIR "/Pyxo10.lpk"),
                            data + QStringLiteral("/Loudspeakers/Pyxo10.lpk")));
#endif

    static Arguments args({"pyxo", "--dx"});
    const int result = runGuarded([] {
        startup::Started started = startup::start(args.argc, args.pointers.data());
        EXPECT_EQ(started.exitCode, 0);
        EXPECT_NE(VelkorApp::instance(), nullptr);
        EXPECT_TRUE(VelkorApp::instance()->debugMode());
        // Under the application sheet the style is wrapped; its hints still count.
        EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_UnderlineShortcut), 1);
        EXPECT_TRUE(QLocale().numberOptions() & QLocale::OmitGroupSeparator);
        EXPECT_FALSE(qApp->styleSheet().isEmpty());
        EXPECT_TRUE(started.splash && started.splash->isVisible());
        return 7;
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(QDir(data + QStringLiteral("/Logs")).entryList(QDir::Files).size(), 1) << "the default log folder";
#ifdef QUANVEL_LOUDSPEAKERS_DIR
    // Read at the first start of the process (startup_tests checks the step in a process of its own).
    EXPECT_TRUE(acoustics::LoudspeakerRegistry::getInstance().createLoudspeaker("Pyxo10"));
#endif
}

} // namespace
} // namespace quanvel

int main(int argc, char** argv)
{
    return quanvel::test::runTestsInTemporaryHome(argc, argv);
}
