#pragma once

// The program run in-process through runProgram, as main runs it: the test's
// body runs once the main window is shown and the splash screen has finished
// on it, then the user closes the window and the run ends. Also the standard
// loudspeaker package put where the program looks for it.
#include "src/views/Shell/MainWindow.h"
#include "src/views/Shell/Program.h"
#include "src/views/Shell/tests/ProcessArguments.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSplashScreen>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include <xcb/xcb.h>

namespace quanvel::test {

// What runs once the event loop runs with the window shown.
inline std::function<void(MainWindow&)>& whileProgramRuns()
{
    static std::function<void(MainWindow&)> f;
    return f;
}

// The main window once it is shown and the splash screen has finished on it
// (before, the event loop may not run yet, and closing would not end it).
inline MainWindow* shownMainWindow()
{
    MainWindow* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QSplashScreen*>(w) && w->isVisible())
            return nullptr;
        if (auto* window = qobject_cast<MainWindow*>(w); window && window->isVisible())
            shown = window;
    }
    return shown;
}

// Started by the application object (a pre-routine): polls for the shown
// window, runs the body on it, then closes it as the user would.
inline void watchForShownWindow()
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        MainWindow* window = shownMainWindow();
        if (window == nullptr)
            return;
        poll->stop();
        whileProgramRuns()(*window);
        // The last window: closing it ends the event loop.
        window->close();
    });
    poll->start();
}

// The X server resets when its last client leaves, and a client that
// connects during the reset finds no display: a later run of the program in
// this process connects again at once. A connection of the process's own,
// held to its end, keeps the server from resetting.
inline void holdDisplay()
{
    static xcb_connection_t* const held =
        qEnvironmentVariableIsEmpty("DISPLAY") ? nullptr : xcb_connect(nullptr, nullptr);
    (void)held;
}

// runProgram with the body run on the shown window; the program's result.
inline int runProgramWith(ProcessArguments& args, std::function<void(MainWindow&)> body)
{
    holdDisplay();
    whileProgramRuns() = std::move(body);
    // Pre-routines stay registered for every application object made after:
    // a second registration would run the body twice in a later run.
    static const bool watching = [] {
        qAddPreRoutine(watchForShownWindow);
        return true;
    }();
    (void)watching;
    return runProgram(args.argc, args.pointers.data());
}

// The data folder of the named application, known before it starts.
inline QString programDataFolder()
{
    const QString org = QCoreApplication::organizationName();
    const QString app = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(QStringLiteral("Velkor Dizidididavu"));
    QCoreApplication::setApplicationName(QStringLiteral("Pyxo Design Tool"));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCoreApplication::setOrganizationName(org);
    QCoreApplication::setApplicationName(app);
    return data;
}

// The build's standard package in the program's "Loudspeakers" folder.
inline void installStandardPackage()
{
#ifdef QUANVEL_LOUDSPEAKERS_DIR
    const QString folder = programDataFolder() + QStringLiteral("/Loudspeakers");
    ASSERT_TRUE(QDir().mkpath(folder));
    if (QFile::exists(folder + QStringLiteral("/Pyxo10.lpk")))
        return;
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUANVEL_LOUDSPEAKERS_DIR "/Pyxo10.lpk"), folder + QStringLiteral("/Pyxo10.lpk")));
#else
    FAIL() << "built without the standard loudspeaker package";
#endif
}

} // namespace quanvel::test
