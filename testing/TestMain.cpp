// The data tests run with a QApplication (offscreen) and with home and XDG
// folders of their own, so that no test reads or writes a user's settings or logs.
#include "testing/QtLeakSuppressions.h"
#include "testing/TestEnvironment.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!quanvel::test::useTemporaryHome(home))
        return 2;
    QCoreApplication::setOrganizationName(QStringLiteral("QuanvelTests"));
    QCoreApplication::setApplicationName(QStringLiteral("data_tests"));

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
