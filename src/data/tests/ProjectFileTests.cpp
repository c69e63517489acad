/*
 * Tests the project file's round trip: saving a fresh or edited project, reading a hand-written
 * file into settings and scene nodes, and how load and save behave on damaged, missing or
 * unwritable files. freshProject() returns a reference to the project after resetting it, and a
 * later call resets that same object, which the tests rely on between loads. Each test drives
 * saveAs, save and load against files in a QTemporaryDir, then compares bytes, getters and the
 * captured log lines. A failed load is expected to leave an empty untitled project and drop the
 * path from the recent files. A failed save is expected to leave the file name, the modified flag
 * and any existing file alone.
 */
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/QuadNode.h"
#include "src/data/Undo/UndoManager.h"
#include "testing/FreshProject.h"
#include "testing/LogCapture.h"
#include "testing/QtPrint.h"
#include "testing/TestFiles.h"

#include <QDir>
#include <QDomImplementation>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quanvel;
using quanvel::test::readBytes;
using quanvel::test::writeBytes;
using quanvel::test::contains;
using quanvel::test::freshProject;

namespace {

// Reads a stored test file by name. QUANVEL_TEST_DATA_DIR is a string literal, so it joins with
// "/" at compile time.
QByteArray fixture(const char* name)
{
    return readBytes(QStringLiteral(QUANVEL_TEST_DATA_DIR "/") + QLatin1String(name));
}

// Size, far corner heights, colour and the last two numeric arguments all grow with i, so surfaces
// added in a loop all differ. For example, i = 2 gives a 12 by 8 quad whose far corners sit at
// height 1, with colour (20,20,30,253).
std::shared_ptr<QuadNode> quad(int i)
{
    return QuadNode::create("Surface " + std::to_string(i), {0, 0, 0}, {10.0 + i, 0, 0}, {10.0 + i, 8, 0.5 * i},
                            {0, 8, 0.5 * i}, QColor(10 * i, 20, 30, 255 - i), 1.2, 0.1 * i);
}

// A node with a property whose key is no XML name.
class OddNode : public Node
{
public:
    // Keeps the base class properties, so only the added entry keeps this node from being written
    // like a plain Node.
    void getProperties(PropertyMap& map) const override
    {
        Node::getProperties(map);
        setProperty(map, "bad key", "x");
    }
};

} // namespace

// The saved bytes must equal the stored file, so any change to element order, whitespace or number
// text shows up here. A successful save also sets the file name, clears the modified flag and puts
// the path first in the recent files.
TEST(ProjectFile, FreshProjectIsWrittenAsTheFormatSays)
{
    auto& project = freshProject();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fresh.at"));
    ASSERT_TRUE(project.saveAs(path));
    EXPECT_EQ(readBytes(path), fixture("fresh_project.at"));
    EXPECT_EQ(project.fileName(), path);
    EXPECT_FALSE(project.isModified());
    EXPECT_EQ(project.recentFiles().value(0), path);
}

// The log must stay empty, so a complete file loads without any warning being logged.
TEST(ProjectFile, HandWrittenProjectIsRead)
{
    auto& project = freshProject();
    quanvel::test::LogCapture log;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two.at"));
    ASSERT_TRUE(writeBytes(path, fixture("two_surfaces.at")));
    ASSERT_TRUE(project.load(path));
    EXPECT_TRUE(log.texts().empty());
    EXPECT_EQ(project.fileName(), path);
    EXPECT_FALSE(project.isModified());

    // Each expectation matches a value in the stored file. The notes come back as one string with
    // an embedded line feed.
    const auto& s = project.settings();
    EXPECT_EQ(s.getDesigner(), QStringLiteral("Ann Example"));
    EXPECT_EQ(s.getVersion(), QStringLiteral("2.1"));
    EXPECT_EQ(s.getVenueName(), QStringLiteral("Town Hall"));
    EXPECT_EQ(s.getNotes(), QStringLiteral("first line\nsecond line"));
    EXPECT_TRUE(s.getAirAbsorptionEnabled());
    EXPECT_DOUBLE_EQ(s.getTemperature(), 18.5);
    EXPECT_DOUBLE_EQ(s.getHumidity(), 45.0);
    EXPECT_DOUBLE_EQ(s.getViewZoom(0), 30.0);
    // The view zoom and the camera translation are indexed per view, 0 to 3.
    EXPECT_DOUBLE_EQ(s.getViewZoom(3), 63.0);
    EXPECT_DOUBLE_EQ(s.getViewCameraTranslation(0).x, 1.5);
    EXPECT_DOUBLE_EQ(s.getViewCameraTranslation(0).y, -2.0);
    EXPECT_DOUBLE_EQ(s.getViewCameraTranslation(3).z, -7.0);
    // Zoom pairing is read separately for each tab, so the two tabs can differ.
    EXPECT_FALSE(s.getZoomPaired(ProjectSettings::Venue));
    EXPECT_TRUE(s.getZoomPaired(ProjectSettings::Speaker));
    EXPECT_FALSE(s.getSplVisibility());
    EXPECT_EQ(s.getSplOctaveMode(), 3);
    EXPECT_DOUBLE_EQ(s.getSplFreqCtr(), 2000.0);
    EXPECT_DOUBLE_EQ(s.getSplLowValue(), 70.0);
    EXPECT_DOUBLE_EQ(s.getSplHighValue(), 105.5);
    EXPECT_FALSE(s.getSplAutoAdjustRange());
    EXPECT_FALSE(s.getSplRelative());
    EXPECT_DOUBLE_EQ(s.getSplResolution(), 0.5);
    EXPECT_FALSE(s.getThrowLines());
    EXPECT_DOUBLE_EQ(s.getDefaultEarHeight(), 1.25);

    // The root's children keep file order, and both must cast to QuadNode before their fields are
    // compared.
    const auto& children = project.venue().root()->children();
    ASSERT_EQ(children.size(), 2u);
    auto stalls = std::dynamic_pointer_cast<QuadNode>(children[0]);
    auto wall = std::dynamic_pointer_cast<QuadNode>(children[1]);
    ASSERT_TRUE(stalls && wall);
    EXPECT_EQ(stalls->name(), "Stalls");
    // Column 3 of rows 0 and 1 holds the placement offset: the damaged cases below treat the 2.5
    // in that column as the surface's position.
    EXPECT_DOUBLE_EQ(stalls->localTransform()(0, 3), 2.5);
    EXPECT_DOUBLE_EQ(stalls->localTransform()(1, 3), -4.0);
    EXPECT_DOUBLE_EQ(stalls->p3().z, 1.25);
    EXPECT_EQ(stalls->color(), QColor(200, 30, 40));
    EXPECT_DOUBLE_EQ(stalls->listenerHeight(), 1.1);
    EXPECT_DOUBLE_EQ(stalls->rotationZ(), 0.5);
    EXPECT_TRUE(stalls->isLocked());
    EXPECT_FALSE(stalls->isVisible());
    EXPECT_TRUE(stalls->isTransparent());
    EXPECT_EQ(wall->name(), "Wall");
    EXPECT_EQ(wall->color().alpha(), 128);
    EXPECT_DOUBLE_EQ(wall->p1().x, -1.0);
    EXPECT_FALSE(wall->isListenerHeightEnabled());
    EXPECT_DOUBLE_EQ(wall->rotationZ(), -1e-05);
    // A default Matrix4T is the identity, as the matrix tests show, so the wall is not moved.
    EXPECT_EQ(wall->localTransform().elements(), math::Matrix4T().elements());
}

// Reloading and saving again must give the very same bytes, so every written value must read back
// to the same text. The values include XML special characters, a CRLF note, a third and numbers
// that need exponent form.
TEST(ProjectFile, SaveLoadSaveGivesTheSameBytes)
{
    auto& project = freshProject();
    auto& s = project.settings();
    s.setDesigner(QStringLiteral("Bo <&> \"quoted\""));
    // The notes setter turns "\r\n" into "\n", so the file holds only line feeds.
    s.setNotes(QStringLiteral("a\r\nb"));
    s.setAirAbsorptionEnabled(true);
    s.setTemperature(-3.25);
    s.setHumidity(12.5);
    // 1/3 is written rounded to six significant digits. The first save therefore already holds
    // 0.333333, which rereads and rewrites unchanged.
    s.setViewZoom(1, 1.0 / 3.0);
    s.setViewCameraTranslation(2, {1e-7, -2.5, 1234567.0});
    s.setZoomPaired(ProjectSettings::Speaker, false);
    s.setSplOctaveMode(1);
    s.setSplResolution(2.0);
    s.setDefaultEarHeight(1.7);
    for (int i = 0; i < 3; ++i)
        project.venue().root()->addChild(quad(i));

    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.at"));
    const QString second = dir.filePath(QStringLiteral("second.at"));
    ASSERT_TRUE(project.saveAs(first));
    // Resets the object that project still refers to, so the load starts from the defaults and not
    // from the edited state.
    freshProject();
    ASSERT_TRUE(project.load(first));
    EXPECT_EQ(project.venue().root()->childCount(), 3);
    EXPECT_DOUBLE_EQ(project.settings().getHumidity(), 12.5);
    EXPECT_EQ(project.settings().getDesigner(), QStringLiteral("Bo <&> \"quoted\""));
    ASSERT_TRUE(project.saveAs(second));
    const QByteArray bytes = readBytes(first);
    // The non-empty check keeps two failed reads from passing as equal empty arrays.
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes, readBytes(second));
}

// Each case damages the stored file by text replacement. loads says whether the load must succeed,
// and every string in logged must appear among the captured lines.
TEST(ProjectFile, DamagedFilesFailOrFallBackAsTheFormatSays)
{
    const QByteArray base = fixture("two_surfaces.at");
    ASSERT_FALSE(base.isEmpty());
    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool loads;
        std::vector<std::string> logged;
    };
    // The replacement runs on a copy of base and changes every occurrence of from, not only the
    // first, so a pattern such as "TRUE" must match just where intended.
    auto damaged = [&base](const char* from, const char* to) { return QByteArray(base).replace(from, to); };
    // A missing or unreadable required settings key also logs "Load of settings failed" and fails
    // the load. Optional keys (ThrowLines, DefaultEarHeight, SplFreqCtr) only log and still load.
    // Values out of range (resolution 0.75, octave mode 2) load silently. The distance limit is
    // inclusive: a corner at -2000 loads, but one at -2000.5 fails. A transform offset of 995
    // loads, but 1990 fails, because the corners it moves then pass 2000 m.
    const Case cases[] = {
        {"not XML", "this is no project", false, {"Unable to read project file"}},
        {"wrong root", damaged("Project", "project"), false, {"Unable to find Project element in settings"}},
        {"no settings", damaged("Settings>", "Setting>"), false, {"Load of settings failed"}},
        {"temperature missing", damaged("<Temperature> 18.5 </Temperature>", ""), false,
         {"Unable to find Temperature key in settings", "Load of settings failed"}},
        {"temperature bad", damaged("> 18.5 <", ">warm<"), false,
         {"Unable to parse settings Temperature value warm as double", "Load of settings failed"}},
        {"humidity bad", damaged("<Humidity>45<", "<Humidity>humid<"), false,
         {"Unable to parse settings Humidity value humid as double", "Load of settings failed"}},
        {"air absorption bad", damaged("TRUE", "yes"), false,
         {"Unable to parse settings AirAbsorption value yes as bool", "Load of settings failed"}},
        {"camera with four numbers", damaged("(0,3,0)", "(0,3,0,1)"), false,
         {"Unable to parse settings ViewCameraTranslation2 value (0,3,0,1) as vector 3D", "Load of settings failed"}},
        {"camera empty", damaged("(0,3,0)", ""), false,
         {"Unable to parse settings ViewCameraTranslation2 value  as vector 3D", "Load of settings failed"}},
        {"zoom missing", damaged("<ViewZoom1>61</ViewZoom1>", ""), false,
         {"Unable to find ViewZoom1 key in settings", "Load of settings failed"}},
        {"no venue", damaged("Venue>", "Venu>"), false, {"Load of venue failed"}},
        {"unknown node type", damaged("<QuadNode>\n          <Color>", "<Speaker>\n          <Color>")
                                  .replace("</QuadNode>\n      </Children>", "</Speaker>\n      </Children>"),
         false, {"Unable to create node of type Speaker", "Load of venue failed"}},
        {"bad number in a node", damaged("<ListenerHeight>0<", "<ListenerHeight>low<"), false,
         {"Unable to read property ListenerHeight", "Load of venue failed"}},
        {"missing node key", damaged("<P2>(12,0,0)</P2>", ""), false,
         {"Unable to read property P2", "Load of venue failed"}},
        {"bad transform", damaged("| 0 0 0 1 |</Transform>", "| 0 0 0 |</Transform>"), false,
         {"Unable to read property Transform", "Load of venue failed"}},
        {"humidity with decimals", damaged("<Humidity>45<", "<Humidity>45.5<"), true, {}},
        {"throw lines missing", damaged("<ThrowLines>false</ThrowLines>", ""), true,
         {"Unable to find ThrowLines key in settings"}},
        {"resolution and mode out of range", damaged("<SplResolution>0.5<", "<SplResolution>0.75<")
                                                 .replace("<SplOctaveMode>3<", "<SplOctaveMode>2<"),
         true, {}},
        {"ear height bad", damaged("<DefaultEarHeight>1.25<", "<DefaultEarHeight>tall<"), true,
         {"Unable to parse settings DefaultEarHeight value tall as double"}},
        // Non-finite numbers: refused by every reader, as the node values always were.
        {"temperature not a number", damaged("> 18.5 <", ">nan<"), false,
         {"Unable to parse settings Temperature value nan as double", "Load of settings failed"}},
        {"zoom infinite", damaged("<ViewZoom1>61<", "<ViewZoom1>inf<"), false,
         {"Unable to parse settings ViewZoom1 value inf as double", "Load of settings failed"}},
        {"camera with infinity", damaged("(0,3,0)", "(0,-inf,0)"), false,
         {"Unable to parse settings ViewCameraTranslation2 value (0,-inf,0) as vector 3D", "Load of settings failed"}},
        {"range centre infinite", damaged("<SplFreqCtr>2000<", "<SplFreqCtr>INF<"), true,
         {"Unable to parse settings SplFreqCtr value INF as double"}},
        {"node height not a number", damaged("<ListenerHeight>0<", "<ListenerHeight>nan<"), false,
         {"Unable to read property ListenerHeight", "Load of venue failed"}},
        {"node corner infinite", damaged("<P2>(12,0,0)</P2>", "<P2>(12,inf,0)</P2>"), false,
         {"Unable to read property P2", "Load of venue failed"}},
        {"node transform not a number", damaged("| 0 0 0 1 |</Transform>", "| 0 0 nan 1 |</Transform>"), false,
         {"Unable to read property Transform", "Load of venue failed"}},
        // Coordinates far beyond the venue, which no edit makes: the views
        // would compute with them far beyond any screen. A surface standing
        // out of the venue by less than its size still loads.
        {"corner far beyond the venue", damaged("<P2>(12,0,0)</P2>", "<P2>(1e100,0,0)</P2>"), false,
         {"Unable to read property P2: (1e100,0,0) lies more than 2000 m from the origin", "Load of venue failed"}},
        {"corner just too far", damaged("( -1, 0, 0)", "( -2000.5, 0, 0)"), false,
         {"Unable to read property P1: ( -2000.5, 0, 0) lies more than 2000 m from the origin",
          "Load of venue failed"}},
        {"surface placed far beyond the venue", damaged("| 1 0 0 2.5 |", "| 1 0 0 1e12 |"), false,
         {"Unable to read property Transform: | 1 0 0 1e12 || 0 1 0 -4 || 0 0 1 0.5 || 0 0 0 1 | lies more than "
          "2000 m from the origin",
          "Load of venue failed"}},
        {"corner moved too far by its transform", damaged("| 1 0 0 2.5 |", "| 1 0 0 1990 |"), false,
         {"Unable to read property Transform: | 1 0 0 1990 || 0 1 0 -4 || 0 0 1 0.5 || 0 0 0 1 | lies more than "
          "2000 m from the origin",
          "Load of venue failed"}},
        {"surface standing out of the venue", damaged("| 1 0 0 2.5 |", "| 1 0 0 995 |"), true, {}},
        {"corner at the farthest", damaged("( -1, 0, 0)", "( -2000, 0, 0)"), true, {}},
        // Depth: refused before the DOM parser, which recursed once per level.
        {"nested too deeply", damaged("<SettingsVersion>2.1</SettingsVersion>",
                                      "<SettingsVersion>" + QByteArray(20000 * 3, 'x').replace("xxx", "<a>")
                                          + QByteArray(20000 * 4, 'x').replace("xxxx", "</a>") + "</SettingsVersion>"),
         false, {"Unable to read project file"}},
        // A channel above 255 gives an invalid colour, not a lost project.
        {"colour channel above 255", damaged("(200,30,40,255)", "(300,30,40,255)"), true, {}},
        // Duplicates: the first settings key and the first "Settings" element count.
        {"duplicate settings key", damaged("<Temperature> 18.5 </Temperature>",
                                           "<Temperature> 18.5 </Temperature><Temperature>nan</Temperature>"),
         true, {}},
        {"duplicate settings element", damaged("</Settings>", "</Settings><Settings><Temperature>x</Temperature></Settings>"),
         true, {}},
        {"two names and a capital True", damaged("<Name>Wall</Name>", "<Name>Wall</Name><Name>Back wall</Name>")
                                             .replace("<Locked>true<", "<Locked>True<"),
         true, {}},
    };

    // All cases reuse one path in one temporary directory, and each case overwrites the file
    // before loading.
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& project = freshProject();
        const QString path = dir.filePath(QStringLiteral("damaged.at"));
        ASSERT_TRUE(writeBytes(path, c.bytes));
        // Adding the path first lets the failure branch prove that a failed load removes it from
        // the recent files.
        project.addRecentFile(path);
        quanvel::test::LogCapture log;
        EXPECT_EQ(project.load(path), c.loads);
        const auto texts = log.texts();
        for (const auto& line : c.logged)
            EXPECT_TRUE(contains(texts, line)) << line;
        // An empty logged list demands more than no expected lines: nothing at all may be logged.
        if (c.logged.empty()) {
            EXPECT_TRUE(texts.empty());
        }
        EXPECT_EQ(readBytes(path), c.bytes);  // a load never touches the file
        EXPECT_FALSE(project.isModified());
        // After a failed load nothing from the half-read file remains: no file name, no surfaces
        // and the default temperature of 22.
        if (!c.loads) {
            EXPECT_TRUE(project.fileName().isEmpty());
            EXPECT_EQ(project.venue().root()->childCount(), 0);
            EXPECT_DOUBLE_EQ(project.settings().getTemperature(), 22.0);
            EXPECT_FALSE(project.recentFiles().contains(path));
        } else {
            EXPECT_EQ(project.fileName(), path);
            EXPECT_EQ(project.recentFiles().value(0), path);
        }
    }
}

// Checks the values the settings reader falls back to when optional keys are absent or unreadable.
// Each check reloads into a reset project.
TEST(ProjectFile, FallBacksOfTheSettingsReader)
{
    const QByteArray base = fixture("two_surfaces.at");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.at"));
    auto& project = freshProject();
    // The && skips the load when the write fails, so a load never runs on stale file contents.
    auto load = [&](const QByteArray& bytes) {
        freshProject();
        return writeBytes(path, bytes) && project.load(path);
    };

    // 45.5 comes back whole, so humidity is read as a double and not truncated.
    ASSERT_TRUE(load(QByteArray(base).replace("<Humidity>45<", "<Humidity>45.5<")));
    EXPECT_DOUBLE_EQ(project.settings().getHumidity(), 45.5);

    // A missing ThrowLines falls back to true, the fresh-project default, while "FALSE" reads as
    // false.
    ASSERT_TRUE(load(QByteArray(base).replace("<ThrowLines>false</ThrowLines>", "")));
    EXPECT_TRUE(project.settings().getThrowLines());
    ASSERT_TRUE(load(QByteArray(base).replace("<ThrowLines>false<", "<ThrowLines>FALSE<")));
    EXPECT_FALSE(project.settings().getThrowLines());

    // Resolution 0.75 and octave mode 2 are not kept. They become 1.0 and -2, the fresh-project
    // defaults, without a log line.
    ASSERT_TRUE(load(QByteArray(base).replace("<SplResolution>0.5<", "<SplResolution>0.75<")
                         .replace("<SplOctaveMode>3<", "<SplOctaveMode>2<")));
    EXPECT_DOUBLE_EQ(project.settings().getSplResolution(), 1.0);
    EXPECT_EQ(project.settings().getSplOctaveMode(), -2);

    // The two fallbacks differ: a missing DefaultEarHeight gives the default 1.0, but an
    // unparsable one gives 0.0.
    ASSERT_TRUE(load(QByteArray(base).replace("<DefaultEarHeight>1.25</DefaultEarHeight>", "")));
    EXPECT_DOUBLE_EQ(project.settings().getDefaultEarHeight(), 1.0);
    ASSERT_TRUE(load(QByteArray(base).replace("<DefaultEarHeight>1.25<", "<DefaultEarHeight>tall<")));
    EXPECT_DOUBLE_EQ(project.settings().getDefaultEarHeight(), 0.0);

    // Kept values: an absent SPL range keeps what the project held.
    project.settings().setSplLowValue(66.0);
    // The project is not reset here. So 66 survives the load because the key is absent, and the
    // unreadable SplFreqCtr keeps the 2000 read by the previous load rather than the default 1000.
    writeBytes(path, QByteArray(base).replace("<SplLowValue>70</SplLowValue>", "").replace("<SplFreqCtr>2000<", "<SplFreqCtr>x<"));
    ASSERT_TRUE(project.load(path));
    EXPECT_DOUBLE_EQ(project.settings().getSplLowValue(), 66.0);
    EXPECT_DOUBLE_EQ(project.settings().getSplFreqCtr(), 2000.0);

    // Node and settings reading differ in two ways. For a node, the later of two Name elements
    // wins, and only exact "true" is true, so "True" leaves Locked false. In settings, "True"
    // still reads as true, while a duplicate settings key keeps its first value.
    ASSERT_TRUE(load(QByteArray(base)
                         .replace("<Name>Wall</Name>", "<Name>Wall</Name><Name>Back wall</Name>")
                         .replace("<Locked>true<", "<Locked>True<")
                         .replace("<AirAbsorption>TRUE<", "<AirAbsorption>True<")));
    EXPECT_EQ(project.venue().root()->children()[1]->name(), "Back wall");
    EXPECT_FALSE(std::dynamic_pointer_cast<QuadNode>(project.venue().root()->children()[0])->isLocked());
    EXPECT_TRUE(project.settings().getAirAbsorptionEnabled());
}

// A path that no longer exists fails like unreadable XML. The earlier edits (a surface and
// temperature 30) are discarded, the path leaves the recent files and the load does not recreate
// the file.
TEST(ProjectFile, MissingFileLeavesAnEmptyUntitledProject)
{
    auto& project = freshProject();
    project.venue().root()->addChild(quad(1));
    project.settings().setTemperature(30.0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.at"));
    ASSERT_TRUE(writeBytes(path, fixture("two_surfaces.at")));
    project.addRecentFile(path);
    QFile::remove(path);
    quanvel::test::LogCapture log;
    EXPECT_FALSE(project.load(path));
    EXPECT_TRUE(contains(log.texts(), "Unable to read project file"));
    EXPECT_EQ(project.venue().root()->childCount(), 0);
    EXPECT_DOUBLE_EQ(project.settings().getTemperature(), 22.0);
    EXPECT_TRUE(project.fileName().isEmpty());
    EXPECT_FALSE(project.recentFiles().contains(path));
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ProjectFile, FailedSaveChangesNeitherNameNorModifiedState)
{
    auto& project = freshProject();
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.at"));
    ASSERT_TRUE(project.saveAs(good));
    project.settings().setTemperature(25.0);
    ASSERT_TRUE(project.isModified());

    // The folder is never created, so opening the file fails with the system's "No such file or
    // directory".
    const QString bad = dir.filePath(QStringLiteral("missing-folder/bad.at"));
    quanvel::test::LogCapture log;
    EXPECT_FALSE(project.saveAs(bad));
    EXPECT_TRUE(project.isModified());
    EXPECT_EQ(project.fileName(), good);
    EXPECT_FALSE(QFile::exists(bad));
    EXPECT_NE(project.recentFiles().value(0), bad);
    // Why, in the system's words, for the user to read.
    EXPECT_EQ(project.saveFailureReasons(),
              QStringList{QStringLiteral("Unable to open %1 for writing: No such file or directory").arg(bad)});

    // save() writes to the file name kept from the last good save, and success empties
    // saveFailureReasons.
    ASSERT_TRUE(project.save());
    EXPECT_FALSE(project.isModified());
    EXPECT_EQ(project.fileName(), good);
    EXPECT_TRUE(project.saveFailureReasons().isEmpty());
}

// A node property whose key cannot be an element name makes the save fail. The existing file keeps
// its bytes and a new path is never created.
TEST(ProjectFile, AnElementThatCannotBeCreatedFailsTheSave)
{
    auto& project = freshProject();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.at"));
    ASSERT_TRUE(project.saveAs(path));
    const QByteArray saved = readBytes(path);
    project.venue().root()->addChild(makeNode<OddNode>());
    project.settings().setTemperature(30.0);

    // Under ReturnNullNode, QDom gives a null node for the invalid name instead of creating it.
    // The old policy is restored before any expectation runs, so later tests get it back whatever
    // these results are.
    const auto policy = QDomImplementation::invalidDataPolicy();
    QDomImplementation::setInvalidDataPolicy(QDomImplementation::ReturnNullNode);
    quanvel::test::LogCapture log;
    const bool ok = project.saveAs(path);
    const bool okElsewhere = project.saveAs(dir.filePath(QStringLiteral("other.at")));
    QDomImplementation::setInvalidDataPolicy(policy);

    EXPECT_FALSE(ok);
    EXPECT_FALSE(okElsewhere);
    EXPECT_EQ(readBytes(path), saved);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("other.at"))));
    EXPECT_TRUE(project.isModified());
    EXPECT_EQ(project.fileName(), path);
    const auto texts = log.texts();
    ASSERT_FALSE(texts.empty());
    // rfind(prefix, 0) == 0 tests that the first captured line starts with the given text.
    EXPECT_EQ(texts[0].rfind("Exception std::bad_alloc occurred @ '", 0), 0u) << texts[0];
    // Empties the venue, so the node that cannot be saved does not stay in the project after this
    // test.
    project.venue().removeAllNodes();
}
