/*
 * Tests the logging stack from line formatting up to the application logger. LogRecord turns a
 * level, text and tick time stamp into a prefixed line, and LogLevel parses and names levels.
 * LogWriter filters by minimum level, queues lines and writes them to a time-stamped file in a
 * folder and to an optional listener, with waitUntilWritten to wait for the queue.
 * TidewellLogger::configure sets the level and folder of the process-wide LogWriter::instance()
 * and prunes old files, and its log calls feed that writer. Because that writer is shared, the
 * fixture's TearDown resets its file, level and echo after each test.
 */
#include "src/data/Logging/LogLevel.h"
#include "src/data/Logging/LogRecord.h"
#include "src/data/Logging/LogWriter.h"
#include "src/data/Logging/TidewellLogger.h"
#include "testing/LogCapture.h"
#include "testing/QtPrint.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

using namespace quanvel;

namespace {

// Builds ticks for a local wall-clock time as milliseconds since the epoch times 10000. One
// millisecond is therefore 10000 ticks, so an addition below that, such as the 1234 used below,
// stays inside the same millisecond.
LogRecord::Ticks localTicks(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime).toMSecsSinceEpoch()
        * 10000;
}

// Reads a file as UTF-8 lines and returns an empty list when it cannot be opened. It drops the
// empty piece after a final newline, so a file of n terminated lines gives n entries.
QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Lists log files matching the pattern with exact case, sorted by name, so names that differ only
// in case are left out.
QStringList logFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("PyxoDesignTool_*.log")}, QDir::Files | QDir::CaseSensitive,
                                  QDir::Name);
}

// Lines as the file holds them, without the 29-character prefix.
QStringList textsOf(const QString& path)
{
    QStringList texts;
    for (const QString& line : readLines(path))
        texts << line.mid(29);
    return texts;
}

} // namespace

TEST(LogRecordTest, FormatsTimeMillisecondsAndLevelLetter)
{
    const LogRecord::Ticks t = localTicks(2024, 3, 7, 14, 5, 9, 42) + 1234; // sub-ms ticks ignored
    struct Case { int level; const char* expected; };
    const Case cases[] = {
        {4, "03/07/2024 14:05:09.042 (E): Unable to read settings file"},
        {3, "03/07/2024 14:05:09.042 (W): Unable to read settings file"},
        {2, "03/07/2024 14:05:09.042 (I): Unable to read settings file"},
        {1, "03/07/2024 14:05:09.042 (D): Unable to read settings file"},
        {5, "03/07/2024 14:05:09.042 (?): Unable to read settings file"},
        {0, "03/07/2024 14:05:09.042 (?): Unable to read settings file"},
    };
    for (const Case& c : cases) {
        LogRecord record(c.level, "Unable to read settings file", t);
        EXPECT_EQ(record.line(), c.expected) << "level " << c.level;
    }
}

TEST(LogRecordTest, MultiLineTextGetsOnePrefix)
{
    // Only the first line of a multi-line text gets the prefix; later lines follow the newline
    // unchanged.
    LogRecord record(4, "first\nsecond", localTicks(2023, 12, 31, 23, 59, 59, 999));
    EXPECT_EQ(record.line(), "12/31/2023 23:59:59.999 (E): first\nsecond");
}

TEST(LogRecordTest, TimestampIsTakenAtCreation)
{
    // A record built without a time stamps LogRecord::now(), so its stamp lies between two
    // readings taken around it.
    const LogRecord::Ticks before = LogRecord::now();
    LogRecord record(4, "x");
    const LogRecord::Ticks after = LogRecord::now();
    EXPECT_LE(before, record.timestamp());
    EXPECT_LE(record.timestamp(), after);
}

TEST(LogLevelTest, ParsesNamesIgnoringCase)
{
    struct Case { const char* name; int level; };
    // Only whole names match, in any case. Empty, null, padded and unknown names such as warn all
    // give 0.
    const Case cases[] = {
        {"off", 0}, {"debug", 1}, {"Debug", 1}, {"info", 2}, {"warning", 3}, {"WARNING", 3},
        {"wArNiNg", 3}, {"error", 4}, {"", 0}, {"verbose", 0}, {"warn", 0}, {" error", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseLogLevel(c.name), c.level) << (c.name ? c.name : "(null)");

    // On failure TryParseLogLevel leaves its output untouched: 3 stays 3 after verbose and becomes
    // 0 only after OFF succeeds.
    int level = 3;
    EXPECT_FALSE(TryParseLogLevel("verbose", &level));
    EXPECT_EQ(level, 3);
    EXPECT_TRUE(TryParseLogLevel("OFF", &level));
    EXPECT_EQ(level, 0);
}

TEST(LogLevelTest, NamesLevels)
{
    // Values outside 0 to 4, such as 7 and -1, are named off.
    EXPECT_STREQ(LogLevelName(0), "off");
    EXPECT_STREQ(LogLevelName(1), "debug");
    EXPECT_STREQ(LogLevelName(2), "info");
    EXPECT_STREQ(LogLevelName(3), "warning");
    EXPECT_STREQ(LogLevelName(4), "error");
    EXPECT_STREQ(LogLevelName(7), "off");
    EXPECT_STREQ(LogLevelName(-1), "off");
}

TEST(LogWriterTest, FiltersByMinimumLevel)
{
    LogWriter writer;
    // A new writer accepts only level 4 and above. enqueue returns whether the line was accepted,
    // and a null text is refused even at an accepted level.
    EXPECT_EQ(writer.minimumLevel(), 4);
    EXPECT_FALSE(writer.enqueue(3, "warning"));
    EXPECT_TRUE(writer.enqueue(4, "error"));
    EXPECT_TRUE(writer.enqueue(5, "above error"));
    EXPECT_FALSE(writer.enqueue(4, nullptr));

    writer.setMinimumLevel(1);
    // Level 0 is refused even when the minimum is 1.
    EXPECT_FALSE(writer.enqueue(0, "level zero"));
    EXPECT_TRUE(writer.enqueue(1, "debug"));

    writer.setMinimumLevel(0); // "off": nothing at all, not even errors
    EXPECT_FALSE(writer.enqueue(4, "error"));
    EXPECT_FALSE(writer.enqueue(0, "level zero"));
}

TEST(LogWriterTest, WritesUtf8LinesInOrderAndDrainsOnDestruction)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    ASSERT_TRUE(QDir(temp.path()).mkdir(QStringLiteral("logs")));
    const QString folder = temp.path() + QStringLiteral("/logs");

    std::string path;
    const int count = 2000;
    {
        LogWriter writer;
        writer.openFile(folder.toUtf8().constData());
        ASSERT_TRUE(writer.isFileOpen());
        path = writer.path();
        // The folder is reported with a separator appended.
        EXPECT_EQ(writer.folder(), (folder + QStringLiteral("/")).toStdString());
        writer.enqueue(LogLevel::Error, "Grüße aus Köln – ½ m");
        writer.enqueue(5, "line one\nline two");
        for (int i = 0; i < count; ++i)
            writer.enqueue(LogLevel::Error, std::to_string(i).c_str());
        // Destroyed at once: everything queued must still reach the file.
    }

    const QFileInfo info(QString::fromUtf8(path.c_str()));
    EXPECT_EQ(info.absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^PyxoDesignTool_\\d{4}(_\\d\\d){5}\\.log$"))
                    .match(info.fileName())
                    .hasMatch())
        << info.fileName().toStdString();

    const QStringList lines = readLines(info.filePath());
    // The expected count is the first text, the two lines of the multi-line record and 2000
    // numbered lines, which makes count + 3.
    ASSERT_EQ(lines.size(), count + 3);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\(E\\): "))
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    EXPECT_EQ(lines[0].mid(29), QStringLiteral("Grüße aus Köln – ½ m"));
    EXPECT_EQ(lines[1].mid(29), QStringLiteral("line one"));
    // Level 5 prints (?), which sits at offsets 24 to 26 of the prefix.
    EXPECT_EQ(lines[1].mid(24, 3), QStringLiteral("(?)"));
    // The continuation line carries no prefix.
    EXPECT_EQ(lines[2], QStringLiteral("line two"));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(lines[3 + i].mid(29), QString::number(i));
}

// The process-wide writer still writes what is logged while the process exits,
// after the toolkit's own static data may be gone: a line must not need it.
TEST(LogWriterDeathTest, LineLoggedWhileTheProcessExitsIsWrittenInFull)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again from the start: it finds the folder here.
    static const char* const folderVariable = "QUANVEL_EXIT_LOG_FOLDER";
    if (qEnvironmentVariableIsEmpty(folderVariable)) {
        QTemporaryDir made;
        // The folder must outlive this scope, since the child writes into it; the parent removes
        // it itself after reading.
        made.setAutoRemove(false);
        ASSERT_TRUE(made.isValid());
        qputenv(folderVariable, made.path().toUtf8());
    }
    const QString folder = qEnvironmentVariable(folderVariable);
    // The child raises the level, opens a file, registers an exit handler that logs, logs one
    // line, waits for it to be written and exits with 0. The parent then expects exactly two
    // complete lines in the only file.
    EXPECT_EXIT(
        {
            LogWriter& writer = LogWriter::instance();
            writer.setMinimumLevel(LogLevel::Debug);
            writer.openFile(folder.toUtf8().constData());
            // Runs after whatever static data the first line created is destroyed.
            std::atexit([] { LogWriter::instance().enqueue(LogLevel::Error, "logged while exiting"); });
            writer.enqueue(LogLevel::Error, "logged before exiting");
            writer.waitUntilWritten(std::chrono::seconds(10));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const QStringList files = QDir(folder).entryList({"PyxoDesignTool_*.log"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(QDir(folder).filePath(files.front()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    file.close();
    // Cleanup happens before the assertions, so a failed check does not leave the folder or the
    // variable behind.
    QDir(folder).removeRecursively();
    qunsetenv(folderVariable);
    ASSERT_EQ(lines.size(), 2);
    const QRegularExpression prefix(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\.\d{3} \(E\): logged )");
    for (const QString& line : lines)
        EXPECT_TRUE(prefix.match(line).hasMatch()) << line.toStdString();
}

TEST(LogWriterTest, FolderSeparatorsAndEmptyFolder)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString previous = QDir::currentPath();
    // A relative folder resolves against the current directory, so the test moves into the
    // temporary folder and restores the old one at the end.
    ASSERT_TRUE(QDir::setCurrent(temp.path()));
    QDir(temp.path()).mkdir(QStringLiteral("sub"));

    struct Case { const char* folder; const char* expected; };
    // An empty folder becomes ./ and a folder without a trailing separator gets a slash; one
    // ending in a slash or backslash is kept as it is.
    const Case cases[] = {{"", "./"}, {"sub/", "sub/"}, {"sub", "sub/"}, {"sub\\", "sub\\"}};
    for (const Case& c : cases) {
        LogWriter writer;
        writer.openFile(c.folder);
        EXPECT_TRUE(writer.isFileOpen()) << c.folder;
        EXPECT_EQ(writer.folder(), c.expected) << c.folder;
        // rfind starting at position 0 only checks whether the path begins with the folder
        // followed by the file prefix.
        EXPECT_EQ(writer.path().rfind(std::string(c.expected) + "PyxoDesignTool_", 0), 0u)
            << writer.path();
    }
    QDir::setCurrent(previous);
}

TEST(LogWriterTest, MissingFolderOpensNoFileButOtherOutputsStillWork)
{
    QTemporaryDir temp;
    LogWriter writer;
    // A folder that does not exist leaves no file open and leaves folder and path empty, yet lines
    // still reach the listener.
    writer.openFile((temp.path() + QStringLiteral("/missing")).toUtf8().constData());
    EXPECT_FALSE(writer.isFileOpen());
    EXPECT_EQ(writer.folder(), "");
    EXPECT_EQ(writer.path(), "");

    struct Listener : ILogEventListener {
        std::vector<std::string> lines;
        void onLogEvent(const char* line) override { lines.emplace_back(line); }
    } listener;
    writer.setListener(&listener);
    writer.enqueue(LogLevel::Error, "still heard");
    // Returns whether the queue emptied in time, and the listener has seen the line by then.
    ASSERT_TRUE(writer.waitUntilWritten(std::chrono::seconds(10)));
    writer.setListener(nullptr);
    ASSERT_EQ(listener.lines.size(), 1u);
    EXPECT_EQ(listener.lines[0].substr(29), "still heard");
}

TEST(LogWriterTest, SecondFileInTheSameSecondKeepsTheFirst)
{
    QTemporaryDir temp;
    const QByteArray folder = temp.path().toUtf8();
    LogWriter writer;
    writer.openFile(folder.constData());
    const std::string first = writer.path();
    writer.enqueue(LogLevel::Error, "first run");
    writer.waitUntilWritten(std::chrono::seconds(10));
    // Reopening within the same second must not reuse the first name, and each file holds only the
    // line of its own run.
    writer.openFile(folder.constData());
    const std::string second = writer.path();
    writer.enqueue(LogLevel::Error, "second run");
    writer.waitUntilWritten(std::chrono::seconds(10));
    // A null folder closes the file so both files can be read in full.
    writer.openFile(nullptr);

    EXPECT_NE(first, second);
    EXPECT_EQ(textsOf(QString::fromStdString(first)), QStringList{QStringLiteral("first run")});
    EXPECT_EQ(textsOf(QString::fromStdString(second)), QStringList{QStringLiteral("second run")});
}

// A start whose time stamp names a file that is already there (another start
// within the same second) must leave that file as it is.
TEST(LogWriterTest, AnExistingLogOfTheSameNameIsNeverTruncated)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Every name the next few seconds can give is taken already.
    QStringList taken;
    const QDateTime now = QDateTime::currentDateTime();
    // Creates the names for one second before now through five seconds after, so whatever second
    // openFile runs in, its plain time-stamped name is already taken.
    for (int s = -1; s <= 5; ++s) {
        const QString name = temp.filePath(
            QStringLiteral("PyxoDesignTool_")
            + QLocale::c().toString(now.addSecs(s), QStringLiteral("yyyy_MM_dd_HH_mm_ss"))
            + QStringLiteral(".log"));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("earlier run\n"), 12);
        taken << name;
    }

    LogWriter writer;
    writer.openFile(temp.path().toUtf8().constData());
    ASSERT_TRUE(writer.isFileOpen());
    const QString path = QString::fromStdString(writer.path());
    writer.enqueue(LogLevel::Error, "this run");
    ASSERT_TRUE(writer.waitUntilWritten(std::chrono::seconds(10)));
    writer.openFile(nullptr);

    // The writer picks another name that still has the prefix and the .log ending, and each
    // earlier file keeps its 12 bytes.
    EXPECT_FALSE(taken.contains(path)) << path.toStdString();
    EXPECT_TRUE(path.startsWith(temp.filePath(QStringLiteral("PyxoDesignTool_")))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".log"))) << path.toStdString();
    EXPECT_EQ(textsOf(path), QStringList{QStringLiteral("this run")});
    for (const QString& name : taken) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("earlier run\n")) << name.toStdString();
    }
}

TEST(LogWriterTest, ListenerAttachedLaterSeesOnlyLaterLines)
{
    LogWriter writer;
    writer.enqueue(LogLevel::Error, "before");
    // Waiting here means before is fully written when the listener is set, so the listener must
    // not receive it.
    writer.waitUntilWritten(std::chrono::seconds(10));

    struct Listener : ILogEventListener {
        std::vector<std::string> lines;
        void onLogEvent(const char* line) override { lines.emplace_back(line); }
    } listener;
    writer.setListener(&listener);
    writer.enqueue(LogLevel::Error, "after");
    writer.waitUntilWritten(std::chrono::seconds(10));
    writer.setListener(nullptr);
    ASSERT_EQ(listener.lines.size(), 1u);
    EXPECT_EQ(listener.lines[0].substr(29), "after");
}

// A caller must never wait for the writer's output: while the writer is stuck
// in an output (here a listener that blocks), logging still returns at once.
TEST(LogWriterTest, LoggingDoesNotWaitForAnOutputInProgress)
{
    LogWriter writer;
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    struct Listener : ILogEventListener {
        std::promise<void>* entered;
        std::shared_future<void> released;
        std::atomic<int> calls{0};
        void onLogEvent(const char*) override
        {
            // Only the first call blocks until the test releases it, and calls counts every call.
            if (calls++ == 0) {
                entered->set_value();
                released.wait();
            }
        }
    } listener;
    listener.entered = &entered;
    listener.released = released;
    writer.setListener(&listener);

    writer.enqueue(LogLevel::Error, "blocks the writer");
    // The test goes on only once the writer is inside the listener, so the second enqueue comes
    // while an output is in progress.
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto second = std::async(std::launch::async, [&writer] { return writer.enqueue(LogLevel::Error, "second"); });
    // After five seconds without a return, enqueue counts as having waited. The release is set
    // either way so the writer can finish and the test can end.
    const bool returned = second.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    release.set_value();
    EXPECT_TRUE(returned) << "enqueue waited for the writer's output";
    EXPECT_TRUE(second.get());
    ASSERT_TRUE(writer.waitUntilWritten(std::chrono::seconds(10)));
    writer.setListener(nullptr);
    // Both lines reached the listener once it was released.
    EXPECT_EQ(listener.calls.load(), 2);
}

TEST(LogWriterTest, ListenerMayLog)
{
    LogWriter writer;
    struct Listener : ILogEventListener {
        LogWriter* writer = nullptr;
        std::vector<std::string> lines;
        void onLogEvent(const char* line) override
        {
            lines.emplace_back(line);
            // Only the first line enqueues another, so the listener ends with exactly two lines.
            if (lines.size() == 1)
                writer->enqueue(LogLevel::Error, "from the listener");
        }
    } listener;
    listener.writer = &writer;
    writer.setListener(&listener);
    // The loop below waits in up to 100 rounds of 100 ms for both lines.
    writer.enqueue(LogLevel::Error, "first");
    // The second line is queued while the first is being written.
    for (int i = 0; i < 100 && listener.lines.size() < 2; ++i)
        writer.waitUntilWritten(std::chrono::milliseconds(100));
    writer.setListener(nullptr);
    ASSERT_EQ(listener.lines.size(), 2u);
    EXPECT_EQ(listener.lines[1].substr(29), "from the listener");
}

// Time stamps in log lines and file names have a fixed width of Western digits,
// also where the system locale writes other digits. The formatting tests run
// again in a child process whose system locale is Arabic (Egypt).
TEST(LogLocaleTest, WesternDigitsUnderAnArabicSystemLocale)
{
    // The child process sets this variable. There, the test only checks that the locale writes a
    // zero digit other than 0, and the two tests selected below do the format checks.
    if (qEnvironmentVariableIsSet("QUANVEL_ARABIC_LOCALE_CHILD")) {
        // In the child: make sure the locale really writes other digits.
        EXPECT_NE(QLocale::system().zeroDigit(), QLatin1Char('0'));
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("ar_EG.UTF-8"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("ar_EG.UTF-8"));
    environment.insert(QStringLiteral("QUANVEL_ARABIC_LOCALE_CHILD"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this same binary with a filter selecting three tests, so their formatting runs under
    // the Arabic environment.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LogLocaleTest.WesternDigitsUnderAnArabicSystemLocale:"
                                "LogRecordTest.FormatsTimeMillisecondsAndLevelLetter:"
                                "LogWriterTest.WritesUtf8LinesInOrderAndDrainsOnDestruction")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // All three tests must pass in the child for this test to pass.
    EXPECT_TRUE(output.contains("[  PASSED  ] 3 tests.")) << output.toStdString();
}

class TidewellLoggerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Leave the process-wide writer as the other tests expect it.
        LogWriter& writer = LogWriter::instance();
        writer.waitUntilWritten(std::chrono::seconds(10));
        // Closing the file and restoring level Error with no echo gives the state the other tests
        // start from.
        writer.openFile(nullptr);
        writer.setMinimumLevel(LogLevel::Error);
        writer.setConsoleEcho(false);
    }

    // Writes a small file and backdates its modification time by the given hours, so pruning
    // follows age rather than name order. For example, hoursAgo 40 moves it 144000 seconds back.
    static void touchLog(const QString& folder, const QString& name, int hoursAgo)
    {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old\n");
        file.flush();
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600 * hoursAgo),
                                     QFileDevice::FileModificationTime));
    }
};

TEST_F(TidewellLoggerTest, ConfigureWritesTheLinesToANewFile)
{
    QTemporaryDir temp;
    LogConfig config;
    config.folder = temp.path();
    config.level = LogLevel::Info;
    TidewellLogger& logger = TidewellLogger::instance();
    // On success the level reaches the shared writer and a new file is opened in the folder.
    ASSERT_TRUE(logger.configure(config));
    EXPECT_EQ(LogWriter::instance().minimumLevel(), LogLevel::Info);

    logger.log(LogLevel::Debug, QStringLiteral("debug is below info"));
    logger.log(LogLevel::Info, QStringLiteral("Maße: 3 × 4"));
    logger.log(LogLevel::Warning, "plain bytes");
    logger.logLocated(LogLevel::Error, "Oops", "src/data/Foo", "Bar", 12);
    logger.logException(std::runtime_error("boom"), "src/data/Foo", "Baz", 34);
    logger.logUnknownException("src/data/Foo", "Qux", 56);
    ASSERT_TRUE(LogWriter::instance().waitUntilWritten(std::chrono::seconds(10)));

    const QStringList files = logFiles(temp.path());
    ASSERT_EQ(files.size(), 1);
    // Debug is dropped at level Info. logLocated appends occurred @ with the quoted
    // file::function() and line, exceptions start with Exception and their what() text, and the
    // unknown form starts with Unknown exception.
    EXPECT_EQ(textsOf(temp.path() + QLatin1Char('/') + files[0]),
              (QStringList{QStringLiteral("Maße: 3 × 4"), QStringLiteral("plain bytes"),
                           QStringLiteral("Oops occurred @ 'src/data/Foo::Bar() Line 12'"),
                           QStringLiteral("Exception boom occurred @ 'src/data/Foo::Baz() Line 34'"),
                           QStringLiteral("Unknown exception occurred @ 'src/data/Foo::Qux() Line 56'")}));
}

TEST_F(TidewellLoggerTest, ListenerSignalCarriesUtf8Text)
{
    TidewellLogger& logger = TidewellLogger::instance();
    std::mutex mutex;
    QStringList received;
    // A direct connection runs the lambda on whichever thread emits, which may not be this one,
    // hence the mutex.
    const QMetaObject::Connection connection = QObject::connect(
        &logger, &TidewellLogger::logEventRx, &logger,
        [&](const QString& line) {
            std::lock_guard<std::mutex> lock(mutex);
            received << line;
        },
        Qt::DirectConnection);
    // With the logger attached as listener, each written line is emitted through logEventRx, and
    // the accented text must arrive unchanged.
    TidewellLogger::attachListener(&logger);
    logger.log(LogLevel::Error, QStringLiteral("Température 20 °C"));
    ASSERT_TRUE(LogWriter::instance().waitUntilWritten(std::chrono::seconds(10)));
    TidewellLogger::attachListener(nullptr);
    QObject::disconnect(connection);

    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].mid(29), QStringLiteral("Température 20 °C"));
}

TEST_F(TidewellLoggerTest, ConfigureWithMissingFolderChangesNothing)
{
    QTemporaryDir temp;
    LogConfig config;
    config.folder = temp.path() + QStringLiteral("/missing");
    config.level = LogLevel::Debug;
    // A missing folder makes configure fail. It creates no folder and leaves the level at Error,
    // as TearDown set it.
    EXPECT_FALSE(TidewellLogger::instance().configure(config));
    EXPECT_EQ(LogWriter::instance().minimumLevel(), LogLevel::Error);
    EXPECT_FALSE(QDir(config.folder).exists());
}

TEST_F(TidewellLoggerTest, ConfigureWithEmptyFolderClosesTheFileAndAppliesTheLevel)
{
    QTemporaryDir temp;
    LogConfig config;
    config.folder = temp.path();
    ASSERT_TRUE(TidewellLogger::instance().configure(config));
    ASSERT_TRUE(LogWriter::instance().isFileOpen());

    // An empty folder closes the file but still applies the level, and configure succeeds.
    config.folder.clear();
    config.level = LogLevel::Warning;
    EXPECT_TRUE(TidewellLogger::instance().configure(config));
    EXPECT_FALSE(LogWriter::instance().isFileOpen());
    EXPECT_EQ(LogWriter::instance().minimumLevel(), LogLevel::Warning);
}

TEST_F(TidewellLoggerTest, PruningKeepsTheNewestFiles)
{
    struct Case { int filesToKeep; QStringList remainingOld; };
    // filesToKeep counts the new file. 1 keeps only it, 3 also keeps the two newest old ones (c at
    // 10 hours and b at 20), and 0 or a negative value removes nothing.
    const Case cases[] = {
        {1, {}},
        {3, {QStringLiteral("PyxoDesignTool_b.log"), QStringLiteral("PyxoDesignTool_c.log")}},
        {0, {QStringLiteral("PyxoDesignTool_a.log"), QStringLiteral("PyxoDesignTool_b.log"),
             QStringLiteral("PyxoDesignTool_c.log"), QStringLiteral("PyxoDesignTool_d.log")}},
        {-2, {QStringLiteral("PyxoDesignTool_a.log"), QStringLiteral("PyxoDesignTool_b.log"),
              QStringLiteral("PyxoDesignTool_c.log"), QStringLiteral("PyxoDesignTool_d.log")}},
    };
    for (const Case& c : cases) {
        QTemporaryDir temp;
        const QString folder = temp.path();
        // Names sort in another order than their ages: c newest, then b, d, a.
        touchLog(folder, QStringLiteral("PyxoDesignTool_a.log"), 40);
        touchLog(folder, QStringLiteral("PyxoDesignTool_b.log"), 20);
        touchLog(folder, QStringLiteral("PyxoDesignTool_c.log"), 10);
        touchLog(folder, QStringLiteral("PyxoDesignTool_d.log"), 30);
        // Other names and other extensions must survive pruning.
        touchLog(folder, QStringLiteral("other.log"), 50);
        touchLog(folder, QStringLiteral("PyxoDesignTool_e.txt"), 50);
        // Names that differ only in case are the user's, never ours.
        const QStringList notOurs = {QStringLiteral("PYXODESIGNTOOL_my_notes.LOG"),
                                     QStringLiteral("pyxodesigntool_x.log"), QStringLiteral("PyxoDesignTool_f.LOG")};
        for (const QString& name : notOurs)
            touchLog(folder, name, 60);

        LogConfig config;
        config.folder = folder;
        config.filesToKeep = c.filesToKeep;
        ASSERT_TRUE(TidewellLogger::instance().configure(config)) << c.filesToKeep;
        const QString current = QFileInfo(QString::fromStdString(LogWriter::instance().path())).fileName();
        LogWriter::instance().openFile(nullptr);

        QStringList remaining = logFiles(folder);
        // Taking the current file out of the list leaves only the old files to compare.
        EXPECT_TRUE(remaining.removeOne(current)) << c.filesToKeep;
        EXPECT_EQ(remaining, c.remainingOld) << c.filesToKeep;
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/other.log")));
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/PyxoDesignTool_e.txt")));
        for (const QString& name : notOurs)
            EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + name)) << name.toStdString();
    }
}

TEST_F(TidewellLoggerTest, LevelOffWritesNothing)
{
    QTemporaryDir temp;
    LogConfig config;
    config.folder = temp.path();
    // Level Off drops every line, errors and level 0 alike, yet a file is still created and stays
    // empty.
    config.level = LogLevel::Off;
    ASSERT_TRUE(TidewellLogger::instance().configure(config));
    TidewellLogger::instance().log(LogLevel::Error, "an error");
    TidewellLogger::instance().log(LogLevel::Off, "level zero");
    ASSERT_TRUE(LogWriter::instance().waitUntilWritten(std::chrono::seconds(10)));
    const QStringList files = logFiles(temp.path());
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(readLines(temp.path() + QLatin1Char('/') + files[0]).isEmpty());
}
