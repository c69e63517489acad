/*
 * Tests the exporter that writes one text file per beam-steered array. Each file is named from a
 * prefix, a dash and the sanitised array name, uses CRLF line ends, and is checked line by line by
 * XglcLayout. Helpers list a folder's files and build prefixes inside a temporary folder, and
 * FileSizeLimit caps file size through RLIMIT_FSIZE so a write fails part way. The tests move from
 * single exports through EaseExporter to project-wide export through exportEaseData. They cover
 * input that is not an array, module and beam counts, hostile names, failed writes and name
 * clashes.
 */
#include "src/data/Export/EaseExporter.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/QuadNode.h"
#include "src/Export/tests/XglcLayout.h"
#include "testing/FreshProject.h"
#include "testing/Loudspeakers.h"
#include "testing/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>

using namespace quanvel;
using quanvel::test::readBytes;
using quanvel::test::freshProject;

namespace {

// Lists plain and hidden files sorted by name. Hidden files count, so any leftover temporary file
// would fail the comparisons.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

std::string prefixIn(const QTemporaryDir& dir, const char* base)
{
    // The prefix is a path plus a base name. The expected file names show the exporter appends
    // "-<name>.xglc" to it.
    return dir.filePath(QLatin1String(base)).toStdString();
}

// Limits the size of files this process writes, for the life of the scope.
class FileSizeLimit
{
public:
    // Saves the current limits so the destructor can restore them, then lowers only the soft
    // limit. SIGXFSZ is ignored because exceeding RLIMIT_FSIZE raises it, and its default action
    // ends the process. While it is ignored, the write fails with an error instead.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit is restored before the old handler comes back, so the default SIGXFSZ action
        // is never in force while the low limit holds.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit old{};
    void (*previousHandler)(int) = nullptr;
};

} // namespace

TEST(EaseExporter, OnlyBeamSteeredArraysAreExported)
{
    QTemporaryDir dir;
    auto surface = QuadNode::create("q", {}, {}, {}, {}, QColor(), 1.0, 0.0);
    // A quad surface and a null node both make Export return false and leave the folder empty.
    EXPECT_FALSE(EaseExporter(surface, prefixIn(dir, "hall")).Export());
    EXPECT_FALSE(EaseExporter(nullptr, prefixIn(dir, "hall")).Export());
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

// The file of a one-module, one-beam array, line by line against the layout of
// the format: 6426 lines, 12 override filters "Top", "2" ... "11", "Bottom",
// each of 513 samples from 0 to 24000 Hz, normalised to the loudest response.
TEST(EaseExporter, OneModuleOneBeamFileFollowsTheLayout)
{
    REQUIRE_STANDARD_PACKAGE();
    QTemporaryDir dir;
    auto array = test::makeArray(1, 1, 1);
    array->setName("Main");
    ASSERT_TRUE(EaseExporter(array, prefixIn(dir, "hall")).Export());
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("hall-Main.xglc")});
    const QByteArray bytes = readBytes(dir.filePath(QStringLiteral("hall-Main.xglc")));

    // The layout takes the configuration name for one module, the array name, one element of 12
    // filters and 513 samples per filter: 6426 lines and 12 * 513 samples.
    const test::XglcLayout layout("Single Pyxo10", "Main", {12}, 513);
    ASSERT_EQ(layout.size(), 6426u);
    const auto samples = layout.check(test::splitCrLf(bytes.toStdString()));
    ASSERT_EQ(samples.size(), 12u * 513u);
    double loudest = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Frequencies step by 46.875 Hz, which is 24000 / 512. Sample 512 lands on 24000 Hz, and i
        // % 513 restarts the scale at each filter.
        EXPECT_DOUBLE_EQ(samples[i][0], 46.875 * static_cast<double>(i % 513)) << i;
        // Columns 1 and 2 are taken as the real and imaginary parts. No magnitude may exceed 1,
        // and the loudest must reach 1, as normalisation requires.
        const double magnitude = std::hypot(samples[i][1], samples[i][2]);
        EXPECT_LE(magnitude, 1.0 + 1e-6) << i;
        loudest = std::max(loudest, magnitude);
    }
    EXPECT_NEAR(loudest, 1.0, 1e-6);
}

// Two and three modules repeat the element block, each with its own module's
// filters; a second beam changes only the sample values.
TEST(EaseExporter, ArraysOfTwoAndThreeModulesAndTwoBeams)
{
    REQUIRE_STANDARD_PACKAGE();
    struct Case
    {
        int modules;
        unsigned beams;
        const char* configuration;
    };
    // The configuration name follows the module count only; a second beam does not change it.
    for (const Case c : {Case{2, 1, "Double Pyxo10"}, Case{3, 1, "Triple Pyxo10"}, Case{1, 2, "Single Pyxo10"},
                         Case{3, 2, "Triple Pyxo10"}}) {
        SCOPED_TRACE(std::to_string(c.modules) + " modules, " + std::to_string(c.beams) + " beams");
        QTemporaryDir dir;
        auto array = test::makeArray(c.modules, c.beams, 1);
        ASSERT_EQ(array->getBeamCount(), c.beams);
        array->setName("A");
        // Even with beam 0 lowered by 4, normalisation must still bring the loudest sample to 1.
        array->setBeamGain(0, -4.0);
        ASSERT_TRUE(EaseExporter(array, prefixIn(dir, "hall")).Export());
        const QByteArray bytes = readBytes(dir.filePath(QStringLiteral("hall-A.xglc")));
        const test::XglcLayout layout(c.configuration, "A",
                                      std::vector<std::size_t>(static_cast<std::size_t>(c.modules), 12), 513);
        const auto samples = layout.check(test::splitCrLf(bytes.toStdString()));
        ASSERT_EQ(samples.size(), static_cast<std::size_t>(c.modules) * 12u * 513u);
        double loudest = 0.0;
        for (const auto& s : samples)
            loudest = std::max(loudest, std::hypot(s[1], s[2]));
        EXPECT_NEAR(loudest, 1.0, 1e-6);
    }
}

TEST(EaseExporter, NamesCannotLeaveTheFolderOrBreakTheFormat)
{
    REQUIRE_STANDARD_PACKAGE();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    const QString out = dir.filePath(QStringLiteral("out"));
    auto array = test::makeArray(1, 1, 1);
    // The name holds path separators, double quotes, a CR and an LF.
    array->setName("../../\"evil\"\r\nname");
    ASSERT_TRUE(EaseExporter(array, (out + QStringLiteral("/hall")).toStdString()).Export());
    // Nothing lands in the parent folder, so the name cannot climb out of "out".
    EXPECT_EQ(filesIn(dir.path()), QStringList());
    const QStringList written = filesIn(out);
    ASSERT_EQ(written.size(), 1);
    // In the file name each '/', '"', CR and LF becomes '_', while dots stay. "../../" turns into
    // ".._.._", a plain name inside the folder.
    EXPECT_EQ(written[0], QStringLiteral("hall-.._..__evil___name.xglc"));
    const QByteArray text = readBytes(out + QLatin1Char('/') + written[0]);
    // Inside the file, double quotes become single quotes and CR and LF become spaces, so the
    // quoted field and the line structure stay intact.
    EXPECT_TRUE(text.contains("\"Filter\", \"../../'evil'  name\", \"\"\r\n"));
    // Every LF belongs to a CRLF, so no bare line break got through.
    EXPECT_EQ(text.count("\n"), text.count("\r\n"));
}

TEST(EaseExporter, AFailedWriteLeavesNoFile)
{
    REQUIRE_STANDARD_PACKAGE();
    QTemporaryDir dir;
    auto array = test::makeArray(1, 1, 1);
    array->setName("A");
    // The "missing" folder does not exist. Export fails and creates nothing, not even the folder.
    EXPECT_FALSE(EaseExporter(array, dir.filePath(QStringLiteral("missing/hall")).toStdString()).Export());
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());

    // A full disk: the write fails part way.
    ASSERT_TRUE(EaseExporter(array, prefixIn(dir, "hall")).Export());
    const QString path = dir.filePath(QStringLiteral("hall-A.xglc"));
    // The complete file is kept to compare with what remains after the failed export.
    const QByteArray complete = readBytes(path);
    {
        // 4096 bytes is far below a file of 6426 lines, so the second export fails part way.
        FileSizeLimit limit(4096);
        EXPECT_FALSE(EaseExporter(array, prefixIn(dir, "hall")).Export());
    }
    // Only the earlier file remains, so no partial or temporary file is left behind.
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("hall-A.xglc")});
    EXPECT_EQ(readBytes(path), complete);  // the earlier export is left whole
}

TEST(EaseExporter, ProjectExportWritesOneFilePerArray)
{
    REQUIRE_STANDARD_PACKAGE();
    auto& project = freshProject();
    QTemporaryDir dir;
    project.venue().root()->addChild(QuadNode::create("q", {}, {}, {}, {}, QColor(), 1.0, 0.0));
    // A venue holding only a surface exports nothing and reports false.
    EXPECT_FALSE(project.exportEaseData(QStringLiteral("hall"), dir.path()));
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());

    // A has 2 modules, 2 beams and algorithm 2. B has 3 modules, 1 beam and algorithm 3.
    auto a = test::makeArray(2, 2, 2);
    a->setName("A");
    auto b = test::makeArray(3, 1, 3);
    b->setName("B");
    project.venue().root()->addChild(a);
    project.venue().root()->addChild(b);
    // A trailing "/./" on the folder still writes the same two files into it.
    ASSERT_TRUE(project.exportEaseData(QStringLiteral("hall"), dir.path() + QStringLiteral("/./")));
    EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("hall-A.xglc"), QStringLiteral("hall-B.xglc")}));
    const QByteArray textA = readBytes(dir.filePath(QStringLiteral("hall-A.xglc")));
    EXPECT_TRUE(textA.contains("   \"Cluster\", \"Double Pyxo10\"\r\n"));
    EXPECT_EQ(textA.count("\"Element\"\r\n"), 2);
    // 24 overrides come from two elements of 12 filters each; the second beam adds no filters.
    EXPECT_EQ(textA.count("\"Override Internal Filter\""), 24);
    const QByteArray textB = readBytes(dir.filePath(QStringLiteral("hall-B.xglc")));
    EXPECT_TRUE(textB.contains("   \"Cluster\", \"Triple Pyxo10\"\r\n"));
    EXPECT_EQ(textB.count("\"Element\"\r\n"), 3);

    // Exporting again replaces the files.
    ASSERT_TRUE(project.exportEaseData(QStringLiteral("hall"), dir.path()));
    EXPECT_EQ(filesIn(dir.path()).size(), 2);
    EXPECT_TRUE(readBytes(dir.filePath(QStringLiteral("hall-B.xglc"))).contains("Triple Pyxo10"));
    // Removes the arrays added here, so later uses of the project start without them.
    project.venue().removeAllNodes();
}

// Names that give one file name must not make one export overwrite its own files.
TEST(EaseExporter, ProjectExportKeepsArraysWithClashingNamesApart)
{
    REQUIRE_STANDARD_PACKAGE();
    struct Case
    {
        std::vector<std::string> names;
        QStringList files;  // in array order
    };
    // Repeated names get "-2" and "-3" in array order. "A/B" and "A:B" sanitise to the same name
    // as a real "A_B" and clash with it. A name that already ends in "-2" is not taken for a
    // counter, so it gets "-2-2".
    const Case cases[] = {
        {{"Main", "Main"}, {"hall-Main.xglc", "hall-Main-2.xglc"}},
        {{"A/B", "A:B", "A_B"}, {"hall-A_B.xglc", "hall-A_B-2.xglc", "hall-A_B-3.xglc"}},
        {{"X", "X", "X-2"}, {"hall-X.xglc", "hall-X-2.xglc", "hall-X-2-2.xglc"}},
        {{"Left", "Right"}, {"hall-Left.xglc", "hall-Right.xglc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.join(QLatin1Char(' ')).toStdString());
        auto& project = freshProject();
        QTemporaryDir dir;
        int modules = 0;
        for (const std::string& name : c.names) {
            // ++modules gives the arrays 1, 2 and 3 modules, so each file's element count shows
            // which array wrote it.
            auto array = test::makeArray(++modules, 1, 1);  // told apart by their module counts
            array->setName(name);
            project.venue().root()->addChild(array);
        }
        ASSERT_TRUE(project.exportEaseData(QStringLiteral("hall"), dir.path()));
        // filesIn sorts by name, so the expected list is sorted before the comparison.
        QStringList sorted = c.files;
        sorted.sort();
        EXPECT_EQ(filesIn(dir.path()), sorted);
        for (int i = 0; i < c.files.size(); ++i)
            EXPECT_EQ(readBytes(dir.filePath(c.files[i])).count("\"Element\"\r\n"), i + 1) << c.files[i].toStdString();
        project.venue().removeAllNodes();
    }
}

// The base name comes from the project's file name; whatever it is, the files
// land inside the chosen folder.
TEST(EaseExporter, ProjectExportStaysInsideTheFolder)
{
    REQUIRE_STANDARD_PACKAGE();
    auto& project = freshProject();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    const QString out = dir.filePath(QStringLiteral("out"));
    auto a = test::makeArray(1, 1, 1);
    a->setName("A");
    project.venue().root()->addChild(a);
    struct Case
    {
        const char* name;
        const char* file;
    };
    // An empty project name gives "-A.xglc". ".." stays as text in a file name, and the '/' in
    // "../up" is replaced.
    for (const Case c : {Case{"", "-A.xglc"}, Case{"..", "..-A.xglc"}, Case{"../up", ".._up-A.xglc"}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(project.exportEaseData(QString::fromUtf8(c.name), out));
        EXPECT_EQ(filesIn(dir.path()), QStringList());
        EXPECT_TRUE(filesIn(out).contains(QString::fromUtf8(c.file))) << filesIn(out).join(QLatin1Char(' ')).toStdString();
    }
    // Three distinct files, one per case, all inside "out".
    EXPECT_EQ(filesIn(out).size(), 3);
    project.venue().removeAllNodes();
}
