#pragma once

// Leak suppressions for programs that run Qt under AddressSanitizer: the
// tests, and our tools that draw with Qt at build time.
// Include it in exactly one file of the program (the one with main()).

#include "testing/AddressSanitizer.h"

#ifdef QUANVEL_ASAN
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <vector>

// The offscreen platform plugin never frees its screen objects; that is Qt's
// own leak, not ours. On X, D-Bus keeps a connection buffer that it never
// frees.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:libdbus-1.so\n";
}

// Every screen an application made, held from a global to the end of the
// process, so that the leak check finds them reachable. A suppressed leak is
// matched by symbolising its allocation's stack, which reads the debugging
// information of the libraries involved: half a second at the exit of every
// test process, twice the time of most tests.
static std::vector<QScreen*>* quanvelHeldScreens = nullptr;

static void quanvelHoldScreens()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    if (!quanvelHeldScreens)
        quanvelHeldScreens = new std::vector<QScreen*>;
    for (QScreen* screen : QGuiApplication::screens())
        quanvelHeldScreens->push_back(screen);
    QObject::connect(app, &QGuiApplication::screenAdded,
                     [](QScreen* screen) { quanvelHeldScreens->push_back(screen); });
}

// Called by every application's constructor, those of the tests that make
// their own too.
Q_COREAPP_STARTUP_FUNCTION(quanvelHoldScreens)
#endif
