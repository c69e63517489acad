// The main window's project commands on one hidden window (no OpenGL): the
// save question before New, Open, a recent file and closing, with every way
// of answering it; EASE export; titles after a damaged file; recent entries;
// pages and theme; the commands that do nothing on the dashboard.
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/QuadNode.h"
#include "src/data/Undo/UndoManager.h"
#include "src/Export/tests/XglcLayout.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Adapters/VenueTabAdapter.h"
#include "src/views/Dashboard/Dashboard.h"
#include "src/views/Dashboard/OpenFileButton.h"
#include "src/views/Dashboard/SettingsPage.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Shell/AboutDialog.h"
#include "src/views/Shell/MainWindow.h"
#include "src/views/Shell/MainWindowForm.h"
#include "src/views/Shell/RecentFileEntries.h"
#include "src/views/Shell/TabToolBarWidget.h"
#include "src/views/Shell/tests/FileDialogAnswer.h"
#include "src/views/Shell/tests/ModalAnswer.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTabForm.h"
#include "src/views/Tabs/Venue/VenueTab.h"
#include "src/views/Tabs/Venue/VenueTabForm.h"
#include "testing/FreshProject.h"
#include "testing/LogCapture.h"
#include "testing/Loudspeakers.h"
#include "testing/QtPrint.h"
#include "testing/TestFiles.h"
#include "testing/UrlCatcher.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <map>

using namespace quanvel;
using test::FileDialogAnswer;
using test::ModalAnswer;

namespace {

const QString kAppTitle = QStringLiteral("Pyxo Design Tool");

int nodeCount()
{
    return int(ProjectDefinition::instance().venue().root()->children().size());
}

bool writeProject(const QString& path)
{
    return test::writeBytes(path, test::readBytes(QStringLiteral(QUANVEL_TEST_DATA_DIR "/one_surface.at")));
}

// Every file and folder below the folder, with each file's content.
std::map<QString, QByteArray> contentsBelow(const QString& folder)
{
    std::map<QString, QByteArray> contents;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isDir())
            contents[path + QLatin1Char('/')];
        else
            contents[path] = test::readBytes(path);
    }
    return contents;
}

// Runs the action with the process's file size limit set to a few bytes, as
// a full disk would cut a write short; writes past it fail with "File too large".
void withNoRoomForFiles(const std::function<void()>& action)
{
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 64;
    void (*previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    action();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
}

// How a save is kept from writing the file.
enum class Obstacle {
    FolderIsAFile,       // the project's folder replaced by a regular file
    NameIsAFolder,       // Save As to a name that a folder has
    NoRoom,              // the write is cut short
    ReadOnlyFile,        // the project's file may not be written
    ReadOnlyFolder,      // the project's folder may not be written
};

struct FailedSave
{
    const char* name;
    Obstacle obstacle;
    const char* reason; // the system's words for it
};

// Each save fails: the box names the file and the system's reason, the
// project keeps its changes and its name, and nothing on disk changed (an
// existing file keeps its content, no temporary file is left behind).
void expectFailedSavesSayWhy(const std::vector<FailedSave>& saves)
{
    test::freshProject();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MainWindow window;
    ProjectDefinition& project = ProjectDefinition::instance();
    for (const FailedSave& save : saves) {
        SCOPED_TRACE(save.name);
        window.clearProject(false);
        window.continueNewProject();
        const QString folder = dir.filePath(QString::fromLatin1(save.name).replace(' ', '_'));
        ASSERT_TRUE(QDir().mkpath(folder));
        QString target = folder + QStringLiteral("/Hall.at");
        const bool saveAs = save.obstacle == Obstacle::NameIsAFolder;
        if (saveAs) {
            ASSERT_TRUE(QDir().mkpath(target));
        } else {
            ASSERT_TRUE(project.saveAs(target));
        }
        switch (save.obstacle) {
        case Obstacle::FolderIsAFile:
            ASSERT_TRUE(QDir(folder).removeRecursively());
            ASSERT_TRUE(test::writeBytes(folder, "not a folder"));
            break;
        case Obstacle::ReadOnlyFile:
            ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner));
            break;
        case Obstacle::ReadOnlyFolder:
            ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            break;
        case Obstacle::NameIsAFolder:
        case Obstacle::NoRoom:
            break;
        }
        // A change that the file on disk does not hold.
        project.settings().setDesigner(QStringLiteral("Changed after saving"));
        ASSERT_TRUE(project.isModified());
        const QString fileName = project.fileName();
        const QString title = window.windowTitle();
        ASSERT_TRUE(title.contains(QLatin1Char('*'))) << qPrintable(title);
        const auto before = contentsBelow(dir.path());

        test::LogCapture log;
        ModalAnswer warning(ModalAnswer::Ok, QStringLiteral("File Save Error"));
        FileDialogAnswer dialog(saveAs ? target : QString());
        bool saved = true;
        if (save.obstacle == Obstacle::NoRoom)
            withNoRoomForFiles([&] { saved = window.saveProject(); });
        else
            saved = saveAs ? window.saveProjectAs() : window.saveProject();

        EXPECT_FALSE(saved);
        EXPECT_EQ(dialog.answered(), saveAs);
        ASSERT_TRUE(warning.answered());
        const QString text = warning.text();
        EXPECT_TRUE(text.startsWith(
            QStringLiteral("The project could not be saved to \"%1\".\n\n").arg(QDir::toNativeSeparators(target))))
            << qPrintable(text);
        EXPECT_TRUE(text.contains(QLatin1String(save.reason))) << qPrintable(text);
        EXPECT_TRUE(test::contains(log.texts(), "File failed to save"));
        EXPECT_TRUE(project.isModified());
        EXPECT_EQ(project.fileName(), fileName);
        EXPECT_EQ(window.windowTitle(), title);
        EXPECT_EQ(contentsBelow(dir.path()), before);
        // Nothing held back: the next command asks again.
        ModalAnswer question(QMessageBox::Cancel);
        EXPECT_FALSE(window.maybeSave());
        EXPECT_TRUE(question.answered());

        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    window.clearProject(false);
    test::freshProject();
}

} // namespace

// Saves that fail for the superuser too.
TEST(MainWindowCommands, AFailedSaveSaysWhyAndLeavesTheDiskAsItWas)
{
    expectFailedSavesSayWhy({
        {"folder is a file", Obstacle::FolderIsAFile, "Not a directory"},
        {"name is a folder", Obstacle::NameIsAFolder, "Filename refers to a directory"},
        {"no room", Obstacle::NoRoom, "File too large"},
    });
}

TEST(MainWindowCommands, AFailedSaveForWantOfPermissionSaysWhy)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes read-only files and into read-only folders";
    expectFailedSavesSayWhy({
        {"read-only file", Obstacle::ReadOnlyFile, "is not writable"},
        {"read-only folder", Obstacle::ReadOnlyFolder, "Permission denied"},
    });
}

// Every way of answering the save question, in front of New: only Discard, a
// save that was written, or no question at all let New drop the project. A
// cancelled Save As and a failed save keep the changes, and a failed save
// says so in a box.
TEST(MainWindowCommands, SaveQuestionDecidesWhetherNewGoesOn)
{
    test::freshProject();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MainWindow window;

    // The state after construction.
    EXPECT_EQ(window.currentPage(), 0);
    EXPECT_TRUE(window.form().toolbarFrame->isHidden());
    EXPECT_EQ(window.windowTitle(), kAppTitle);
    EXPECT_EQ(UndoManager::Instance().Stack()->count(), 0);
    EXPECT_TRUE(ProjectDefinition::instance().fileName().isEmpty());
    EXPECT_FALSE(ProjectDefinition::instance().isModified());
    EXPECT_EQ(window.objectName(), QStringLiteral("quanvel__MainWindow"));
    EXPECT_EQ(window.findChild<QObject*>(QStringLiteral("menuDropDown")), window.mainMenu());
    const QObject* processor = window.findChild<QObject*>(QStringLiteral("SquishCommandProcessor"));
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(processor->parent(), &window);
    auto* menuButton =
        qobject_cast<QPushButton*>(window.tabToolBar()->property(QStringLiteral("buttonMainMenu"))->widget());
    ASSERT_NE(menuButton, nullptr);
    EXPECT_EQ(menuButton->menu(), window.mainMenu());
    EXPECT_EQ(window.tabToolBar()->widget()->parentWidget(), window.form().toolbarFrame);

    // A name taken by a folder: no save can write it, not even as root.
    const QString taken = dir.filePath(QStringLiteral("Taken.at"));
    ASSERT_TRUE(QDir().mkpath(taken));

    enum class Named { No, Writable, Blocked };
    const struct
    {
        const char* name;
        Named named;
        ModalAnswer::Button answer; // NoButton: no question expected
        QString saveAsPath;         // empty: the save dialog is cancelled
        bool goesOn;
        bool saved;
        bool warned;
    } cases[] = {
        {"cancel", Named::Writable, QMessageBox::Cancel, {}, false, false, false},
        {"discard", Named::Writable, QMessageBox::Discard, {}, true, false, false},
        {"save named", Named::Writable, QMessageBox::Save, {}, true, true, false},
        {"save unnamed", Named::No, QMessageBox::Save, dir.filePath(QStringLiteral("Fresh.at")), true, true, false},
        {"save as cancelled", Named::No, QMessageBox::Save, {}, false, false, false},
        {"save failing", Named::Blocked, QMessageBox::Save, {}, false, false, true},
        {"save as failing", Named::No, QMessageBox::Save, taken, false, false, true},
        {"not modified", Named::No, QMessageBox::NoButton, {}, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.clearProject(false);
        window.setCurrentPage(0);
        window.continueNewProject();
        ASSERT_EQ(window.currentPage(), 1);
        ASSERT_EQ(nodeCount(), 1);
        QString file;
        if (c.named != Named::No) {
            const QString folder = dir.filePath(QString::fromLatin1(c.name).replace(' ', '_'));
            ASSERT_TRUE(QDir().mkpath(folder));
            file = folder + QStringLiteral("/Hall.at");
            ASSERT_TRUE(ProjectDefinition::instance().saveAs(file));
            // Gone again, so that a file there afterwards was saved by the command.
            ASSERT_TRUE(QFile::remove(file));
            // The project's folder replaced by a regular file: the path under
            // it fails even as root.
            if (c.named == Named::Blocked) {
                ASSERT_TRUE(QDir(folder).removeRecursively());
                ASSERT_TRUE(test::writeBytes(folder, "x"));
            }
        } else if (!c.saveAsPath.isEmpty()) {
            file = c.saveAsPath;
        }
        if (c.answer != QMessageBox::NoButton)
            ProjectDefinition::instance().setModified();
        else
            ProjectDefinition::instance().clear(false);
        const int nodes = nodeCount();

        test::LogCapture log;
        ModalAnswer question(c.answer);
        FileDialogAnswer saveDialog(c.saveAsPath);
        // The warning after a failed save, which comes up after the question.
        ModalAnswer warning(ModalAnswer::Ok, QStringLiteral("File Save Error"));
        window.newProject();

        EXPECT_EQ(question.answered(), c.answer != QMessageBox::NoButton);
        if (question.answered()) {
            EXPECT_EQ(question.title(), QStringLiteral("Save changes?"));
            EXPECT_EQ(question.text(),
                      QStringLiteral("The file has been modified. Do you want to save the changes before closing?"));
            EXPECT_FALSE(question.hadParent());
            EXPECT_TRUE(question.buttonsFit());
        }
        const bool dialogWanted = c.answer == QMessageBox::Save && c.named == Named::No;
        EXPECT_EQ(saveDialog.answered(), dialogWanted);
        EXPECT_EQ(saveDialog.chosen(), c.saveAsPath);
        if (dialogWanted) {
            EXPECT_EQ(saveDialog.title(), QStringLiteral("Save Project"));
            EXPECT_EQ(saveDialog.preselected(), QStringLiteral("UntitledProject.at"));
            EXPECT_FALSE(saveDialog.hadParent());
        }
        EXPECT_EQ(warning.answered(), c.warned);
        if (c.warned) {
            EXPECT_TRUE(warning.text().contains(QDir::toNativeSeparators(file))) << qPrintable(warning.text());
            EXPECT_EQ(warning.icon(), QMessageBox::Warning);
            EXPECT_FALSE(warning.hadParent());
            EXPECT_TRUE(test::contains(log.texts(), "File failed to save"));
        }
        EXPECT_EQ(QFileInfo(file).isFile(), c.saved) << qPrintable(file);
        if (c.goesOn) {
            EXPECT_EQ(window.currentPage(), 0);
            EXPECT_EQ(nodeCount(), 0);
            EXPECT_FALSE(ProjectDefinition::instance().isModified());
            EXPECT_TRUE(ProjectDefinition::instance().fileName().isEmpty());
            EXPECT_EQ(UndoManager::Instance().Stack()->count(), 0);
        } else {
            EXPECT_EQ(window.currentPage(), 1);
            EXPECT_EQ(nodeCount(), nodes);
            EXPECT_TRUE(ProjectDefinition::instance().isModified());
        }
    }

    // Closing asks the same question; once agreed, never again.
    window.clearProject(false);
    window.continueNewProject();
    {
        ModalAnswer cancel(QMessageBox::Cancel);
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(cancel.answered());
    }
    {
        ModalAnswer discard(QMessageBox::Discard);
        EXPECT_TRUE(window.close());
        EXPECT_TRUE(discard.answered());
    }
    {
        ModalAnswer none(QMessageBox::Cancel);
        EXPECT_TRUE(window.close());
        EXPECT_FALSE(none.answered());
    }
    test::freshProject();
}

// Export with no array, with one array (the file follows the format's line
// layout), into a folder where the file cannot be written, and cancelled.
// A fresh account has no documents folder: the project dialogs then open in
// the home folder, not in the working folder; once it exists, in it.
TEST(MainWindowCommands, ProjectDialogsStartInTheDocumentsFolderOrElseAtHome)
{
    test::freshProject();
    MainWindow window;
    const QString documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
    ASSERT_TRUE(documents.startsWith(QDir::homePath() + QLatin1Char('/'))) << documents.toStdString();
    ASSERT_NE(QDir::currentPath(), QDir::homePath());
    QDir(documents).removeRecursively();
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists);
        if (exists) {
            ASSERT_TRUE(QDir().mkpath(documents));
        }
        const QString expected = QDir(exists ? documents : QDir::homePath()).absolutePath();
        {
            FileDialogAnswer save{QString()};
            EXPECT_FALSE(window.saveProjectAs());
            ASSERT_TRUE(save.answered());
            EXPECT_EQ(save.directory(), expected);
        }
        {
            FileDialogAnswer open{QString()};
            window.showOpenProjectDialog();
            ASSERT_TRUE(open.answered());
            EXPECT_EQ(open.directory(), expected);
        }
        {
            FileDialogAnswer folder{QString()};
            EXPECT_TRUE(window.exportEaseData());
            ASSERT_TRUE(folder.answered());
            EXPECT_EQ(folder.directory(), expected);
        }
    }
    QDir(documents).removeRecursively();
}

TEST(MainWindowCommands, EaseExportWritesOrSaysWhyNot)
{
    REQUIRE_STANDARD_PACKAGE();
    test::freshProject();
    MainWindow window;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Named after the project: its folder is where the dialog starts.
    const QString projectFile = dir.filePath(QStringLiteral("Hall.v2.at"));
    ASSERT_TRUE(ProjectDefinition::instance().saveAs(projectFile));
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QString blockedFolder = dir.filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(QDir().mkpath(blockedFolder + QStringLiteral("/Hall-Main.xglc")));

    const struct
    {
        const char* name;
        bool array;
        QString folder; // empty: cancelled
        bool result;
        QString warning; // empty: no box
    } cases[] = {
        {"no array", false, out, false,
         QStringLiteral("There is no loudspeaker array to export: no EASE configuration file was written.")},
        {"one array", true, out, true, {}},
        {"not writable", true, blockedFolder, false,
         QStringLiteral("The EASE configuration files could not all be written to \"%1\".")
             .arg(QDir::toNativeSeparators(blockedFolder))},
        {"cancelled", true, {}, true, {}},
    };
    std::shared_ptr<BeamSpeakerClusterNode> array;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.array && !array) {
            array = test::makeArray(1, 1, 1);
            array->setName("Main");
            ProjectDefinition::instance().venue().root()->addChild(array);
        }
        test::LogCapture log;
        FileDialogAnswer folderDialog(c.folder);
        ModalAnswer warning(ModalAnswer::Ok);
        EXPECT_EQ(window.exportEaseData(), c.result);
        EXPECT_TRUE(folderDialog.answered());
        EXPECT_EQ(folderDialog.title(), QStringLiteral("Export EASE Configuration Files"));
        EXPECT_EQ(folderDialog.directory(), dir.path());
        EXPECT_EQ(folderDialog.fileMode(), QFileDialog::Directory);
        EXPECT_EQ(folderDialog.chosen(), c.folder);
        EXPECT_EQ(warning.answered(), !c.warning.isEmpty());
        EXPECT_EQ(warning.text(), c.warning);
        if (!c.warning.isEmpty()) {
            EXPECT_EQ(warning.title(), QStringLiteral("Export EASE Configuration Files"));
            EXPECT_TRUE(test::contains(log.texts(), "Export of configuration data failed"));
        }
    }
    // The one file of the one array, named after the project's base name.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("Hall-Main.xglc")});
    const test::XglcLayout layout("Single Pyxo10", "Main", {12}, 513);
    layout.check(test::splitCrLf(test::readBytes(out + QStringLiteral("/Hall-Main.xglc")).toStdString()));
    test::freshProject();
}

// Titles after a damaged file from the venue page and from the dashboard; the
// recent entries; pages, tool-bar events and theme; the commands that work
// only off the dashboard.
TEST(MainWindowCommands, TitlesRecentEntriesPagesAndDashboardCommands)
{
    test::freshProject();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MainWindow window;
    QSignalSpy pages(&window, &MainWindow::tabIndexChanged);

    // Files that cannot be read: the box names the file and the reader's
    // reasons; the window stays on its page with an empty project that has
    // nothing to save.
    const QString hall = dir.filePath(QStringLiteral("Hall.at"));
    ASSERT_TRUE(writeProject(hall));
    const QByteArray good = test::readBytes(hall);
    const struct
    {
        const char* name;
        QByteArray bytes;
        QString reason;
    } files[] = {
        {"cut short", "<Project><Venue>", QStringLiteral("unexpected end of file")},
        {"a corner missing", QByteArray(good).replace("<P2>(10,0,0)</P2>", ""),
         QStringLiteral("\n\nUnable to read property P2\n")},
        {"a corner far away", QByteArray(good).replace("<P2>(10,0,0)</P2>", "<P2>(1e100,0,0)</P2>"),
         QStringLiteral("Unable to read property P2: (1e100,0,0) lies more than 2000 m from the origin")},
    };
    const QString damaged = dir.filePath(QStringLiteral("Damaged.at"));
    for (const int page : {1, 0}) {
        for (const auto& f : files) {
            SCOPED_TRACE(f.name);
            SCOPED_TRACE(page);
            ASSERT_TRUE(test::writeBytes(damaged, f.bytes));
            ASSERT_TRUE(window.openProject(hall));
            EXPECT_EQ(window.windowTitle(), QStringLiteral("Hall - Pyxo Design Tool"));
            window.setCurrentPage(page);
            ModalAnswer box(ModalAnswer::Ok);
            EXPECT_FALSE(window.openProject(damaged));
            EXPECT_TRUE(box.answered());
            EXPECT_EQ(box.title(), QStringLiteral("File Load Error"));
            EXPECT_TRUE(box.text().startsWith(QStringLiteral("The file could not be loaded.\n\n")
                                              + QDir::toNativeSeparators(damaged) + QStringLiteral("\n\n")))
                << box.text().toStdString();
            EXPECT_TRUE(box.text().contains(f.reason)) << box.text().toStdString();
            EXPECT_EQ(window.currentPage(), page);
            EXPECT_EQ(window.windowTitle(), kAppTitle);
            EXPECT_FALSE(ProjectDefinition::instance().isModified());
            EXPECT_EQ(nodeCount(), 0);
            // Nothing to save: the next command asks nothing.
            ModalAnswer question(QMessageBox::Cancel);
            EXPECT_TRUE(window.maybeSave());
            EXPECT_FALSE(question.answered());
        }
    }

    // Recent entries: five files give four numbered entries with the file's
    // name as tool tip and the full path as data.
    QStringList paths;
    for (int i = 1; i <= 5; ++i) {
        paths.prepend(dir.filePath(QStringLiteral("Venue%1.at").arg(i)));
        ASSERT_TRUE(writeProject(paths.first()));
        ProjectDefinition::instance().addRecentFile(paths.first());
    }
    window.updateRecentFileActions();
    ASSERT_EQ(window.recentFileActions().size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QAction* action = window.recentFileActions().at(i);
        EXPECT_TRUE(action->isVisible());
        EXPECT_EQ(action->text(), QStringLiteral("&%1: Venue%2.at").arg(i + 1).arg(5 - i));
        EXPECT_EQ(action->toolTip(), QStringLiteral("Open Venue%1.at").arg(5 - i));
        EXPECT_EQ(action->data().toString(), paths.at(i));
    }
    EXPECT_TRUE(window.recentFilesSeparator()->isVisible());
    EXPECT_EQ(window.dashboard()->tiles().size(), 5);

    // A recent action opens its file.
    window.recentFileActions().at(2)->trigger();
    EXPECT_EQ(ProjectDefinition::instance().fileName(), paths.at(2));
    EXPECT_EQ(window.currentPage(), 1);
    EXPECT_EQ(window.tabToolBar()->property(QStringLiteral("buttonVenueTab"))->value(), QVariant(true));

    // Files that disappear leave the menu; none left hides the separator.
    for (const QString& p : paths)
        ASSERT_TRUE(QFile::remove(p));
    ASSERT_TRUE(QFile::remove(hall));
    window.updateRecentFileActions();
    for (const QAction* action : window.recentFileActions())
        EXPECT_FALSE(action->isVisible());
    EXPECT_FALSE(window.recentFilesSeparator()->isVisible());

    // Long names are cut to the limit, with "..." and the suffix.
    const QVector<RecentFileEntry> entries =
        recentFileMenuEntries({QStringLiteral("/x/VeryLongVenueName.at"), QStringLiteral("/y/Hall.at")}, 14);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].menuText, QStringLiteral("&1: VeryLongVenueN...at"));
    EXPECT_EQ(entries[0].fileName, QStringLiteral("VeryLongVenueName.at"));
    EXPECT_EQ(entries[1].menuText, QStringLiteral("&2: Hall.at"));
    EXPECT_EQ(fileBaseName(QStringLiteral("C:\\y/Hall.v2.at")), QStringLiteral("Hall.v2"));

    // Pages through the tool bar's events.
    window.clearProject(false);
    window.setCurrentPage(0);
    pages.clear();
    const struct
    {
        BoundPropertyEvent event;
        const char* name;
        int page;
    } events[] = {
        {FocusGained, "buttonBomTab", 0},     {ValueChanged, "buttonMainMenu", 0},
        {ValueChanged, "buttonBomTab", 3},    {ValueChanged, "buttonBomTab", 3},
        {ValueChanged, "buttonSpeakerTab", 2}, {ValueChanged, "buttonVenueTab", 1},
    };
    QList<int> emitted;
    for (const auto& e : events) {
        SCOPED_TRACE(e.name);
        window.onBoundPropertyChanged(e.event, QString::fromLatin1(e.name), QVariant(true));
        EXPECT_EQ(window.currentPage(), e.page);
    }
    for (const QList<QVariant>& signal : qAsConst(pages))
        emitted << signal.at(0).toInt();
    EXPECT_EQ(emitted, (QList<int>{3, 2, 1}));
    // A click on VENUE on the dashboard, through the tool bar.
    window.setCurrentPage(0);
    QTest::mouseClick(window.tabToolBar()->property(QStringLiteral("buttonVenueTab"))->widget(), Qt::LeftButton);
    EXPECT_EQ(window.currentPage(), 1);
    pages.clear();
    window.setCurrentPage(4);
    window.setCurrentPage(1);
    EXPECT_TRUE(pages.isEmpty());
    window.setCurrentPage(0);
    EXPECT_EQ(pages.size(), 1);
    EXPECT_TRUE(window.form().toolbarFrame->isHidden());
    EXPECT_TRUE(window.form().frameBottomBorder->isHidden());
    window.setCurrentPage(3);
    EXPECT_FALSE(window.form().toolbarFrame->isHidden());
    EXPECT_FALSE(window.form().frameBottomBorder->isHidden());

    // The work tabs follow each other: a surface made in the venue tab shows
    // in the loudspeakers tab, an array placed there shows in the venue tab.
    window.clearProject(false);
    view::VenueView3D* speakerPlan = window.speakerTab()->form().openGLPlanSpkr;
    view::VenueView3D* venuePlan = window.venueTab()->form().openGLPlan;
    const std::size_t speakerViewBefore = speakerPlan->entities().size();
    window.continueNewProject();
    EXPECT_GT(speakerPlan->entities().size(), speakerViewBefore);
    const std::size_t venueViewBefore = venuePlan->entities().size();
    ASSERT_TRUE(test::standardPackageLoaded());
    window.speakerTab()->adapter()->AddNewItem(false);
    EXPECT_GT(venuePlan->entities().size(), venueViewBefore);

    // Theme.
    window.onThemeChanged(UiTypes::Night);
    EXPECT_TRUE(window.form().toolbarFrame->styleSheet().contains(QStringLiteral("#000000")));
    EXPECT_TRUE(window.form().frameBottomBorder->styleSheet().contains(QStringLiteral("#000000")));
    window.onThemeChanged(UiTypes::Day);
    EXPECT_TRUE(window.form().toolbarFrame->styleSheet().contains(QStringLiteral("#FFFFFF")));
    EXPECT_TRUE(window.isDayTheme());

    // Help: missing gives a warning; present, it opens by its path, even in
    // a folder whose name reads as URL syntax.
    test::UrlCatcher urls;
    const QString appName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Pyxo #1 %41"));
    const QString help =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Help/default.htm");
    // The help folder lives in the process's home: a run of this test before,
    // in the same process, left its page there.
    QDir helpFolder(QFileInfo(help).path());
    ASSERT_TRUE(helpFolder.removeRecursively());
    {
        ModalAnswer missing(ModalAnswer::Ok);
        window.launchHelp();
        EXPECT_TRUE(missing.answered());
        EXPECT_EQ(missing.text(), QStringLiteral("No such file"));
        EXPECT_EQ(missing.title(), QStringLiteral("WARNING"));
    }
    ASSERT_TRUE(QDir().mkpath(helpFolder.path()));
    ASSERT_TRUE(test::writeBytes(help, "<html></html>"));
    window.launchHelp();
    ASSERT_EQ(urls.urls.size(), 1);
    EXPECT_EQ(urls.urls.first().toLocalFile(), help);
    EXPECT_TRUE(helpFolder.removeRecursively());
    QCoreApplication::setApplicationName(appName);

    // About.
    window.showAboutDialog();
    ASSERT_NE(window.aboutDialog(), nullptr);
    EXPECT_TRUE(window.aboutDialog()->isVisible());
    EXPECT_TRUE(window.aboutDialog()->isModal());
    window.aboutDialog()->hide();

    // On the dashboard New, Settings, Help and About do nothing.
    window.clearProject(false);
    window.setCurrentPage(0);
    window.continueNewProject();
    window.setCurrentPage(0);
    urls.urls.clear();
    window.newProject();
    window.showSettingsPage();
    window.launchHelp();
    window.showAboutDialog();
    EXPECT_EQ(nodeCount(), 1);
    EXPECT_TRUE(ProjectDefinition::instance().isModified());
    EXPECT_FALSE(window.settingsPage()->isVisible());
    EXPECT_FALSE(window.aboutDialog()->isVisible());
    EXPECT_TRUE(urls.urls.isEmpty());
    // Continue gave one surface on the venue page, with nothing to undo.
    EXPECT_FALSE(UndoManager::Instance().Stack()->canUndo());

    // Off the dashboard Settings shows the settings page.
    window.setCurrentPage(1);
    window.showSettingsPage();
    EXPECT_TRUE(window.settingsPage()->isVisible());
    window.settingsPage()->hide();
    window.clearProject(false);
    test::freshProject();
}
