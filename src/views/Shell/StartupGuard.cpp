/*
 * Runs the program body inside a try block. Any exception is logged, written to standard error and
 * shown in a critical box. The application is then shut down whether or not the body threw. The
 * body's result is returned, or -1 when it threw.
 */
#include "src/views/Shell/StartupGuard.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/views/Shell/VelkorApp.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <exception>
#include <iostream>

namespace quanvel {

namespace {

void showFailure(const QString& text)
{
    // Without an application object no box can be shown, so the failure goes only to standard
    // error.
    if (VelkorApp::instance() == nullptr)
        return;
    QMessageBox box(QMessageBox::Critical, QCoreApplication::translate("main", "Pyxo Design Tool"), text,
                    QMessageBox::Ok);
    // Application-modal, so every window is blocked until OK is pressed.
    box.setWindowModality(Qt::ApplicationModal);
    for (QAbstractButton* button : box.buttons()) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumSize(80, 24);
    }
    box.exec();
}

void reportFailure(const char* what)
{
    const QString text = QCoreApplication::translate("main", "The program could not start: %1").arg(QString::fromUtf8(what));
    std::cerr << text.toStdString() << std::endl;
    showFailure(text);
}

} // namespace

int runGuarded(const std::function<int()>& run)
{
    int result = -1;
    try {
        // If run throws, result keeps its -1.
        result = run();
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, "src/views/StartupGuard", "runGuarded", 46);
        reportFailure(e.what());
    } catch (...) {
        TidewellLogger::instance().logUnknownException("src/views/StartupGuard", "runGuarded", 49);
        reportFailure("unknown exception");
    }
    // Reached after both a normal return and a caught exception, so shutdown always follows the
    // body.
    VelkorApp::shutdown(VelkorApp::instance());
    return result;
}

} // namespace quanvel
