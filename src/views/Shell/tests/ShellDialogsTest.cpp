// The about and diagnostics dialogs: texts, versions, the licence link opened
// by its path or answered with a warning, and the live log with its bound,
// pause, copy and clear. No test here loads a loudspeaker package: the
// program's answer to Add without one is checked here too.
#include "acoustics/engine/AcousticsRegistry.h"
#include "src/data/Logging/LogWriter.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Scene/AcousticsEngineHolder.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/Venue.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Shell/AboutDialog.h"
#include "src/views/Shell/DiagnosticDialog.h"
#include "src/views/Shell/MainWindow.h"
#include "src/views/Shell/OpenLocalFile.h"
#include "src/views/Shell/MonospacedFont.h"
#include "src/views/Shell/OpenProgress.h"
#include "src/views/Shell/tests/ModalAnswer.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "testing/QtPrint.h"
#include "testing/UrlCatcher.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>

using namespace quanvel;

namespace {

// The engine the application object would hold.
struct EngineHeld
{
    EngineHeld() { holder.setEngine(acoustics::getAcousticsInstance(0)); }
    ~EngineHeld()
    {
        holder.setEngine(nullptr);
        acoustics::releaseAcousticsInstance(0);
    }
    AcousticsEngineHolder holder;
};

QLabel* child(QWidget& parent, const char* name)
{
    return parent.findChild<QLabel*>(QString::fromLatin1(name));
}

QStringList rows(const DiagnosticDialog& dialog)
{
    QStringList texts;
    for (int i = 0; i < dialog.messages()->count(); ++i)
        texts << dialog.messages()->item(i)->text();
    return texts;
}

} // namespace

TEST(AboutDialog, ShowsNameBothVersionsAndTheLinkInTheThemeColour)
{
    struct Row
    {
        const char* setVersion;
        QString shownVersion;
        bool engine;
        const char* shownEngine;
    };
    const Row rows[] = {
        {"", QString::fromLatin1(QUANVEL_APP_VERSION), true, "1.0.2.0"},
        {"2.3.4.5", QStringLiteral("2.3.4.5"), true, "1.0.2.0"},
        {"", QString::fromLatin1(QUANVEL_APP_VERSION), false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.setVersion);
        QCoreApplication::setApplicationVersion(QString::fromLatin1(row.setVersion));
        std::unique_ptr<EngineHeld> engine = row.engine ? std::make_unique<EngineHeld>() : nullptr;
        AboutDialog dialog;
        EXPECT_EQ(child(dialog, "labelInfo")->text(),
                  QStringLiteral("Pyxo Design Tool\nVersion %1\nEngine %2").arg(row.shownVersion, row.shownEngine));
    }
    QCoreApplication::setApplicationVersion(QString());

    AboutDialog dialog;
    EXPECT_EQ(dialog.objectName(), "quanvel__AboutDialog");
    EXPECT_EQ(dialog.windowTitle(), "About Pyxo Design Tool");
    EXPECT_EQ(dialog.minimumSize(), QSize(450, 300));
    EXPECT_EQ(dialog.maximumSize(), QSize(450, 300));
    EXPECT_EQ(child(dialog, "licenseLbl")->text(), "Licence Terms");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QPixmap logo = child(dialog, "labelLogo")->pixmap(Qt::ReturnByValue);
    EXPECT_FALSE(logo.isNull());
    EXPECT_LE(logo.width(), 100);
    EXPECT_LE(logo.height(), 100);

    for (const auto& [theme, colour] : {std::pair{UiTypes::Day, "#0000FF"}, std::pair{UiTypes::Night, "#FFFFFF"}}) {
        dialog.onThemeChanged(theme);
        const QString text = child(dialog, "licenseLbl")->text();
        EXPECT_TRUE(text.contains(colour)) << text.toStdString();
        EXPECT_TRUE(text.contains("License Terms"));
        EXPECT_TRUE(text.contains("<a "));
    }
}

// A "#" or "%" in the application-data folder stays part of the file's name.
TEST(AboutDialog, LicenceLinkOpensTheDocumentByItsPathOrWarnsEachTime)
{
    const QString originalName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Pyxo #2 100%41"));
    test::UrlCatcher catcher;
    AboutDialog dialog;
    dialog.onThemeChanged(UiTypes::Day);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QString path = dialog.licensePath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("Pyxo #2 100%41/EULA.pdf"))) << path.toStdString();
    QLabel* link = child(dialog, "licenseLbl");

    for (int attempt = 0; attempt < 2; ++attempt) {
        test::ModalAnswer answer(test::ModalAnswer::Ok);
        emit link->linkActivated(QStringLiteral("#"));
        ASSERT_TRUE(answer.answered());
        EXPECT_EQ(answer.text(), "No such file");
        EXPECT_EQ(answer.title(), "WARNING");
        EXPECT_EQ(answer.icon(), QMessageBox::Warning);
        EXPECT_TRUE(answer.buttonsFit());
        EXPECT_TRUE(dialog.isVisible());
    }
    EXPECT_TRUE(catcher.urls.isEmpty());

    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile eula(path);
    ASSERT_TRUE(eula.open(QIODevice::WriteOnly));
    eula.write("%PDF-1.4\n");
    eula.close();
    emit link->linkActivated(QStringLiteral("#"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), path);
    EXPECT_TRUE(catcher.urls[0].isLocalFile());

    QFile::remove(path);
    QCoreApplication::setApplicationName(originalName);
}

// Whatever face a family name resolves to on this machine (a monospaced one
// not marked as such, a proportional stand-in, none at all), the log shows
// glyphs of one advance width.
TEST(DiagnosticDialog, LogFontHasOneAdvanceWidthWhateverTheFamilyResolvesTo)
{
    for (const char* family : {"Courier New", "DejaVu Sans Mono", "DejaVu Sans", "No Such Family Xq"}) {
        const QFont font = monospacedFont(QString::fromLatin1(family), 12);
        const QFontMetricsF metrics(font);
        EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")), metrics.horizontalAdvance(QStringLiteral("WWWW")))
            << family << " resolved to " << QFontInfo(font).family().toStdString();
        EXPECT_EQ(font.pointSize(), 12) << family;
    }
    // A face that already shows one advance width keeps its name.
    EXPECT_EQ(monospacedFont(QStringLiteral("DejaVu Sans Mono"), 12).family(), "DejaVu Sans Mono");
}

TEST(DiagnosticDialog, KeepsTheNewest5000LinesOnTop)
{
    DiagnosticDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(showsOneAdvanceWidth(dialog.messages()->font()));
    EXPECT_EQ(dialog.messages()->font().pointSize(), 12);
    for (int i = 0; i < 5001; ++i)
        emit TidewellLogger::instance().logEventRx(QStringLiteral("line %1").arg(i));
    ASSERT_EQ(dialog.messages()->count(), 5000);
    EXPECT_EQ(dialog.messages()->item(0)->text(), "line 5000");
    EXPECT_EQ(dialog.messages()->item(4999)->text(), "line 1");
}

TEST(DiagnosticDialog, PauseDropsLinesAndOffersCopyAndClear)
{
    DiagnosticDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    TidewellLogger& logger = TidewellLogger::instance();
    EXPECT_EQ(dialog.pauseButton()->text(), "Pause");
    EXPECT_FALSE(dialog.copyButton()->isEnabled());
    EXPECT_FALSE(dialog.clearButton()->isEnabled());
    emit logger.logEventRx("first");
    emit logger.logEventRx("second");

    QTest::mouseClick(dialog.pauseButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.pauseButton()->text(), "Resume");
    EXPECT_TRUE(dialog.copyButton()->isEnabled());
    EXPECT_TRUE(dialog.clearButton()->isEnabled());
    emit logger.logEventRx("while paused");
    EXPECT_EQ(rows(dialog), QStringList({"second", "first"}));

    QTest::mouseClick(dialog.copyButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "second\nfirst");
    QTest::mouseClick(dialog.clearButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.messages()->count(), 0);
    QApplication::clipboard()->setText("stale");
    QTest::mouseClick(dialog.copyButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "");

    QTest::mouseClick(dialog.pauseButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.pauseButton()->text(), "Pause");
    EXPECT_FALSE(dialog.copyButton()->isEnabled());
    EXPECT_FALSE(dialog.clearButton()->isEnabled());
    emit logger.logEventRx("after resume");
    EXPECT_EQ(rows(dialog), QStringList({"after resume"}));
}

// Real lines from the log writer's thread: shown once however often the
// dialog is shown, not at all while it is closed, and closing it does not
// end the program.
TEST(DiagnosticDialog, LoggedLinesArriveOnceAndOnlyWhileShown)
{
    LogWriter& writer = LogWriter::instance();
    DiagnosticDialog dialog;
    dialog.show();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.setVisible(true);

    TidewellLogger::instance().log(LogLevel::Error, "diagnostics feed check");
    ASSERT_TRUE(writer.waitUntilWritten(std::chrono::seconds(10)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.messages()->count() >= 1; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(dialog).filter("diagnostics feed check").size(), 1);
    EXPECT_TRUE(dialog.messages()->item(0)->text().endsWith(" (E): diagnostics feed check"));

    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    TidewellLogger::instance().log(LogLevel::Error, "logged while closed");
    ASSERT_TRUE(writer.waitUntilWritten(std::chrono::seconds(10)));
    QTest::qWait(50);
    EXPECT_TRUE(rows(dialog).filter("logged while closed").isEmpty());
    EXPECT_EQ(rows(dialog).filter("diagnostics feed check").size(), 1);
    // Closed from its title bar as the last window: the program goes on.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.close();
    QCoreApplication::processEvents();
    EXPECT_EQ(lastClosed.count(), 0);
    TidewellLogger::attachListener(nullptr);
}


// The warning box is as wide as its title needs, however short its text.
TEST(WarningBox, ShowsItsWholeTitle)
{
    for (const QString& title : {QStringLiteral("WARNING"), QStringLiteral("File Load Error"),
                                 QStringLiteral("Export EASE Configuration Files")}) {
        SCOPED_TRACE(title.toStdString());
        test::ModalAnswer answer(test::ModalAnswer::Ok);
        showWarningMessage(QStringLiteral("No such file"), title);
        ASSERT_TRUE(answer.answered());
        EXPECT_EQ(answer.title(), title);
        EXPECT_TRUE(answer.titleShownWhole());
        EXPECT_TRUE(answer.buttonsFit());
    }
}

// With no package installed (this program's application-data folder has
// none), Add in the loudspeakers tab tells where packages go and adds nothing.
TEST(MissingLoudspeakerPackage, AddArraySaysWherePackagesGo)
{
    MainWindow window;
    window.setCurrentPage(2);
    const QString folder = QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Loudspeakers"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        test::ModalAnswer answer(test::ModalAnswer::Ok);
        // As the tab's tool bar reports a click on Add.
        window.speakerTab()->adapter()->onBoundPropertyChanged(ValueChanged, QStringLiteral("Toolbar_AddEntity"), true);
        ASSERT_TRUE(answer.answered());
        EXPECT_EQ(answer.title(), QStringLiteral("No Loudspeaker Package"));
        EXPECT_EQ(answer.icon(), QMessageBox::Warning);
        EXPECT_TRUE(answer.text().contains(QStringLiteral("No loudspeaker package for \"Pyxo10\" was found")))
            << answer.text().toStdString();
        EXPECT_TRUE(answer.text().endsWith(QStringLiteral("go in the folder:\n") + folder)) << answer.text().toStdString();
        EXPECT_EQ(ProjectDefinition::instance().venue().root()->childCount(), 0);
    }
}

// An opening expected to take more than a second shows its progress: a
// window-modal dialog over the window, without a cancel button, advancing with
// the steps done; it is gone when the opening ends, finished or not.
TEST(OpenProgress, ALongOpeningShowsItsProgressUntilItEnds)
{
    QWidget window;
    window.show();
    {
        OpenProgress progress(&window, 100000);
        const QProgressDialog& dialog = progress.dialog();
        EXPECT_FALSE(dialog.isVisible());
        // A step each time the wait looks: far too few for the whole to end
        // within a second.
        int steps = 0;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            progress.step();
            ++steps;
            return dialog.isVisible();
        }, 10000));
        EXPECT_GT(dialog.value(), 0);
        EXPECT_LE(dialog.value(), steps);
        EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog.parentWidget(), &window);
        EXPECT_EQ(dialog.findChild<QPushButton*>(), nullptr);
    }
    EXPECT_TRUE(window.findChildren<QProgressDialog*>().isEmpty());

    // A short opening shows nothing.
    OpenProgress quick(&window, 3);
    for (int i = 0; i < 3; ++i)
        quick.step();
    EXPECT_FALSE(quick.dialog().isVisible());
}
