/*
 * Checks the recent-projects list that the ProjectDefinition singleton keeps in application
 * settings. The list runs newest first with five entries at most, and re-adding a path moves it to
 * the front. Paths compare case-sensitively, and each add or remove emits a change signal. A
 * deleted file is hidden from recentFiles() but stays stored until a load of it fails. The fixture
 * clears the settings and counts recentFilesChanged before each test, and stored() reads the raw
 * list for comparison.
 */
#include "src/data/Project/ProjectDefinition.h"
#include "testing/QtPrint.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quanvel;

namespace {


QStringList stored()
{
    return QSettings(QStringLiteral("Velkor Dizidididavu"), QStringLiteral("Pyxo Design Tool"))
        .value(QStringLiteral("RecentFileList"))
        .toStringList();
}

class RecentProjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clearing first gives each test an empty list, since the singleton and the settings store
        // outlive a single test.
        QSettings(QStringLiteral("Velkor Dizidididavu"), QStringLiteral("Pyxo Design Tool")).clear();
        // Using context as receiver ends the connection when the fixture is destroyed, so an
        // earlier test's lambda never bumps a later counter.
        QObject::connect(&project, &ProjectDefinition::recentFilesChanged, &context, [this] { ++changes; });
    }

    // A path in the test folder, with a file there when exists is set.
    QString path(const QString& name, bool exists = false)
    {
        const QString p = dir.filePath(name);
        if (exists) {
            QFile file(p);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        return p;
    }

    ProjectDefinition& project = ProjectDefinition::instance();
    QTemporaryDir dir;
    QObject context;
    int changes = 0;
};

} // namespace

TEST_F(RecentProjects, KeepsTheFiveNewestFirst)
{
    QStringList paths;
    for (int i = 1; i <= 6; ++i)
        paths << path(QStringLiteral("path%1.at").arg(i), true);
    for (const auto& p : paths)
        project.addRecentFile(p);
    EXPECT_EQ(changes, 6);
    // Six additions leave only the five newest, most recent first, so the first path has dropped
    // off.
    EXPECT_EQ(stored(), (QStringList{paths[5], paths[4], paths[3], paths[2], paths[1]}));
    // Re-adding an entry moves it to the front without duplicating it.
    project.addRecentFile(paths[1]);
    EXPECT_EQ(stored(), (QStringList{paths[1], paths[5], paths[4], paths[3], paths[2]}));
    EXPECT_EQ(project.recentFiles(), stored());
}

TEST_F(RecentProjects, PathsCompareWithLetterCase)
{
    const QString lower = path(QStringLiteral("hall.at"));
    const QString upper = path(QStringLiteral("HALL.at"));
    project.addRecentFile(lower);
    project.addRecentFile(upper);
    // Names differing only in letter case are kept as two entries.
    EXPECT_EQ(stored(), (QStringList{upper, lower}));
}

TEST_F(RecentProjects, RemovingAnAbsentPathStillStoresAndTells)
{
    const QString a = path(QStringLiteral("a.at"));
    project.addRecentFile(a);
    project.removeRecentFile(path(QStringLiteral("other.at")));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(stored(), QStringList{a});
    project.removeRecentFile(a);
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(RecentProjects, DeletedFilesAreHiddenButStayStored)
{
    const QString kept = path(QStringLiteral("kept.at"), true);
    const QString deleted = path(QStringLiteral("deleted.at"), true);
    project.addRecentFile(kept);
    project.addRecentFile(deleted);
    QFile::remove(deleted);
    EXPECT_EQ(project.recentFiles(), QStringList{kept});
    EXPECT_EQ(stored(), (QStringList{deleted, kept}));
    // The failed load is what removes the deleted file from storage.
    EXPECT_FALSE(project.load(deleted));
    EXPECT_EQ(stored(), QStringList{kept});
}
