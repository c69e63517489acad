/*
 * Tests HierarchicalFile, a wrapper over an XML document. It covers loading from disk with logged
 * failures, a nesting depth limit, child queries, text and attribute handling, tag validation and
 * saving. Helpers write raw XML into a temporary folder and load it back, while LogCapture
 * collects the messages. The save tests check indentation, round trips, replacement through a new
 * file, and that a failed write keeps the previous file. The last two tests are Unix only because
 * they use hard links and RLIMIT_FSIZE.
 */
#include "src/data/HierarchicalFile.h"
#include "testing/LogCapture.h"
#include "testing/QtPrint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace quanvel;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // Returns an empty array when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only when the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Always writes to "in.xml", so each call replaces the previous input in the same folder. Returns
// null if the write fails.
std::shared_ptr<HierarchicalFile> loadText(const QTemporaryDir& dir, const QByteArray& xml)
{
    const QString path = dir.filePath(QStringLiteral("in.xml"));
    if (!writeAll(path, xml))
        return {};
    return HierarchicalFile::load(path);
}

} // namespace

TEST(HierarchicalFileTest, MissingFileIsLoggedAndGivesNoDocument)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing.xml"));
    test::LogCapture log;
    EXPECT_EQ(HierarchicalFile::load(path), nullptr);
    // The log must hold exactly this one message.
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Unable to open " + path.toStdString() + " for reading"});
}

TEST(HierarchicalFileTest, MalformedFileLogsTheParserMessageWithPlace)
{
    QTemporaryDir dir;
    test::LogCapture log;
    EXPECT_EQ(loadText(dir, "<Settings>\n  <A>1</B>\n</Settings>\n"), nullptr);
    const std::vector<std::string> texts = log.texts();
    ASSERT_EQ(texts.size(), 1u);
    const std::string prefix = "Unable to parse " + dir.filePath(QStringLiteral("in.xml")).toStdString() + " - ";
    // rfind(prefix, 0) == 0 is a starts-with test. The parser's message follows the prefix, and
    // the place comes last.
    EXPECT_EQ(texts[0].rfind(prefix, 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find(" - line 2, col "), std::string::npos) << texts[0];
}

TEST(HierarchicalFileTest, FilesNestedTooDeeplyAreRefusedBeforeTheDomParser)
{
    // The DOM parser recurses once per element: 30,000 levels overflowed its stack.
    auto nested = [](int depth) {
        QByteArray xml;
        for (int i = 0; i < depth; ++i)
            xml += "<a>";
        xml += "x";
        for (int i = 0; i < depth; ++i)
            xml += "</a>";
        return xml + "\n";
    };
    struct Case
    {
        int depth;
        bool loads;
    };
    // Depth 32 loads and 33 is refused, so the limit allows exactly 32 levels.
    const Case cases[] = {{8, true}, {32, true}, {33, false}, {30000, false}};
    QTemporaryDir dir;
    const std::string prefix = "Unable to parse " + dir.filePath(QStringLiteral("in.xml")).toStdString() + " - ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        test::LogCapture log;
        auto file = loadText(dir, nested(c.depth));
        EXPECT_EQ(file != nullptr, c.loads);
        const std::vector<std::string> texts = log.texts();
        if (c.loads) {
            EXPECT_TRUE(texts.empty());
            EXPECT_EQ(file->rootElement()->text(), QStringLiteral("x"));
        } else {
            ASSERT_EQ(texts.size(), 1u);
            // Col 99 for both refused depths: each "<a>" is three characters, so the 33rd tag ends
            // at column 33 * 3 = 99. The check stops there, however deep the file goes.
            EXPECT_EQ(texts[0], prefix + "elements nested deeper than 32 levels - line 1, col 99");
        }
    }
}

TEST(HierarchicalFileTest, EmptyDocumentHasANullRootWithEmptyTag)
{
    // A default-constructed file still returns a root element, with an empty tag and no children.
    HierarchicalFile file;
    const auto root = file.rootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->tagName(), QString());
    EXPECT_TRUE(root->children().isEmpty());
}

TEST(HierarchicalFileTest, ChildQueriesSkipTextAndFindTheFirstMatch)
{
    QTemporaryDir dir;
    // Text, a comment and nested elements are mixed in among the children.
    const auto file = loadText(dir,
        "<Root>text<A>first</A><!-- note --><B><C>deep</C> tail</B>more<A>second</A></Root>");
    ASSERT_NE(file, nullptr);
    const auto root = file->rootElement();
    EXPECT_EQ(root->tagName(), QStringLiteral("Root"));

    QStringList tags;
    for (const auto& child : root->children())
        tags << child->tagName();
    // children() returns only elements, in document order, skipping text and comment nodes.
    EXPECT_EQ(tags, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")}));

    ASSERT_NE(root->firstChild(QStringLiteral("A")), nullptr);
    EXPECT_EQ(root->firstChild(QStringLiteral("A"))->text(), QStringLiteral("first"));
    // text() joins descendant text: "deep" from C, then " tail".
    EXPECT_EQ(root->firstChild(QStringLiteral("B"))->text(), QStringLiteral("deep tail"));
    EXPECT_EQ(root->firstChild(QStringLiteral("a")), nullptr); // tags are case-sensitive
    EXPECT_EQ(root->firstChild(QStringLiteral("C")), nullptr); // children only
}

TEST(HierarchicalFileTest, TextOfAnEmptyElementIsEmptyButNotNull)
{
    QTemporaryDir dir;
    const auto file = loadText(dir, "<Root><Empty/></Root>");
    ASSERT_NE(file, nullptr);
    const QString text = file->rootElement()->firstChild(QStringLiteral("Empty"))->text();
    EXPECT_TRUE(text.isEmpty());
    // An empty element gives an empty but non-null QString, so callers can tell it from a missing
    // value.
    EXPECT_FALSE(text.isNull());
}

TEST(HierarchicalFileTest, SetTextOnlyTouchesTextContent)
{
    HierarchicalFile file;
    const auto root = file.createRoot(QStringLiteral("Root"));
    ASSERT_NE(root, nullptr);
    const auto value = root->addChild(QStringLiteral("Value"));
    value->setText(QStringLiteral("one"));
    EXPECT_EQ(value->text(), QStringLiteral("one"));
    value->setText(QStringLiteral("two"));
    EXPECT_EQ(value->text(), QStringLiteral("two"));

    const auto parent = root->addChild(QStringLiteral("Parent"));
    parent->addChild(QStringLiteral("Child"))->setText(QStringLiteral("inner"));
    // On an element with child elements, setText changes nothing: the child and its text stay.
    parent->setText(QStringLiteral("ignored"));
    EXPECT_EQ(parent->text(), QStringLiteral("inner"));
    EXPECT_EQ(parent->children().size(), 1);
}

// A tag that is no XML name would be written as it is and make the whole file
// unreadable: such elements are not created.
TEST(HierarchicalFileTest, OnlyXmlNamesBecomeElements)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tags.xml"));
    HierarchicalFile file;
    // A name starting with a digit is refused as root. No root is created, so the next call can
    // still make one.
    EXPECT_EQ(file.createRoot(QStringLiteral("1Root")), nullptr);
    const auto root = file.createRoot(QStringLiteral("Root"));
    ASSERT_NE(root, nullptr);

    // Accepted: a leading underscore, hyphen, dot and digit after the first character, non-ASCII
    // letters, and a colon.
    const QStringList good = {QStringLiteral("quanvel__MainWindow"), QStringLiteral("_a"),
                              QStringLiteral("a-b.c9"), QStringLiteral("Größe"), QStringLiteral("ns:tag"),
                              QString::fromUtf8("\xE9\x9F\xB3\xE9\x87\x8F")};
    // Refused: empty, a space, a leading digit or hyphen, '<', a line break, '/' and '&'.
    const QStringList bad = {QString(), QStringLiteral("my window"), QStringLiteral("1abc"),
                             QStringLiteral("a<b"), QStringLiteral("-x"), QStringLiteral("a\n"),
                             QStringLiteral("a/b"), QStringLiteral("a&b")};
    for (const QString& tag : good) {
        EXPECT_TRUE(HierarchicalFileElement::isValidTag(tag)) << tag.toStdString();
        const auto child = root->addChild(tag);
        ASSERT_NE(child, nullptr) << tag.toStdString();
        child->setText(tag);
    }
    for (const QString& tag : bad) {
        EXPECT_FALSE(HierarchicalFileElement::isValidTag(tag)) << tag.toStdString();
        EXPECT_EQ(root->addChild(tag), nullptr) << tag.toStdString();
    }

    ASSERT_TRUE(file.save(path));
    const auto loaded = HierarchicalFile::load(path);
    ASSERT_NE(loaded, nullptr);
    QStringList tags;
    for (const auto& child : loaded->rootElement()->children()) {
        tags << child->tagName();
        EXPECT_EQ(child->text(), child->tagName());
    }
    // Only the accepted tags come back, in order, each with its own name as text.
    EXPECT_EQ(tags, good);
}

// Characters XML cannot hold would make the saved file unreadable: they are
// left out, and everything else (tabs, line breaks, characters beyond the BMP)
// comes back as it was.
TEST(HierarchicalFileTest, TextsThatXmlCannotHoldStillGiveAReadableFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texts.xml"));
    const QString kept = QStringLiteral("tab\there\nnext ") + QString::fromUtf8("\xF0\x9F\x94\x8A") + QStringLiteral(" end");
    // Control characters, the non-characters U+FFFE and U+FFFF, a high surrogate followed by a
    // plain letter, and a lone low surrogate.
    const QString raw = QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0x1F) + QChar(0xFFFE)
        + QChar(0xFFFF) + QChar(0xD800) + QStringLiteral("c") + QChar(0xDC00) + QChar(0x0B);
    HierarchicalFile file;
    const auto root = file.createRoot(QStringLiteral("Root"));
    root->setAttribute(QStringLiteral("Note"), QStringLiteral("x") + QChar(0x02) + QStringLiteral("y"));
    root->addChild(QStringLiteral("Kept"))->setText(kept);
    root->addChild(QStringLiteral("Raw"))->setText(raw);
    ASSERT_TRUE(file.save(path));

    test::LogCapture log;
    const auto loaded = HierarchicalFile::load(path);
    ASSERT_NE(loaded, nullptr) << log.texts().front();
    EXPECT_EQ(loaded->rootElement()->firstChild(QStringLiteral("Kept"))->text(), kept);
    // Every character XML cannot hold is dropped, leaving only the letters.
    EXPECT_EQ(loaded->rootElement()->firstChild(QStringLiteral("Raw"))->text(), QStringLiteral("abc"));
    // The same filtering applies to attribute values.
    EXPECT_TRUE(readAll(path).contains("Note=\"xy\""));
}

TEST(HierarchicalFileTest, SavesWithFourSpaceIndentation)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xml"));
    HierarchicalFile file;
    file.createRoot(QStringLiteral("Settings"))->addChild(QStringLiteral("Key"))->setText(QStringLiteral("value"));
    ASSERT_TRUE(file.save(path));
    // The exact bytes: no XML declaration, four spaces per level and a final newline.
    EXPECT_EQ(readAll(path), QByteArray("<Settings>\n    <Key>value</Key>\n</Settings>\n"));
}

TEST(HierarchicalFileTest, RoundTripKeepsStructureTextAndAttributes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("round.xml"));
    HierarchicalFile file;
    const auto root = file.createRoot(QStringLiteral("Project"));
    root->setAttribute(QStringLiteral("Version"), QStringLiteral("1"));
    const auto venue = root->addChild(QStringLiteral("Venue"));
    // Characters that need escaping must come back unchanged.
    venue->addChild(QStringLiteral("Name"))->setText(QStringLiteral("Großer Saal <A&B> \"1\""));
    venue->addChild(QStringLiteral("Empty"))->setText(QString());
    ASSERT_TRUE(file.save(path));
    EXPECT_TRUE(readAll(path).contains("Version=\"1\""));

    const auto loaded = HierarchicalFile::load(path);
    ASSERT_NE(loaded, nullptr);
    const auto loadedVenue = loaded->rootElement()->firstChild(QStringLiteral("Venue"));
    ASSERT_NE(loadedVenue, nullptr);
    EXPECT_EQ(loadedVenue->firstChild(QStringLiteral("Name"))->text(), QStringLiteral("Großer Saal <A&B> \"1\""));
    // An element given a null text reads back as an empty string.
    EXPECT_EQ(loadedVenue->firstChild(QStringLiteral("Empty"))->text(), QString(""));
}

TEST(HierarchicalFileTest, SaveThatCannotOpenTheFileLogsTheSystemsReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("locked")));
    // Read and execute only, so an ordinary user cannot create a file inside.
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    struct Case
    {
        const char* name;
        const char* reason;
        bool skipAsRoot;  // the superuser writes into a read-only folder
    };
    const Case cases[] = {
        {"missing/out.xml", "No such file or directory", false},
        {"folder", "Filename refers to a directory", false},
        {"locked/out.xml", "Permission denied", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The superuser can write into the read-only folder, so that case is skipped when running
        // as root.
        if (c.skipAsRoot && ::geteuid() == 0)
            continue;
        const QString path = dir.filePath(QLatin1String(c.name));
        HierarchicalFile file;
        file.createRoot(QStringLiteral("Settings"));
        test::LogCapture log;
        EXPECT_FALSE(file.save(path));
        // The system's reason follows the path after a colon.
        EXPECT_EQ(log.texts(),
                  std::vector<std::string>{"Unable to open " + path.toStdString() + " for writing: " + c.reason});
    }
    // Restores write permission so QTemporaryDir can delete the folder.
    QFile::setPermissions(dir.filePath(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

#ifdef Q_OS_UNIX
// The new content goes to a new file that then replaces the old name: the old
// file itself is never truncated, so a failed write cannot destroy it. A second
// hard link to the old file shows this: it keeps the old content.
TEST(HierarchicalFileTest, SaveReplacesTheFileInsteadOfOverwritingIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Settings.xml"));
    const QString link = dir.filePath(QStringLiteral("old-copy.xml"));
    ASSERT_TRUE(writeAll(path, "<Settings>old</Settings>\n"));
    // The second hard link shares the file's data. If save truncated and rewrote the file in
    // place, the link would show the new content.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);

    HierarchicalFile file;
    file.createRoot(QStringLiteral("Settings"))->setText(QStringLiteral("new"));
    ASSERT_TRUE(file.save(path));
    EXPECT_EQ(readAll(path), QByteArray("<Settings>new</Settings>\n"));
    EXPECT_EQ(readAll(link), QByteArray("<Settings>old</Settings>\n"));
}

// A write that fails half-way (here: the process may not write files larger
// than 64 bytes) is reported, and the previous file stays as it was, with no
// partial file left behind.
TEST(HierarchicalFileTest, FailedWriteKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Settings.xml"));
    const QByteArray previous = "<Settings>old</Settings>\n";
    ASSERT_TRUE(writeAll(path, previous));

    HierarchicalFile file;
    // 4000 characters make the output far larger than the 64-byte limit set below.
    file.createRoot(QStringLiteral("Settings"))->addChild(QStringLiteral("Long"))->setText(QString(4000, QLatin1Char('x')));

    test::LogCapture log;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 64;
    // SIGXFSZ is ignored so the oversized write returns an error instead of ending the process.
    void (*previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = file.save(path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    // The reason a full disk gives, here a size limit.
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Error writing to " + path.toStdString() + ": File too large"});
    EXPECT_EQ(readAll(path), previous);
    // Only the original file remains, so no partial temporary file is left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Settings.xml")});
}
#endif
