// The dashboard and its open-file tiles: names, ages, empty tiles, clicks by
// mouse and keyboard, the recent list and the focus on the venue field.
#include "src/views/Dashboard/ApplicationSettingsControl.h"
#include "src/views/Dashboard/Dashboard.h"
#include "src/views/Dashboard/OpenFileButton.h"
#include "src/views/Dashboard/ProjectPreferencesControl.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/IBindablePropertyImpl.h"
#include "src/views/GridControl/MyPropertyButton.h"
#include "testing/GridTestSupport.h"
#include "testing/QtPrint.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quanvel;

namespace {

// A small project file last changed at noon, local time, that many days ago.
QString projectFile(const QTemporaryDir& dir, const QString& name, int daysAgo)
{
    // Returns an empty string if the file cannot be opened or dated; callers assert that the path
    // is not empty before using it.
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("<Project/>");
    // Written out first: a write at closing would date the file now.
    file.flush();
    // Only the date moves: daysAgo 2 gives the day before yesterday at 12:00, and a negative value
    // gives a date in the future.
    const QDateTime when(QDate::currentDate().addDays(-daysAgo), QTime(12, 0));
    if (!file.setFileTime(when, QFileDevice::FileModificationTime))
        return {};
    return path;
}

// A spot of the tile away from its proxy button: the name line.
QPoint onTile(const OpenFileButton& tile)
{
    // geometry() is in the label's parent coordinates, so the point is meant for events sent to
    // the tile, which the label sits in.
    return tile.nameLabel()->geometry().center();
}

} // namespace

TEST(OpenFileTile, AgeTextCountsCalendarDays)
{
    // Negative ages read as today. Weeks are whole sevens from 7 days (29 gives 4 weeks), and
    // months are whole thirties from 30 days (59 gives 1 month, 400 gives 13).
    const std::pair<qint64, const char*> rows[] = {
        {-3, "today"},       {0, "today"},        {1, "yesterday"},    {2, "2 days ago"},
        {6, "6 days ago"},   {7, "1 week ago"},   {13, "1 week ago"},  {14, "2 weeks ago"},
        {29, "4 weeks ago"}, {30, "1 month ago"}, {45, "1 month ago"}, {59, "1 month ago"},
        {60, "2 months ago"}, {400, "13 months ago"}};
    for (const auto& [days, text] : rows)
        EXPECT_EQ(OpenFileButton::relativeAgeText(days), text) << days;
}

TEST(OpenFileTile, RecentTileShowsNameAgeAndToolTipOfItsFile)
{
    struct Row
    {
        const char* file;
        int daysAgo;
        const char* name;
        const char* age;
    };
    // Names of up to 11 characters show whole, while longer ones keep their first 12 plus "..."
    // (VeryLongVenueNam gives VeryLongVenu...). The name stops at the first dot, and the tool tip
    // keeps the full file name.
    const Row rows[] = {
        {"Hall.at", 0, "Hall", "today"},
        {"ElevenChars.at", 1, "ElevenChars", "yesterday"},
        {"TwelveChars1.at", 13, "TwelveChars1...", "1 week ago"},
        {"VeryLongVenueNam.at", 45, "VeryLongVenu...", "1 month ago"},
        {"Arena.backup.at", 14, "Arena", "2 weeks ago"},
        {"Tomorrow.at", -2, "Tomorrow", "today"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    OpenFileButton tile;
    tile.setButtonType(OpenFileButton::RecentFile);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const QString path = projectFile(dir, row.file, row.daysAgo);
        ASSERT_FALSE(path.isEmpty());
        // The same tile is reused row after row, so each row also checks that setFile replaces
        // everything the previous file left.
        tile.setFile(QFileInfo(path));
        EXPECT_EQ(tile.nameLabel()->text(), row.name);
        EXPECT_EQ(tile.ageLabel()->text(), row.age);
        EXPECT_EQ(tile.toolTip(), QStringLiteral("Opens ") + row.file);
        EXPECT_TRUE(tile.isEnabled());
        EXPECT_EQ(tile.focusPolicy(), Qt::TabFocus);
        EXPECT_FALSE(tile.proxyButton()->isHidden());
        // The label keeps the name as written; the font only draws it in capitals.
        EXPECT_EQ(tile.nameLabel()->font().capitalization(), QFont::AllUppercase);
    }

    // An empty QFileInfo turns the tile into a blank: no texts, disabled, unreachable by Tab, and
    // its proxy button hidden without an icon.
    tile.setFile(QFileInfo());
    EXPECT_EQ(tile.nameLabel()->text(), "");
    EXPECT_EQ(tile.ageLabel()->text(), "");
    EXPECT_EQ(tile.toolTip(), "");
    EXPECT_FALSE(tile.isEnabled());
    EXPECT_EQ(tile.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(tile.proxyButton()->isHidden());
    EXPECT_TRUE(tile.proxyButton()->icon().isNull());

    // A tile whose type was never set acts as the open tile: it shows fixed texts and keeps no
    // file, whatever it is given.
    OpenFileButton open;
    open.setFile(QFileInfo(projectFile(dir, "Hall.at", 0)));
    EXPECT_EQ(open.nameLabel()->text(), "OPEN");
    EXPECT_EQ(open.ageLabel()->text(), "saved");
    EXPECT_TRUE(open.file().filePath().isEmpty());
}

TEST(OpenFileTile, MouseAndKeysClickTheTileAfterItShrinks)
{
    // QSignalSpy can record only arguments of registered meta types, and the click signal carries
    // both of these.
    qRegisterMetaType<QFileInfo>();
    qRegisterMetaType<OpenFileButton::ButtonType>();
    QTemporaryDir dir;
    const QString path = projectFile(dir, "Hall.at", 3);
    ASSERT_FALSE(path.isEmpty());
    QWidget* holder = new QWidget;
    auto* tile = new OpenFileButton(holder);
    tile->setButtonType(OpenFileButton::RecentFile);
    tile->setFile(QFileInfo(path));
    tile->onThemeChanged(UiTypes::Day);
    test::FocusWindow window(holder);
    // Large enough for the tile's 150 by 140 size, so the press shrinkage to 145 by 135 is
    // measured without clipping.
    holder->setFixedSize(200, 200);
    ASSERT_TRUE(window.show());
    QSignalSpy clicked(tile, &OpenFileButton::onOpenFileButtonClicked);

    struct Step
    {
        const char* what;
        std::function<void()> act;
        int clicks;
    };
    const Step steps[] = {
        {"left press", [&] { QTest::mouseClick(tile, Qt::LeftButton, {}, onTile(*tile)); }, 1},
        {"right press", [&] { QTest::mouseClick(tile, Qt::RightButton, {}, onTile(*tile)); }, 1},
        // A double-click is a press and a double-click event: two clicks.
        {"double-click",
         [&] {
             QTest::mousePress(tile, Qt::LeftButton, {}, onTile(*tile));
             QTest::mouseRelease(tile, Qt::LeftButton, {}, onTile(*tile));
             QTest::mouseDClick(tile, Qt::LeftButton, {}, onTile(*tile));
             QTest::mouseRelease(tile, Qt::LeftButton, {}, onTile(*tile));
         },
         2},
        {"Space", [&] { QTest::keyClick(tile, Qt::Key_Space); }, 1},
        {"Return", [&] { QTest::keyClick(tile, Qt::Key_Return); }, 1},
        {"Enter", [&] { QTest::keyClick(tile, Qt::Key_Enter); }, 1},
        {"the proxy button itself", [&] { QTest::mouseClick(tile->proxyButton(), Qt::LeftButton); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        tile->setFocus();
        clicked.clear();
        step.act();
        // A click on the proxy button goes past the tile's own press handling, so the shrunk size
        // is checked only for events sent to the tile.
        if (std::string(step.what) != "the proxy button itself") {
            EXPECT_EQ(tile->size(), QSize(145, 135));
        }
        // The signal may arrive after the event has been processed, so the count is polled first.
        ASSERT_TRUE(test::waitFor([&] { return clicked.count() == step.clicks; }));
        // The pause lets any late duplicate arrive, and the second check then catches it.
        QTest::qWait(80);
        EXPECT_EQ(clicked.count(), step.clicks);
        const auto arguments = clicked.takeFirst();
        EXPECT_EQ(arguments.at(0).value<OpenFileButton::ButtonType>(), OpenFileButton::RecentFile);
        EXPECT_EQ(arguments.at(1).value<QFileInfo>().absoluteFilePath(), QFileInfo(path).absoluteFilePath());
        // The theme is reapplied after every step, which brings the tile back to 150 by 140 before
        // the next press.
        tile->onThemeChanged(UiTypes::Day);
        EXPECT_EQ(tile->size(), QSize(150, 140));
    }

    // Hover restyles without the focus border, even while the tile keeps the
    // focus; the border comes back at the next focus-in.
    const auto hasBorder = [&] { return tile->styleSheet().contains(QStringLiteral("1px solid grey")); };
    // Moving the focus away and back gives the tile a fresh focus-in, which is what adds the
    // border.
    window.other->setFocus();
    tile->setFocus();
    ASSERT_TRUE(test::waitFor([&] { return tile->hasFocus(); }));
    EXPECT_TRUE(hasBorder());
    QTest::mouseMove(tile, onTile(*tile));
    ASSERT_TRUE(test::waitFor([&] { return tile->isHovered(); }));
    EXPECT_FALSE(hasBorder());
    EXPECT_EQ(tile->cursor().shape(), Qt::PointingHandCursor);
    // Leaving hover does not put the border back while the tile still has the focus.
    QTest::mouseMove(window.other, window.other->rect().center());
    ASSERT_TRUE(test::waitFor([&] { return !tile->isHovered(); }));
    EXPECT_TRUE(tile->hasFocus());
    EXPECT_FALSE(hasBorder());
    EXPECT_EQ(tile->cursor().shape(), Qt::ArrowCursor);
    window.other->setFocus();
    tile->setFocus();
    ASSERT_TRUE(test::waitFor([&] { return hasBorder(); }));

    // An empty tile takes no press.
    tile->setFile(QFileInfo());
    clicked.clear();
    QTest::mouseClick(tile, Qt::LeftButton, {}, onTile(*tile));
    QTest::keyClick(tile, Qt::Key_Space);
    QTest::qWait(80);
    EXPECT_EQ(clicked.count(), 0);
    // The size is unchanged, so an empty tile does not shrink on a press either.
    EXPECT_EQ(tile->size(), QSize(150, 140));
}

TEST(Dashboard, RecentDocumentsFillTheRecentTilesInOrder)
{
    QTemporaryDir dir;
    // Venue i is i days old, so the list runs from newest to oldest.
    QStringList six;
    for (int i = 0; i < 6; ++i)
        six << projectFile(dir, QStringLiteral("Venue%1.at").arg(i), i);
    Dashboard dashboard;
    const auto& tiles = dashboard.tiles();
    ASSERT_EQ(tiles.size(), 5);
    EXPECT_EQ(tiles[0]->buttonType(), OpenFileButton::OpenFile);

    // The counts grow and shrink the filled set in turn. Six files fill only four recent tiles;
    // zero clears them all; four after zero refills them.
    for (int count : {6, 2, 0, 4}) {
        SCOPED_TRACE(count);
        dashboard.setRecentDocuments(six.mid(0, count));
        EXPECT_EQ(tiles[0]->nameLabel()->text(), "OPEN");
        EXPECT_TRUE(tiles[0]->isEnabled());
        for (int t = 1; t < 5; ++t) {
            SCOPED_TRACE(t);
            EXPECT_EQ(tiles[t]->buttonType(), OpenFileButton::RecentFile);
            const bool filled = t <= count;
            // Recent tile t shows list entry t-1, because tile 0 is always the open tile.
            EXPECT_EQ(tiles[t]->nameLabel()->text(), filled ? QStringLiteral("Venue%1").arg(t - 1) : QString());
            EXPECT_EQ(tiles[t]->isEnabled(), filled);
            EXPECT_EQ(tiles[t]->focusPolicy(), filled ? Qt::TabFocus : Qt::NoFocus);
        }
    }

    // The theme reaches both panels and every tile.
    for (const auto& [theme, tileText] : {std::pair{UiTypes::Night, "#aaaaaa"}, std::pair{UiTypes::Day, "#575757"}}) {
        // A night theme gives the age labels #aaaaaa and a day theme gives #575757, on every tile
        // including the open one.
        dashboard.onThemeChanged(theme);
        EXPECT_EQ(dashboard.applicationSettingsControl()->theme(), theme);
        EXPECT_EQ(dashboard.projectPreferencesControl()->theme(), theme);
        for (OpenFileButton* tile : tiles)
            EXPECT_TRUE(tile->ageLabel()->styleSheet().contains(tileText)) << tile->objectName().toStdString();
    }
}

TEST(Dashboard, TilesAndContinueBecomeItsTwoSignals)
{
    QTemporaryDir dir;
    const QString recent = projectFile(dir, "Theatre.at", 2);
    auto* dashboard = new Dashboard;
    test::FocusWindow window(dashboard);
    ASSERT_TRUE(window.show());
    dashboard->setRecentDocuments({recent});
    QSignalSpy opened(dashboard, &Dashboard::onOpenFileClicked);
    QSignalSpy continued(dashboard, &Dashboard::onContinueButtonClicked);

    QTest::mouseClick(dashboard->tiles()[0], Qt::LeftButton, {}, onTile(*dashboard->tiles()[0]));
    ASSERT_TRUE(test::waitFor([&] { return opened.count() == 1; }));
    // The open tile sends an empty path, and the recent tile below sends the absolute path of its
    // file.
    EXPECT_EQ(opened.takeFirst().at(0).toString(), QString());

    QTest::mouseClick(dashboard->tiles()[1], Qt::LeftButton, {}, onTile(*dashboard->tiles()[1]));
    // takeFirst emptied the spy, so a count of 1 means exactly one new signal.
    ASSERT_TRUE(test::waitFor([&] { return opened.count() == 1; }));
    EXPECT_EQ(opened.takeFirst().at(0).toString(), QFileInfo(recent).absoluteFilePath());

    QTest::mouseClick(dashboard->continueButton(), Qt::LeftButton);
    // Unlike the tiles, the continue button's signal is checked without waiting for the event
    // loop.
    EXPECT_EQ(continued.count(), 1);
    EXPECT_EQ(opened.count(), 0);
}

// A project opened from the dashboard hides it: the keys typed next (select
// all, the arrows of a nudge) are for the tab that shows, not for a field
// nobody sees.
TEST(Dashboard, HidingItLeavesTheFocusWhereItIs)
{
    auto* dashboard = new Dashboard;
    test::FocusWindow window(dashboard);
    ASSERT_TRUE(window.show());
    BindableProperty* venue = dashboard->projectPreferencesControl()->property("ProjectVenue");
    dashboard->hide();
    dashboard->show();
    // A hide and show is what moves the focus into the venue field; the field is then left with
    // the focus before the dashboard is hidden.
    ASSERT_TRUE(test::waitFor([&] { return venue->control()->controlHasFocus(); }));
    window.other->setFocus();
    ASSERT_TRUE(test::waitFor([&] { return window.other->hasFocus(); }));
    dashboard->hide();
    // The focus move is scheduled for the next pass of the event loop: let
    // that pass run before looking.
    QTimer settled;
    settled.setSingleShot(true);
    QSignalSpy passed(&settled, &QTimer::timeout);
    // A zero-interval single shot fires on a later pass of the event loop, after events already
    // queued.
    settled.start(0);
    ASSERT_TRUE(passed.wait());
    // Runs what the timer's pass may have queued in turn, before the focus is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.other->hasFocus());
    EXPECT_FALSE(venue->control()->controlHasFocus());
}

TEST(Dashboard, ShowingItPutsTheFocusInTheVenueField)
{
    auto* dashboard = new Dashboard;
    test::FocusWindow window(dashboard);
    ASSERT_TRUE(window.show());
    BindableProperty* venue = dashboard->projectPreferencesControl()->property("ProjectVenue");
    // Two rounds show that every show, not only the first, moves the focus into the field.
    for (int round = 0; round < 2; ++round) {
        window.other->setFocus();
        ASSERT_TRUE(test::waitFor([&] { return window.other->hasFocus(); }));
        dashboard->hide();
        dashboard->show();
        ASSERT_TRUE(test::waitFor([&] { return venue->control()->controlHasFocus(); }));
    }
}
