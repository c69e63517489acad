#pragma once

#include "src/data/Scene/AcousticsEngineHolder.h"

#include <QApplication>
#include <QString>

#include <memory>

namespace quanvel {

namespace field {
class AudioEngineHandler;
}

// The application object: created once per process, it owns the calculation
// engine (instance 0) for the whole run and replaces it on every project
// clear; it also keeps the file of the latest desktop file-open event.
class VelkorApp : public QApplication, public AcousticsEngineHolder
{
    Q_OBJECT

public:
    // Creates the application object with the process arguments unless it
    // exists. When no engine can be made, the half-built object is destroyed
    // and std::bad_alloc is thrown.
    static void create(int& argc, char** argv);

    // The application object, or null before create and after shutdown.
    static VelkorApp* instance();

    // Stops and releases the map pipeline's engine-side handler (joining its
    // thread), releases engine 0, then deletes the application object.
    // Afterwards instance() and CurrentAcousticsEngine() are empty.
    static void shutdown(VelkorApp* app);

    // Engine 0 from the registry and the engine-side handler of the map
    // pipeline listening to it. True when there is an engine.
    bool initialize();

    // Drops engine 0 from the registry and takes a new one, to which the
    // handler then listens. True when there is one.
    bool restartEngine();

    // The file of the most recent file-open event; empty until one arrives.
    QString fileToOpen() const { return m_fileToOpen; }

    // Set from the "dx" option: debug-only features on.
    bool debugMode() const { return m_debugMode; }
    void setDebugMode(bool on) { m_debugMode = on; }

    std::shared_ptr<field::AudioEngineHandler> engineHandler() const { return m_engineHandler; }

protected:
    bool event(QEvent* event) override;

private:
    VelkorApp(int& argc, char** argv);
    ~VelkorApp() override;

    QString m_fileToOpen;
    std::shared_ptr<field::AudioEngineHandler> m_engineHandler;
    bool m_debugMode = false;
};

} // namespace quanvel
