#include "src/data/Export/EaseExporter.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/QuadNode.h"
#include "src/data/tests/FreshProject.h"
#include "src/data/tests/Loudspeakers.h"
#include "src/data/tests/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>

using namespace quanvel;
using quanvel::test::readBytes;
using quanvel::test::freshProject;

namespace {

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

std::string prefixIn(const QTemporaryDir& dir, const char* base)
{
    return dir.filePath(QLatin1String(base)).toStdString();
}

// Limits the size of files this process writes, for the life of the scope.
class FileSizeLimit
{
public:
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
    EXPECT_FALSE(EaseExporter(surface, prefixIn(dir, "hall")).Export());
    EXPECT_FALSE(EaseExporter(nullptr, prefixIn(dir, "hall")).Export());
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

TEST(EaseExporter, OneModuleArrayFile)
{
    REQUIRE_STANDARD_PACKAGE();
    QTemporaryDir dir;
    auto array = test::makeArray(1, 1, 1);
    array->setName("Main");
    ASSERT_TRUE(EaseExporter(array, prefixIn(dir, "hall")).Export());
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("hall-Main.xglc")});
    const QByteArray text = readBytes(dir.filePath(QStringLiteral("hall-Main.xglc")));
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.size(), 6427);  // 6426 lines ended by CR LF, then nothing
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_EQ(lines[6], QByteArray("   \"Cluster\", \"Single Pyxo10\"\r"));
    EXPECT_EQ(lines[17], QByteArray("                  \"Internal Filters To Override\", 12\r"));
    EXPECT_EQ(lines[29], QByteArray("                        \"Filter\", \"Main\", \"\"\r"));
    EXPECT_EQ(lines[34], QByteArray("                           \"Frequency Samples\", 513\r"));
    EXPECT_EQ(lines[5882 - 1].trimmed(), QByteArray("\"Override Internal Filter\", \"Bottom\""));

    // Normalised to the loudest response of the array.
    double loudest = 0.0;
    int samples = 0;
    for (const QByteArray& line : lines) {
        const QByteArray t = line.trimmed();
        if (!t.startsWith("\"Sample\""))
            continue;
        const QList<QByteArray> parts = t.split(',');
        ASSERT_EQ(parts.size(), 4);
        const double magnitude = std::hypot(parts[2].trimmed().toDouble(), parts[3].trimmed().toDouble());
        EXPECT_LE(magnitude, 1.0 + 1e-6);
        loudest = std::max(loudest, magnitude);
        ++samples;
    }
    EXPECT_EQ(samples, 12 * 513);
    EXPECT_NEAR(loudest, 1.0, 1e-6);
}

TEST(EaseExporter, NamesCannotLeaveTheFolderOrBreakTheFormat)
{
    REQUIRE_STANDARD_PACKAGE();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    const QString out = dir.filePath(QStringLiteral("out"));
    auto array = test::makeArray(1, 1, 1);
    array->setName("../../\"evil\"\r\nname");
    ASSERT_TRUE(EaseExporter(array, (out + QStringLiteral("/hall")).toStdString()).Export());
    EXPECT_EQ(filesIn(dir.path()), QStringList());
    const QStringList written = filesIn(out);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0], QStringLiteral("hall-.._..__evil___name.xglc"));
    const QByteArray text = readBytes(out + QLatin1Char('/') + written[0]);
    EXPECT_TRUE(text.contains("\"Filter\", \"../../'evil'  name\", \"\"\r\n"));
    EXPECT_EQ(text.count("\n"), text.count("\r\n"));
}

TEST(EaseExporter, AFailedWriteLeavesNoFile)
{
    REQUIRE_STANDARD_PACKAGE();
    QTemporaryDir dir;
    auto array = test::makeArray(1, 1, 1);
    array->setName("A");
    EXPECT_FALSE(EaseExporter(array, dir.filePath(QStringLiteral("missing/hall")).toStdString()).Export());
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());

    // A full disk: the write fails part way.
    ASSERT_TRUE(EaseExporter(array, prefixIn(dir, "hall")).Export());
    const QString path = dir.filePath(QStringLiteral("hall-A.xglc"));
    const QByteArray complete = readBytes(path);
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(EaseExporter(array, prefixIn(dir, "hall")).Export());
    }
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("hall-A.xglc")});
    EXPECT_EQ(readBytes(path), complete);  // the earlier export is left whole
}

TEST(EaseExporter, ProjectExportWritesOneFilePerArray)
{
    REQUIRE_STANDARD_PACKAGE();
    auto& project = freshProject();
    QTemporaryDir dir;
    project.venue().root()->addChild(QuadNode::create("q", {}, {}, {}, {}, QColor(), 1.0, 0.0));
    EXPECT_FALSE(project.exportEaseData(QStringLiteral("hall"), dir.path()));
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());

    auto a = test::makeArray(2, 2, 2);
    a->setName("A");
    auto b = test::makeArray(3, 1, 3);
    b->setName("B");
    project.venue().root()->addChild(a);
    project.venue().root()->addChild(b);
    ASSERT_TRUE(project.exportEaseData(QStringLiteral("hall"), dir.path() + QStringLiteral("/./")));
    EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("hall-A.xglc"), QStringLiteral("hall-B.xglc")}));
    const QByteArray textA = readBytes(dir.filePath(QStringLiteral("hall-A.xglc")));
    EXPECT_TRUE(textA.contains("   \"Cluster\", \"Double Pyxo10\"\r\n"));
    EXPECT_EQ(textA.count("\"Element\"\r\n"), 2);
    EXPECT_EQ(textA.count("\"Override Internal Filter\""), 24);
    const QByteArray textB = readBytes(dir.filePath(QStringLiteral("hall-B.xglc")));
    EXPECT_TRUE(textB.contains("   \"Cluster\", \"Triple Pyxo10\"\r\n"));
    EXPECT_EQ(textB.count("\"Element\"\r\n"), 3);

    // Exporting again replaces the files.
    b->setName("A");
    ASSERT_TRUE(project.exportEaseData(QStringLiteral("hall"), dir.path()));
    EXPECT_EQ(filesIn(dir.path()).size(), 2);
    EXPECT_TRUE(readBytes(dir.filePath(QStringLiteral("hall-A.xglc"))).contains("Triple Pyxo10"));
    project.venue().removeAllNodes();
}
