// The application object: engine 0 for the whole run, replaced on a project
// clear, released at shut-down; the file of a desktop file-open event.
#include "acoustics/engine/AcousticsRegistry.h"
#include "src/data/Scene/CurrentAcousticsEngine.h"
#include "src/views/VelkorApp.h"
#include "src/views/tests/StartupTestApp.h"

#include <QFileOpenEvent>

#include <gtest/gtest.h>

#include <memory>

namespace quanvel {
namespace {

class AppObject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::ensureApplication();
        app = VelkorApp::instance();
        // Every test starts from the application object; without one, the test stops here instead
        // of dereferencing null.
        ASSERT_NE(app, nullptr);
    }
    VelkorApp* app = nullptr;
};

TEST_F(AppObject, HoldsEngineZeroForTheNodes)
{
    ASSERT_NE(app->engine(), nullptr);
    EXPECT_EQ(CurrentAcousticsEngine(), app->engine());
    // The same engine must be reachable three ways: the object, the nodes' accessor and registry
    // slot 0.
    EXPECT_EQ(acoustics::getAcousticsInstance(0), app->engine());
    EXPECT_FALSE(app->debugMode());

    int argc = 1;
    char name[] = "again";
    char* argv[] = {name, nullptr};
    // Calling create a second time, with an argv of its own, must leave the existing object in
    // place.
    VelkorApp::create(argc, argv);
    EXPECT_EQ(VelkorApp::instance(), app) << "a second create changes nothing";
}

TEST_F(AppObject, RestartEngineGivesAnotherEngineAndDropsTheOld)
{
    // Only a weak pointer is kept, so this test does not itself keep the old engine alive, and
    // expired() can show that it was destroyed.
    std::weak_ptr<acoustics::IVelkorAcoustics> old = app->engine();
    ASSERT_TRUE(app->restartEngine());
    ASSERT_NE(app->engine(), nullptr);
    EXPECT_TRUE(old.expired()) << "nobody holds the replaced engine";
    EXPECT_EQ(CurrentAcousticsEngine(), app->engine());
    EXPECT_EQ(acoustics::getAcousticsInstance(0), app->engine());
}

TEST_F(AppObject, ShutdownLeavesNoInstanceAndNoEngine)
{
    std::weak_ptr<acoustics::IVelkorAcoustics> engine = app->engine();
    VelkorApp::shutdown(app);
    EXPECT_EQ(VelkorApp::instance(), nullptr);
    EXPECT_EQ(CurrentAcousticsEngine(), nullptr);
    EXPECT_TRUE(engine.expired()) << "engine 0 left the registry and was destroyed";
    // The object is made again so that the tests that follow find one, as SetUp asserts.
    test::ensureApplication();
}

TEST_F(AppObject, KeepsTheFileOfTheLatestFileOpenEvent)
{
    EXPECT_TRUE(app->fileToOpen().isEmpty());
    // The desktop of Linux never sends this event: send it as macOS would.
    QFileOpenEvent first(QStringLiteral("/nowhere/first.at"));
    // sendEvent delivers synchronously, so the file can be checked right after.
    QCoreApplication::sendEvent(app, &first);
    EXPECT_EQ(app->fileToOpen(), QStringLiteral("/nowhere/first.at"));
    QFileOpenEvent second(QStringLiteral("/nowhere/second.at"));
    // A later event replaces the earlier file rather than adding to it.
    QCoreApplication::sendEvent(app, &second);
    EXPECT_EQ(app->fileToOpen(), QStringLiteral("/nowhere/second.at"));
}

} // namespace
} // namespace quanvel
