// The project definition's changes reaching the main window's title and
// recent-file entries through the adapter.
#include "src/data/Project/ProjectDefinition.h"
#include "src/views/Adapters/ProjectDefinitionAdapter.h"
#include "src/views/Shell/MainWindow.h"
#include "testing/FreshProject.h"
#include "testing/LogCapture.h"
#include "testing/QtPrint.h"

#include <QAction>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

using namespace quanvel;

namespace {

TEST(ProjectDefinitionAdapter, WithoutAWindowLogsAndThrows)
{
    test::LogCapture log(LogLevel::Error);
    try {
        ProjectDefinitionAdapter adapter(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "ProjectDefinitionAdapter expected MainWindow reference");
    }
    const auto texts = log.texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t == "Exception ProjectDefinitionAdapter expected MainWindow reference occurred @ "
                    "'src/views/Adapters/ProjectDefinitionAdapter::ProjectDefinitionAdapter() Line 26'";
    })) << (texts.empty() ? std::string("nothing logged") : texts.back());
}

TEST(ProjectDefinitionAdapter, TitleAndRecentEntriesFollowTheProject)
{
    ProjectDefinition& project = test::freshProject();
    MainWindow window;
    window.setWindowTitle(QStringLiteral("stale"));
    ProjectDefinitionAdapter adapter(&window);
    // Brought up to date at once.
    EXPECT_EQ(window.windowTitle(), "Pyxo Design Tool");

    project.clear(true);
    EXPECT_EQ(window.windowTitle(), "UntitledProject* - Pyxo Design Tool");

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Arena.at"));
    ASSERT_TRUE(project.saveAs(path));
    EXPECT_EQ(window.windowTitle(), "Arena - Pyxo Design Tool");

    project.addRecentFile(path);
    ASSERT_FALSE(window.recentFileActions().isEmpty());
    QAction* first = window.recentFileActions().first();
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->data().toString(), path);

    // A window's own adapter goes with the window: later changes of the
    // project reach no deleted window (the sanitizer build would see it).
    {
        MainWindow gone;
    }
    project.clear(true);
    project.addRecentFile(path);
    EXPECT_EQ(window.windowTitle(), "UntitledProject* - Pyxo Design Tool");
    test::freshProject();
}

} // namespace
