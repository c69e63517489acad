// The application object: engine 0 for the whole run, replaced on a project
// clear, released at shut-down; the file of a desktop file-open event; the
// main window deleted while the engine computes its maps.
#include "acoustics/engine/AcousticsRegistry.h"
#include "acoustics/engine/FieldPointsData.h"
#include "src/data/Field/AudioEngineHandler.h"
#include "src/data/Field/FieldManager.h"
#include "src/data/Field/tests/PyxoArray.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Scene/CurrentAcousticsEngine.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Adapters/VenueTabAdapter.h"
#include "src/views/GridControl/BoundPropertyEvent.h"
#include "src/views/Shell/MainWindow.h"
#include "src/views/Shell/tests/StartupTestApp.h"
#include "src/views/Shell/VelkorApp.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Venue/VenueTab.h"
#include "testing/FreshProject.h"
#include "testing/Loudspeakers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileOpenEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace quanvel {
namespace {

class AppObject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::ensureApplication();
        app = VelkorApp::instance();
        ASSERT_NE(app, nullptr);
    }
    VelkorApp* app = nullptr;
};

TEST_F(AppObject, HoldsEngineZeroForTheNodes)
{
    ASSERT_NE(app->engine(), nullptr);
    EXPECT_EQ(CurrentAcousticsEngine(), app->engine());
    EXPECT_EQ(acoustics::getAcousticsInstance(0), app->engine());
    EXPECT_FALSE(app->debugMode());

    int argc = 1;
    char name[] = "again";
    char* argv[] = {name, nullptr};
    VelkorApp::create(argc, argv);
    EXPECT_EQ(VelkorApp::instance(), app) << "a second create changes nothing";
}

TEST_F(AppObject, RestartEngineGivesAnotherEngineAndDropsTheOld)
{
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
    test::ensureApplication();
}

#ifdef QUANVEL_LOUDSPEAKERS_DIR
// The map pipeline's engine-side handler lives as long as the application
// object, follows each new engine, and is stopped and joined at shut-down
// before the engine goes.
TEST_F(AppObject, MapHandlerFollowsEachNewEngineAndIsJoinedAtShutdown)
{
    std::weak_ptr<field::AudioEngineHandler> handler = app->engineHandler();
    ASSERT_FALSE(handler.expired());
    ASSERT_TRUE(app->restartEngine());
    EXPECT_EQ(app->engineHandler(), handler.lock());

    // A calculation of the new engine reaches the handler, which posts the
    // chunk back with its result.
    field::FieldManager broker;
    app->engineHandler()->Start(&broker.messenger(field::FieldManager::AudioSide));
    const auto array = test::pyxoArray(QUANVEL_LOUDSPEAKERS_DIR, 1, 0.0, -3.0, 2.0);
    ASSERT_TRUE(array);
    app->engine()->addLoudspeakerCluster(array);
    auto chunk = std::make_shared<field::FieldChunk>(field::FieldChunk::Surface);
    field::FieldChunk::Grid grid;
    grid.points = {{0.0, 0.0, 1.2, 1}, {1.0, 0.0, 1.2, 2}};
    grid.gridColumns = 2;
    grid.gridRows = 1;
    chunk->SwapInGrid(std::move(grid));
    broker.messenger(field::FieldManager::UiSide).Post(field::FieldMessage::ChunksAdded, field::FieldChunkList{chunk});
    broker.messenger(field::FieldManager::UiSide).Post(field::FieldMessage::Recalculate);
    bool updated = false;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !updated && std::chrono::steady_clock::now() < until;) {
        field::FieldMessagePtr message = broker.messenger(field::FieldManager::UiSide).Receive();
        if (message && message->kind == field::FieldMessage::ChunksUpdated)
            updated = true;
        else if (!message)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(updated);
    {
        std::lock_guard<std::recursive_timed_mutex> guard(chunk->lock);
        EXPECT_TRUE(chunk->pendingResult && chunk->pendingResult->getDataSet());
    }
    app->engine()->removeLoudspeakerCluster(array);

    std::weak_ptr<acoustics::IVelkorAcoustics> engine = app->engine();
    VelkorApp::shutdown(app);
    EXPECT_TRUE(handler.expired()) << "released, its thread joined";
    EXPECT_TRUE(engine.expired());
    test::ensureApplication();
}

bool anyMapComputed(const SplAdapter& spl)
{
    for (const auto& pairing : spl.pairings()) {
        if (!pairing || !pairing->chunk)
            continue;
        std::lock_guard<std::recursive_timed_mutex> guard(pairing->chunk->lock);
        if (pairing->chunk->currentResult && pairing->chunk->currentResult->getDataSet())
            return true;
    }
    return false;
}

// The user quits while the maps of an array over a floor are being made: the
// window goes first, then the application object, as main does. Neither may
// hang, and no thread may reach the deleted map adapter or its broker (the
// sanitizer build sees any such use). One window and one application object
// per moment.
TEST_F(AppObject, MainWindowDeletedWhileTheMapsAreComputedShutsDownCleanly)
{
    REQUIRE_STANDARD_PACKAGE();
    enum class Moment { Queued, EngineRunning, NewGridAfterResults };
    const struct
    {
        const char* name;
        Moment moment;
    } moments[] = {
        {"maps queued, nothing computed", Moment::Queued},
        {"engine computing", Moment::EngineRunning},
        {"results shown, a new grid on its way", Moment::NewGridAfterResults},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.name);
        test::ensureApplication();
        app = VelkorApp::instance();
        ASSERT_NE(app, nullptr);
        test::freshProject();

        auto window = std::make_unique<MainWindow>();
        SplAdapter* spl = window->splAdapter();
        // A fine grid, so that the engine is busy for a while.
        spl->onBoundPropertyChanged(ValueChanged, QStringLiteral("Spl_Res"), 0.25);
        window->venueTab()->adapter()->AddNewItem(false);
        window->speakerTab()->adapter()->AddNewItem(false);
        ASSERT_GE(spl->pairings().size(), 2u);
        spl->SetAutoCalculate(true);

        if (m.moment == Moment::EngineRunning) {
            const auto engine = CurrentAcousticsEngine();
            ASSERT_TRUE(engine);
            ASSERT_TRUE(QTest::qWaitFor([&] { return engine->isCalculating(); }, 60000));
        } else if (m.moment == Moment::NewGridAfterResults) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return anyMapComputed(*spl); }, 120000));
            spl->onBoundPropertyChanged(ValueChanged, QStringLiteral("Spl_Res"), 0.2);
        }

        QElapsedTimer clock;
        clock.start();
        window.reset();
        // Jobs that were running finish now and call the handler back: it
        // must no longer pass anything to the deleted adapter's broker.
        EXPECT_TRUE(QTest::qWaitFor([] { return !CurrentAcousticsEngine()->isCalculating(); }, 10000));
        std::weak_ptr<field::AudioEngineHandler> handler = app->engineHandler();
        VelkorApp::shutdown(app);
        app = nullptr;
        EXPECT_TRUE(handler.expired());
        // The engine's own thread is given 5 s to stop; more means a wait that hangs.
        EXPECT_LT(clock.elapsed(), 15000);
    }
    test::freshProject();
    test::ensureApplication();
}
#endif

TEST_F(AppObject, KeepsTheFileOfTheLatestFileOpenEvent)
{
    EXPECT_TRUE(app->fileToOpen().isEmpty());
    // The desktop of Linux never sends this event: send it as macOS would.
    QFileOpenEvent first(QStringLiteral("/nowhere/first.at"));
    QCoreApplication::sendEvent(app, &first);
    EXPECT_EQ(app->fileToOpen(), QStringLiteral("/nowhere/first.at"));
    QFileOpenEvent second(QStringLiteral("/nowhere/second.at"));
    QCoreApplication::sendEvent(app, &second);
    EXPECT_EQ(app->fileToOpen(), QStringLiteral("/nowhere/second.at"));
    // The application object is the process's: the tests after find no file.
    QFileOpenEvent none{QString()};
    QCoreApplication::sendEvent(app, &none);
}

} // namespace
} // namespace quanvel
