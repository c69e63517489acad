// The bill of materials of the report tab: collecting the bill and the
// project's values, the clipboard text, the HTML page, the preview file and
// the tab's own widgets and sheets.
#include "src/data/BOMTableModel.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/views/Adapters/BillOfMaterialsAdapter.h"
#include "src/views/Tabs/BaseComponents/TabRoutines.h"
#include "src/views/Tabs/BOM/BillOfMaterialsTab.h"
#include "src/views/Tabs/tests/MessageBoxAnswer.h"
#include "testing/FreshProject.h"
#include "testing/LogCapture.h"
#include "testing/Loudspeakers.h"
#include "testing/QtPrint.h"
#include "testing/UrlCatcher.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace quanvel {
namespace {

using test::SeenBox;
using test::answerNextMessageBox;

// The page name every preview writes; the tests also place a folder or a link at this name to see
// how the preview copes.
const QString kPreviewName = QStringLiteral("Report Preview.html");

// Matches whole captured lines only, so the expected text must be the complete log line, not a
// part of it.
bool logged(test::LogCapture& log, const std::string& text)
{
    const auto texts = log.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// An unreadable file gives a marker naming its path instead of empty bytes, so a failed comparison
// shows which file could not be read.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot read " + path.toUtf8() + ">");
}

// True only when the file opened and every byte was written; WriteOnly truncates a file that is
// already there.
bool writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The adapter over a venue root that a test may take away.
class RootSwitchAdapter : public BillOfMaterialsAdapter
{
public:
    using BillOfMaterialsAdapter::BillOfMaterialsAdapter;
    // When set, venueRoot() below returns null, which sends the adapter's load down its no-root
    // path while the bill model keeps its rows.
    bool nullRoot = false;

protected:
    // Only the root lookup changes; the rest of the adapter is the real one.
    Node::Ptr venueRoot() const override { return nullRoot ? nullptr : BillOfMaterialsAdapter::venueRoot(); }
};

// Sets TMPDIR for the time of a test and puts the old value back.
class TempFolderOverride
{
public:
    // Whether TMPDIR existed is kept apart from its value, because an unset variable and one set
    // to an empty string differ and the destructor puts back whichever it found.
    TempFolderOverride() : had(qEnvironmentVariableIsSet("TMPDIR")), old(qgetenv("TMPDIR")) {}
    ~TempFolderOverride()
    {
        // Restores the earlier state, so later tests see the environment the process started with.
        if (had)
            qputenv("TMPDIR", old);
        else
            qunsetenv("TMPDIR");
    }
    // encodeName gives the local 8-bit form of the path, so folder names with spaces or symbols
    // reach the environment unchanged; the preview tests expect the page under this folder.
    void set(const QString& folder) { qputenv("TMPDIR", QFile::encodeName(folder)); }

private:
    bool had;
    QByteArray old;
};


// A fresh project and an adapter on a bill table of its own.
class BillOfMaterialsAdapterTest : public ::testing::Test
{
protected:
    // The project is reset before the adapter exists, and the model is set on the table before the
    // adapter is made, since the adapter refuses a parent that is not a table view over a bill
    // model (see the parent test below).
    BillOfMaterialsAdapterTest()
    {
        test::freshProject();
        table.setModel(model);
        adapter = std::make_unique<RootSwitchAdapter>(&table);
    }
    // The adapter is destroyed explicitly before the project is reset again, so the next test
    // starts with the singleton project in its fresh state.
    ~BillOfMaterialsAdapterTest() override
    {
        adapter.reset();
        test::freshProject();
    }

    // Adds one array to the singleton project's venue; the quantities in the cases below are the
    // module counts summed over all arrays, e.g. arrays of 1 and 2 modules give 3 of each item.
    void addArray(int modules) { ProjectDefinition::instance().venue().root()->addChild(test::makeArray(modules)); }
    ProjectSettings& settings() { return ProjectDefinition::instance().settings(); }
    // Runs the copy handler and reads the clipboard; the handler reads the project each time, as
    // later changes to the venue name or designer show up in the next call.
    QString copied()
    {
        adapter->buttonCopyClicked();
        return QApplication::clipboard()->text();
    }

    // The table is declared first so it exists when the model is made as its child; the table owns
    // and deletes the model.
    QTableView table;
    // Set on the table in the constructor body, before the adapter is made.
    BOMTableModel* model = new BOMTableModel(&table);
    // Held by unique_ptr so a test can destroy the adapter early and check what goes with it.
    std::unique_ptr<RootSwitchAdapter> adapter;
};

// Each parent is refused with a logic_error carrying the same message and a log line, and no
// adapter stays behind as its child.
TEST(BillOfMaterialsAdapterParent, MustBeATableViewOverABillModel)
{
    struct Case
    {
        const char* what;
        // Objects are made under the keeper so they are deleted with it at the end of each case.
        std::function<QObject*(QObject& keeper)> make;
    };
    const Case cases[] = {
        {"no parent", [](QObject&) -> QObject* { return nullptr; }},
        {"a plain widget", [](QObject& keeper) -> QObject* { return new QWidget(qobject_cast<QWidget*>(&keeper)); }},
        {"a table without model", [](QObject& keeper) -> QObject* { return new QTableView(qobject_cast<QWidget*>(&keeper)); }},
        {"a table over another model",
         [](QObject& keeper) -> QObject* {
             // A table view, but its model is a plain QStandardItemModel owned by the view, not a
             // bill model.
             auto* view = new QTableView(qobject_cast<QWidget*>(&keeper));
             view->setModel(new QStandardItemModel(4, 4, view));
             return view;
         }},
        {"a bill model without its table", [](QObject& keeper) -> QObject* { return new BOMTableModel(&keeper); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new keeper per case, destroyed with the case's objects when the iteration ends.
        QWidget keeper;
        QObject* parent = c.make(keeper);
        test::LogCapture log;
        // Reaching ADD_FAILURE means the constructor returned normally, which counts as a failure.
        try {
            BillOfMaterialsAdapter adapter(parent);
            ADD_FAILURE() << "accepted";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Expected resource not created or set properly");
        }
        EXPECT_TRUE(logged(log, "Exception Expected resource not created or set properly occurred @ "
                                "'src/Utility/ApiChecker::CheckAlloc() Line 45'"));
        // Nothing is left behind under the refused parent.
        if (parent) {
            // findChildren searches recursively, so no adapter may remain anywhere below the
            // refused parent.
            EXPECT_TRUE(parent->findChildren<BillOfMaterialsAdapter*>().isEmpty());
        }
    }
}

// The title is the file name with only its last extension cut, whatever dots the folder has; the
// backslash case shows backslashes are taken as separators as well. An unsaved project gives one
// title while unchanged and another once changed.
TEST_F(BillOfMaterialsAdapterTest, TitleComesFromTheProjectFileOrItsState)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A folder whose name holds a dot, so a title cut at the first dot of the path would show up.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Sub Folder.v2")));
    struct Case
    {
        const char* what;
        QString file; // saved under this name in the folder; empty: a new project
        bool modified;
        QString title;
    };
    const Case cases[] = {
        {"file in a folder", QStringLiteral("Concert.Hall.at"), false, QStringLiteral("Concert.Hall")},
        {"file in a folder with a dot", QStringLiteral("Sub Folder.v2/Concert.Hall.at"), false,
         QStringLiteral("Concert.Hall")},
        {"file named with backslashes", QStringLiteral("Shows\\2026\\Concert.Hall.at"), false,
         QStringLiteral("Concert.Hall")},
        {"saved, then changed", QStringLiteral("Concert.Hall.at"), true, QStringLiteral("Concert.Hall")},
        {"new, unchanged", QString(), false, QStringLiteral("Pyxo Design Tool")},
        {"new, changed", QString(), true, QStringLiteral("UntitledProject")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& project = test::freshProject();
        if (!c.file.isEmpty()) {
            // Saving under the name leaves the project unmodified, as the assertion below
            // confirms.
            ASSERT_TRUE(project.saveAs(folder.path() + QLatin1Char('/') + c.file));
        }
        // Changing the designer is what marks the project modified here.
        if (c.modified)
            settings().setDesigner(QStringLiteral("Someone"));
        // Confirms the case's saved and modified state was reached before the title is checked.
        ASSERT_EQ(project.isModified(), c.modified);
        // The title is the first line of the clipboard text.
        EXPECT_EQ(copied().section(QLatin1Char('\n'), 0, 0), c.title);
    }
}

// The clipboard text is the title, one "label:\tvalue" line each for venue, designer, version and
// notes, a blank line, the tab-separated header, then one row per bill item ending in its
// quantity.
TEST_F(BillOfMaterialsAdapterTest, ClipboardTextIsTheTitleValuesAndBillRows)
{
    REQUIRE_STANDARD_PACKAGE();
    const QString header = QStringLiteral("ITEM\tSKU\tDESCRIPTION\tQUANTITY\n");
    const QString speaker = QStringLiteral("Pyxo10\tPYX10-BK\tPyxo10 Powered Beam-steering Array Loudspeaker, black\t");
    const QString kit = QStringLiteral("Pyxo10 Link Kit\tPYX10-LK\tLink plates and pins to join one module to the next\t");
    struct Case
    {
        const char* what;
        std::vector<int> arrays; // modules of each array
        QString venue;
        QString text;
    };
    // With no arrays only the header follows; markup characters in the venue name stay as typed,
    // since escaping belongs to the HTML page alone.
    const Case cases[] = {
        {"empty venue", {}, QString(),
         QStringLiteral("Pyxo Design Tool\nVenue:\t\nDesigner:\t\nVersion:\t\nNotes:\t\n\n") + header},
        {"one array of one module", {1}, QStringLiteral("Main Hall"),
         QStringLiteral("UntitledProject\nVenue:\tMain Hall\nDesigner:\t\nVersion:\t\nNotes:\t\n\n") + header +
             speaker + QStringLiteral("1\n") + kit + QStringLiteral("1\n")},
        {"arrays of one and two modules", {1, 2}, QStringLiteral("Main Hall"),
         QStringLiteral("UntitledProject\nVenue:\tMain Hall\nDesigner:\t\nVersion:\t\nNotes:\t\n\n") + header +
             speaker + QStringLiteral("3\n") + kit + QStringLiteral("3\n")},
        {"venue with markup characters", {}, QStringLiteral("R&D <Main>; Hall B"),
         QStringLiteral("UntitledProject\nVenue:\tR&D <Main>; Hall B\nDesigner:\t\nVersion:\t\nNotes:\t\n\n") +
             header},
    };
    // Each case starts from a fresh project but keeps the fixture's adapter and model, so nothing
    // from the previous case may remain in the bill.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::freshProject();
        for (const int modules : c.arrays)
            addArray(modules);
        settings().setVenueName(c.venue);
        // The copy also reloads the table: size() counts the two item rows of the bill, while
        // rowCount() stays at 20 for display.
        EXPECT_EQ(copied(), c.text);
        // The table shows the same rows, and at least 20 lines.
        EXPECT_EQ(model->size(), c.arrays.empty() ? 0 : 2);
        EXPECT_EQ(model->rowCount(), 20);
    }

    // Designer, version and notes, each on its own line.
    test::freshProject();
    // A non-ASCII designer checks the text reaches the clipboard as Unicode; setting it also marks
    // the project modified, hence the untitled title.
    settings().setDesigner(QString::fromUtf8(u8"Åsa Öberg"));
    settings().setVersion(QStringLiteral("2.1"));
    settings().setNotes(QStringLiteral("Front fill"));
    EXPECT_EQ(copied(), QString::fromUtf8(u8"UntitledProject\nVenue:\t\nDesigner:\tÅsa Öberg\nVersion:\t2.1\n"
                                          u8"Notes:\tFront fill\n\n") +
                            header);
}

// Without a venue root the load stops early: the copied text, the bill's rows and the model stay
// as after the last good load, no reset signal is sent and the failure is logged.
TEST_F(BillOfMaterialsAdapterTest, WithoutAVenueRootTheBillAndValuesStayAsTheyWere)
{
    REQUIRE_STANDARD_PACKAGE();
    addArray(1);
    settings().setVenueName(QStringLiteral("Hall A"));
    const QString before = copied();
    ASSERT_EQ(model->size(), 2);

    // After this reset a successful reload would give a different text, because the array is gone
    // and the venue name changes.
    test::freshProject();
    settings().setVenueName(QStringLiteral("Hall B"));
    adapter->nullRoot = true;
    int resets = 0;
    // Counting modelReset shows the model was not rebuilt at all, not merely rebuilt with the same
    // rows.
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    test::LogCapture log;
    EXPECT_EQ(copied(), before);
    EXPECT_EQ(model->size(), 2);
    EXPECT_EQ(resets, 0);
    EXPECT_TRUE(logged(log, "Exception Venue Root Node was null occurred @ "
                            "'..\\..\\src\\views\\Adapters\\BillOfMaterialsAdapter::load() Line 61'"));
}

// Only &, < and > are replaced, each by a complete entity; quotes pass through, and text already
// holding entities has its ampersands escaped again, e.g. "&amp;" becomes "&amp;amp;".
TEST(BillOfMaterialsAdapterHtml, EscapesEachMarkupCharacterOnceWithCompleteEntities)
{
    struct Case
    {
        QString text;
        QString escaped;
    };
    const Case cases[] = {
        {QStringLiteral("R&D <Main>"), QStringLiteral("R&amp;D &lt;Main&gt;")},
        // A ";" after an entity stays text in the browser.
        {QStringLiteral("R&D <Main>; Hall B"), QStringLiteral("R&amp;D &lt;Main&gt;; Hall B")},
        // Already escaped text is escaped again, not taken as markup.
        {QStringLiteral("&amp; &lt;"), QStringLiteral("&amp;amp; &amp;lt;")},
        {QStringLiteral("<<&&>>"), QStringLiteral("&lt;&lt;&amp;&amp;&gt;&gt;")},
        {QStringLiteral("\"quoted\" 'single'"), QStringLiteral("\"quoted\" 'single'")},
        {QString::fromUtf8(u8"Åsa & Öberg"), QString::fromUtf8(u8"Åsa &amp; Öberg")},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BillOfMaterialsAdapter::escapeHtml(c.text), c.escaped) << c.text.toStdString();
}

// The page for one array and values holding markup and non-ASCII text must match the stored file
// byte for byte.
TEST_F(BillOfMaterialsAdapterTest, PageMatchesItsGoldenFile)
{
    REQUIRE_STANDARD_PACKAGE();
    addArray(1);
    settings().setVenueName(QStringLiteral("R&D <Main>; Hall B"));
    settings().setDesigner(QString::fromUtf8(u8"Åsa Öberg"));
    settings().setVersion(QStringLiteral("2.1"));
    settings().setNotes(QStringLiteral("Front fill & delays"));
    adapter->load();
    const QByteArray page = adapter->buildHtmlReport();
    const QByteArray golden = readAll(QStringLiteral(QUANVEL_TEST_DATA_DIR "/BillOfMaterialsReport.html"));
    // Line by line, so that a failure shows the line that differs.
    const QList<QByteArray> pageLines = page.split('\n');
    const QList<QByteArray> goldenLines = golden.split('\n');
    // The loop stops at the shorter list, so lines missing on one side are caught only by the
    // whole-page comparison that follows.
    for (int i = 0; i < std::min(pageLines.size(), goldenLines.size()); ++i)
        EXPECT_EQ(pageLines[i].toStdString(), goldenLines[i].toStdString()) << "line " << i + 1;
    EXPECT_EQ(page, golden);
}

// With no arrays the table holds its header row and is closed on the very next line.
TEST_F(BillOfMaterialsAdapterTest, PageOfAnEmptyVenueHasTheHeaderRowOnly)
{
    adapter->load();
    const QList<QByteArray> lines = adapter->buildHtmlReport().split('\n');
    const auto table = std::find(lines.begin(), lines.end(), QByteArray("<table style='border-collapse: collapse; "
                                                                         "border: 1px solid black; width: 99%;'>"));
    ASSERT_NE(table, lines.end());
    // At least three elements from the table line on are needed before table[1] and table[2] are
    // read.
    ASSERT_GE(lines.end() - table, 3);
    EXPECT_TRUE(table[1].startsWith("<tr style='background-color: black; color: white;'><th"));
    EXPECT_EQ(table[2], QByteArray("</table>"));
    // split() yields an empty last element exactly when the page ends with a newline.
    EXPECT_EQ(lines.back(), QByteArray()); // the last line ends with "\n" too
}

// Previews in temporary folders the test makes and points TMPDIR at.
class BillOfMaterialsAdapterPreview : public BillOfMaterialsAdapterTest
{
protected:
    // A folder that only its owner may enter (mode).
    QString makeFolder(const QString& name, mode_t mode)
    {
        // chmod runs after mkpath so the mode is exactly the one given, not reduced by the process
        // umask; 01777 gives a sticky folder anyone may write in, 0700 an owner-only one.
        const QString path = base.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    }
    // The page the preview should have written, from the values it loaded.
    QByteArray expectedPage() const { return adapter->buildHtmlReport(); }

    // Destroyed last, after tmpdir has put TMPDIR back, removing every folder the test made.
    QTemporaryDir base;
    TempFolderOverride tmpdir;
    // Records the URLs the preview asks to open, so the tests can check them.
    test::UrlCatcher browser;
};

// With TMPDIR pointing at a shared sticky folder that already has a link at the page name, the
// preview writes into a new owner-only folder of its own, leaves the link and its target alone,
// reuses that file on the next preview and removes its folder with the adapter.
TEST_F(BillOfMaterialsAdapterPreview, SharedTempFolderGetsAFreshPrivateFolderAndLinksAreNotFollowed)
{
    REQUIRE_STANDARD_PACKAGE();
    ASSERT_TRUE(base.isValid());
    addArray(1);
    // 01777 is the mode of a shared temporary folder: anyone may write, only owners may delete.
    const QString shared = makeFolder(QStringLiteral("shared"), 01777);
    // Another user's trap: a link at the fixed name towards a file of ours.
    const QString target = base.path() + QStringLiteral("/precious.txt");
    ASSERT_TRUE(writeText(target, "keep me\n"));
    // The link sits exactly where a preview writing straight into the shared folder would put its
    // page.
    ASSERT_TRUE(QFile::link(target, shared + QLatin1Char('/') + kPreviewName));
    tmpdir.set(shared);

    adapter->buttonPreviewClicked();
    ASSERT_EQ(browser.urls.size(), 1);
    const QUrl url = browser.urls.front();
    EXPECT_EQ(url.scheme(), QStringLiteral("file"));
    const QFileInfo page(url.toLocalFile());
    EXPECT_EQ(page.fileName(), kPreviewName);
    // The page itself is a regular file, not the link, and its content is the page built from the
    // loaded values.
    EXPECT_FALSE(page.isSymLink());
    EXPECT_EQ(readAll(page.filePath()), expectedPage());
    EXPECT_EQ(readAll(target), QByteArray("keep me\n"));
    EXPECT_TRUE(QFileInfo(shared + QLatin1Char('/') + kPreviewName).isSymLink());

    // The page's folder is new, directly in the shared folder, ours alone.
    const QString folder = page.absolutePath();
    // The page's folder sits directly in the shared folder and is not the shared folder itself.
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(shared).absoluteFilePath());
    EXPECT_NE(folder, QFileInfo(shared).absoluteFilePath());
    struct stat info {};
    // lstat does not follow links, so a link posing as the folder would fail the directory check.
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Only the permission bits are compared: owner-only access and nothing else.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());

    // The next preview overwrites the same file.
    settings().setVenueName(QStringLiteral("Second look"));
    // A second preview after a change gives the same URL, and the file now shows the new venue
    // name.
    adapter->buttonPreviewClicked();
    ASSERT_EQ(browser.urls.size(), 2);
    EXPECT_EQ(browser.urls[1], url);
    EXPECT_TRUE(readAll(page.filePath()).contains("Second look"));

    // The private folder goes with the adapter; the shared folder keeps the link.
    adapter.reset();
    // Destroying the adapter removes the private folder, while the link in the shared folder and
    // its target stay untouched.
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo(shared + QLatin1Char('/') + kPreviewName).isSymLink());
    EXPECT_EQ(readAll(target), QByteArray("keep me\n"));
}

// In an owner-only folder the page goes straight into TMPDIR; the second name holds '#', '%20', a
// space and '?' to check the URL still names the file, also after a round trip through its fully
// encoded text.
TEST_F(BillOfMaterialsAdapterPreview, PrivateTempFolderTakesThePageDirectlyUnderAUrlThatNamesIt)
{
    ASSERT_TRUE(base.isValid());
    for (const QString& name : {QStringLiteral("private"), QStringLiteral("a#b%20c d?e")}) {
        SCOPED_TRACE(name.toStdString());
        const QString folder = makeFolder(name, 0700);
        tmpdir.set(folder);
        browser.urls.clear();
        adapter->buttonPreviewClicked();
        ASSERT_EQ(browser.urls.size(), 1);
        const QUrl url = browser.urls.front();
        const QString path = folder + QLatin1Char('/') + kPreviewName;
        EXPECT_EQ(url.toLocalFile(), path);
        // The URL as text, read back, still names the file.
        EXPECT_EQ(QUrl(url.toString(QUrl::FullyEncoded)).toLocalFile(), path);
        EXPECT_EQ(readAll(path), expectedPage());
        // The folder holds the page and nothing else, hidden entries included.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{kPreviewName});
    }
}

// When the page's place holds a folder or a link, even inside an owner-only folder, the preview
// shows a warning box, opens no URL and leaves the link's target unchanged.
TEST_F(BillOfMaterialsAdapterPreview, APageThatCannotBeWrittenIsReportedInAMessageBox)
{
    ASSERT_TRUE(base.isValid());
    const QString target = base.path() + QStringLiteral("/precious.txt");
    ASSERT_TRUE(writeText(target, "keep me\n"));
    struct Case
    {
        const char* what;
        std::function<QString()> folder;
    };
    const Case cases[] = {
        {"a folder in the page's place",
         [&] {
             const QString folder = makeFolder(QStringLiteral("folder"), 0700);
             EXPECT_TRUE(QDir(folder).mkdir(kPreviewName));
             return folder;
         }},
        {"a link in the page's place",
         [&] {
             const QString folder = makeFolder(QStringLiteral("link"), 0700);
             EXPECT_TRUE(QFile::link(target, folder + QLatin1Char('/') + kPreviewName));
             return folder;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tmpdir.set(c.folder());
        SeenBox box;
        // Kept in a variable so the arrangement that answers the box and fills in box lasts until
        // the preview call has returned.
        const auto answer = answerNextMessageBox(box);
        adapter->buttonPreviewClicked();
        ASSERT_TRUE(box.seen);
        EXPECT_EQ(box.title, QStringLiteral("Failed Preview"));
        EXPECT_EQ(box.text, QStringLiteral("Failed to preview the Bill of Materials"));
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        // A single button, with the cursor and minimum size checked below.
        EXPECT_EQ(box.buttons, 1);
        EXPECT_EQ(box.okCursor, Qt::PointingHandCursor);
        EXPECT_EQ(box.okMinimum, QSize(80, 24));
        EXPECT_TRUE(box.modal);
        EXPECT_TRUE(box.parentless);
        EXPECT_TRUE(browser.urls.isEmpty());
        EXPECT_EQ(readAll(target), QByteArray("keep me\n"));
    }
}

// A framed widget is made flat; a null frame is refused with a logic_error and the same log line
// as the adapter's parent check.
TEST(SetFrameFlat, FlattensAFrameAndRefusesNone)
{
    QFrame frame;
    frame.setFrameShape(QFrame::Box);
    frame.setFrameShadow(QFrame::Sunken);
    setFrameFlat(&frame);
    EXPECT_EQ(frame.frameShape(), QFrame::NoFrame);
    EXPECT_EQ(frame.frameShadow(), QFrame::Plain);

    test::LogCapture log;
    EXPECT_THROW(setFrameFlat(nullptr), std::logic_error);
    EXPECT_TRUE(logged(log, "Exception Expected resource not created or set properly occurred @ "
                            "'src/Utility/ApiChecker::CheckAlloc() Line 45'"));
}

// The tab alone, shown offscreen.
class BillOfMaterialsTabTest : public ::testing::Test
{
protected:
    BillOfMaterialsTabTest()
    {
        test::freshProject();
        // Shown and exposed so visibility, focus and mouse clicks work as they do for a user.
        tab.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tab));
    }
    ~BillOfMaterialsTabTest() override { test::freshProject(); }

    // Reports a missing child as a non-fatal failure and returns null, so callers assert on the
    // result before using it.
    template <typename T>
    T* child(const char* name)
    {
        T* found = tab.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    BillOfMaterialsTab tab;
};

TEST_F(BillOfMaterialsTabTest, BuildsItsFormWithTwentyEmptyRowsThatCannotBeSelectedOrEdited)
{
    EXPECT_EQ(tab.objectName(), QStringLiteral("tabButtonBom"));
    EXPECT_EQ(tab.windowTitle(), QStringLiteral("Form"));
    EXPECT_EQ(tab.size(), QSize(900, 842));
    EXPECT_EQ(tab.sizePolicy(), QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding));
    auto* copy = child<QPushButton>("buttonCopy");
    auto* preview = child<QPushButton>("buttonPreview");
    auto* table = child<QTableView>("tableBomInfo");
    auto* options = child<QFrame>("optionsFrame");
    ASSERT_TRUE(copy && preview && table && options);
    EXPECT_EQ(copy->text(), QStringLiteral("Copy to Clipboard"));
    EXPECT_EQ(copy->toolTip(), QStringLiteral("Copy report data to the clipboard in the CSV format"));
    EXPECT_EQ(preview->text(), QStringLiteral("Preview"));
    EXPECT_EQ(preview->toolTip(), QStringLiteral("Preview as HTML"));
    for (QPushButton* button : {copy, preview}) {
        EXPECT_EQ(button->minimumSize(), QSize(160, 24));
        EXPECT_EQ(button->maximumSize(), QSize(160, 24));
    }
    // The focus chain runs from copy to preview to the table.
    EXPECT_EQ(copy->nextInFocusChain(), preview);
    EXPECT_EQ(preview->nextInFocusChain(), table);

    for (QFrame* frame : {options, static_cast<QFrame*>(table)}) {
        EXPECT_EQ(frame->frameShape(), QFrame::NoFrame) << frame->objectName().toStdString();
        EXPECT_EQ(frame->frameShadow(), QFrame::Plain) << frame->objectName().toStdString();
    }
    EXPECT_EQ(table->minimumHeight(), 629);
    EXPECT_EQ(table->columnWidth(0), 420);
    EXPECT_EQ(table->columnWidth(1), 249);
    QHeaderView* header = table->horizontalHeader();
    EXPECT_EQ(header->objectName(), QStringLiteral("tableBomInfoHeader"));
    EXPECT_EQ(int(header->defaultAlignment()), 0x84);
    EXPECT_EQ(header->sectionResizeMode(2), QHeaderView::Stretch);
    EXPECT_EQ(header->sectionResizeMode(3), QHeaderView::ResizeToContents);
    EXPECT_FALSE(table->verticalHeader()->isVisible());
    EXPECT_EQ(table->focusPolicy(), Qt::NoFocus);

    QAbstractItemModel* model = table->model();
    ASSERT_NE(qobject_cast<BOMTableModel*>(model), nullptr);
    // The model keeps 20 rows even for an empty project, and every cell of them holds no data.
    ASSERT_EQ(model->rowCount(), 20);
    for (int row = 0; row < 20; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_FALSE(model->data(model->index(row, column)).isValid()) << row << "," << column;

    // A click selects nothing, a double click edits nothing.
    const QModelIndex cell = model->index(2, 1);
    // Clicks go to the viewport at the centre of a cell, where the view takes its mouse events.
    const QPoint centre = table->visualRect(cell).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    // Neither a selection nor an editor results from the clicks.
    EXPECT_FALSE(table->selectionModel()->hasSelection());
    EXPECT_EQ(table->indexWidget(cell), nullptr);
    EXPECT_TRUE(table->findChildren<QLineEdit*>().isEmpty());
}

TEST_F(BillOfMaterialsTabTest, ButtonsCopyAndPreviewTheProjectsBill)
{
    REQUIRE_STANDARD_PACKAGE();
    // One array of two modules gives a quantity of 2 for each bill item.
    ProjectDefinition::instance().venue().root()->addChild(test::makeArray(2));
    ProjectDefinition::instance().settings().setVenueName(QStringLiteral("Main Hall"));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TempFolderOverride tmpdir;
    tmpdir.set(folder.path());
    test::UrlCatcher browser;

    // A real click on the button, so the path through the tab's connection to the copy handler is
    // covered too.
    QTest::mouseClick(child<QPushButton>("buttonCopy"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("UntitledProject\nVenue:\tMain Hall\nDesigner:\t\nVersion:\t\nNotes:\t\n\n"
                             "ITEM\tSKU\tDESCRIPTION\tQUANTITY\n"
                             "Pyxo10\tPYX10-BK\tPyxo10 Powered Beam-steering Array Loudspeaker, black\t2\n"
                             "Pyxo10 Link Kit\tPYX10-LK\tLink plates and pins to join one module to the next\t2\n"));
    QAbstractItemModel* model = child<QTableView>("tableBomInfo")->model();
    EXPECT_EQ(model->rowCount(), 20);
    EXPECT_EQ(model->data(model->index(1, 0)), QVariant(QStringLiteral("Pyxo10 Link Kit")));
    // Row 1 is the link kit, and column 3 holds its quantity.
    EXPECT_EQ(model->data(model->index(1, 3)), QVariant(2u));

    QTest::mouseClick(child<QPushButton>("buttonPreview"), Qt::LeftButton);
    ASSERT_EQ(browser.urls.size(), 1);
    const QString path = browser.urls.front().toLocalFile();
    // QTemporaryDir makes an owner-only folder, so, as in the private-folder test, the page lands
    // directly in it.
    EXPECT_EQ(path, folder.path() + QLatin1Char('/') + kPreviewName);
    // The venue name appears in the page after its label and a non-breaking space.
    EXPECT_TRUE(readAll(path).contains("<span>Venue:</span> &nbsp;Main Hall<br/>"));
}

// The five style sheets a theme change sets: both buttons, the table's header, the table and the
// tab.
struct Sheets
{
    QString copy;
    QString preview;
    QString header;
    QString table;
    QString tab;
};

// Each theme gives its exact sheets, and going through the other theme and back gives the same
// sheets again, so a theme change replaces the sheets instead of adding to them.
TEST_F(BillOfMaterialsTabTest, ThemesGiveTheirSheetsAndSwitchingBackGivesTheSameAgain)
{
    auto* copy = child<QPushButton>("buttonCopy");
    auto* preview = child<QPushButton>("buttonPreview");
    auto* table = child<QTableView>("tableBomInfo");
    ASSERT_TRUE(copy && preview && table);
    auto current = [&] {
        return Sheets{copy->styleSheet(), preview->styleSheet(), table->horizontalHeader()->styleSheet(),
                      table->styleSheet(), tab.styleSheet()};
    };

    struct Case
    {
        UiTypes::UiTheme theme;
        Sheets sheets;
    };
    const Case cases[] = {
        {UiTypes::Day,
         {QStringLiteral("QPushButton { background-color: #e0e0e0; border-radius: 12px; color: #000000; } "
                         "QPushButton:hover { background-color: #242424; color: #F8F8F8; } "
                         "QPushButton:focus { border: none; outline: 1px solid #000000; outline-radius: 10px; "
                         "outline-style: outset; } "
                         "QPushButton:pressed { border-style: offset; border-width: 4px; }"),
          QStringLiteral("QPushButton { background-color: #575757; border-radius: 12px; color: #F8F8F8; } "
                         "QPushButton:hover { background-color: #242424; color: #FFFFFF; } "
                         "QPushButton:focus { border: none; outline: 1px solid #000000; outline-radius: 10px; "
                         "outline-style: outset; }"),
          QStringLiteral("QHeaderView::section { background-color: #cccccc; border: 0px solid #cccccc; "
                         "color: #575757; font-size: 14px; }"),
          QStringLiteral("QTableView { background-color: #F8F8F8; border: none; color: #575757; "
                         "font-size: 14px; gridline-color: #cccccc; }"),
          QStringLiteral("QWidget { background-color: #F8F8F8; }")}},
        {UiTypes::Night,
         {QStringLiteral("QPushButton { background-color: #3b3b3b; border-radius: 12px; color: #F8F8F8; } "
                         "QPushButton:hover { background-color: #F8F8F8; color: #242424; } "
                         "QPushButton:focus { border: none; outline: 1px solid #FFFFFF; outline-radius: 10px; "
                         "outline-style: outset; } "
                         "QPushButton:pressed { border-style: offset; border-width: 4px; }"),
          QStringLiteral("QPushButton { background-color: #cccccc; border-radius: 12px; color: #000000; } "
                         "QPushButton:hover { background-color: #F8F8F8; color: #000000; } "
                         "QPushButton:focus { border: none; outline: 1px solid #FFFFFF; outline-radius: 10px; "
                         "outline-style: outset; }"),
          QStringLiteral("QHeaderView::section { background-color: #000000; border: 0px solid #000000; "
                         "color: #aaaaaa; font-size: 14px; }"),
          QStringLiteral("QTableView { background-color: #242424; border: none; color: #aaaaaa; "
                         "font-size: 14px; gridline-color: #000000; }"),
          QStringLiteral("QWidget { background-color: #242424; }")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.theme));
        tab.onThemeChanged(c.theme);
        const Sheets once = current();
        EXPECT_EQ(once.copy, c.sheets.copy);
        EXPECT_EQ(once.preview, c.sheets.preview);
        EXPECT_EQ(once.header, c.sheets.header);
        EXPECT_EQ(once.table, c.sheets.table);
        EXPECT_EQ(once.tab, c.sheets.tab);

        // Through the other theme and back: the same sheets, nothing piled up.
        const UiTypes::UiTheme other = c.theme == UiTypes::Day ? UiTypes::Night : UiTypes::Day;
        tab.onThemeChanged(other);
        // Applying the same theme twice in a row must change nothing either.
        tab.onThemeChanged(c.theme);
        tab.onThemeChanged(c.theme);
        const Sheets again = current();
        EXPECT_EQ(again.copy, once.copy);
        EXPECT_EQ(again.preview, once.preview);
        EXPECT_EQ(again.header, once.header);
        EXPECT_EQ(again.table, once.table);
        EXPECT_EQ(again.tab, once.tab);
    }
}

} // namespace
} // namespace quanvel
