/*
 * Keeps the single application object in a function-local static pointer, which create sets only
 * after initialize succeeds and the destructor clears. The object takes engine 0 from the
 * acoustics registry and builds the engine handler on it. shutdown and restartEngine both release
 * that engine from the registry; shutdown stops the handler first. File-open events are recorded
 * as they pass through event.
 */
#include "src/views/Shell/VelkorApp.h"

#include "acoustics/engine/AcousticsRegistry.h"
#include "src/Utility/LargeBlocks.h"
#include "src/data/Field/AudioEngineHandler.h"

#include <QFileOpenEvent>

#include <new>

namespace quanvel {

namespace {

constexpr int kEngineId = 0;

VelkorApp*& theApp()
{
    // As a function-local static, the pointer is null before any create call, whatever the order
    // of static initialization.
    static VelkorApp* app = nullptr;
    return app;
}

} // namespace

VelkorApp::VelkorApp(int& argc, char** argv) : QApplication(argc, argv) {}

VelkorApp::~VelkorApp()
{
    // The pointer is cleared only when it refers to this object.
    if (theApp() == this)
        theApp() = nullptr;
}

void VelkorApp::create(int& argc, char** argv)
{
    // A second call does nothing, and its arguments are ignored.
    if (theApp() != nullptr)
        return;
    KeepLargeBlocksOutOfTheHeap();
    auto* app = new VelkorApp(argc, argv);
    bool ready = false;
    try {
        ready = app->initialize();
    } catch (...) {
        delete app;
        throw;
    }
    if (!ready) {
        delete app;
        throw std::bad_alloc();
    }
    // Published only after success, so instance() never returns an object that failed initialize.
    theApp() = app;
}

VelkorApp* VelkorApp::instance()
{
    return theApp();
}

void VelkorApp::shutdown(VelkorApp* app)
{
    if (app == nullptr)
        return;
    // The handler goes first: it listens to the engine and must be unhooked
    // and joined before the engine is released.
    if (app->m_engineHandler) {
        app->m_engineHandler->Stop();
        app->m_engineHandler.reset();
    }
    app->setEngine(nullptr);
    acoustics::releaseAcousticsInstance(kEngineId);
    FinishGivingMemoryBack();
    delete app;
}

bool VelkorApp::initialize()
{
    setEngine(acoustics::getAcousticsInstance(kEngineId));
    // Made even without an engine; it registers as the engine's listener.
    m_engineHandler = std::make_shared<field::AudioEngineHandler>(engine());
    return engine() != nullptr;
}

bool VelkorApp::restartEngine()
{
    // The holder is emptied before the registry release, so it never points at a released engine.
    // The handler reattaches only after the new engine is set.
    setEngine(nullptr);
    acoustics::releaseAcousticsInstance(kEngineId);
    setEngine(acoustics::getAcousticsInstance(kEngineId));
    if (m_engineHandler)
        m_engineHandler->AttachToEngine();
    return engine() != nullptr;
}

bool VelkorApp::event(QEvent* event)
{
    // Only the latest file is kept, and the event still goes on to QApplication.
    if (event->type() == QEvent::FileOpen)
        m_fileToOpen = static_cast<QFileOpenEvent*>(event)->file();
    return QApplication::event(event);
}

} // namespace quanvel
