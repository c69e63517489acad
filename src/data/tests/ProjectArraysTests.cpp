/*
 * Save and load tests for projects that hold beam-steering arrays. describe flattens a node tree
 * depth first into type and property pairs, so two trees compare entry by entry. buildVenue fills
 * a root with two surfaces and six arrays that differ in module count, beam count, algorithm and
 * every stored setting. Other tests load a hand-written project from the test data directory,
 * sometimes after editing its bytes, and check the values read, the messages logged and what a
 * failed or partial load leaves behind. Each test starts from freshProject, which resets one
 * shared project.
 */
#include "acoustics/beams/BeamConstraints.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/QuadNode.h"
#include "src/data/tests/FakeEngine.h"
#include "src/math/Transforms.h"
#include "testing/FreshProject.h"
#include "testing/LogCapture.h"
#include "testing/Loudspeakers.h"
#include "testing/QtPrint.h"
#include "testing/TestFiles.h"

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

// Every node of the tree below root with its type and property map, in walk order.
std::vector<std::pair<std::string, PropertyMap>> describe(const Node& root)
{
    // Each child comes before its own descendants, so an array is followed directly by its
    // modules: Stalls, Balcony, Array 0, its module, Array 1, its two modules, and so on.
    std::vector<std::pair<std::string, PropertyMap>> nodes;
    for (const auto& child : root.children()) {
        PropertyMap map;
        child->getProperties(map);
        nodes.emplace_back(child->typeName(), map);
        // Recurses one level per call, and the descendants' entries are moved in after the child's
        // own.
        for (auto& grandChild : describe(*child))
            nodes.push_back(std::move(grandChild));
    }
    return nodes;
}

// A venue of surfaces and of arrays of one to three modules, with one and two
// beams of each shape.
void buildVenue(Node& root)
{
    // Stalls slopes from z = 0 to 1.5. The balcony gets a translucent color, a translation of (22,
    // 0, 4) and a lock, so non-default values of those properties are written too.
    root.addChild(QuadNode::create("Stalls", {0, 0, 0}, {20, 0, 0}, {20, 15, 1.5}, {0, 15, 1.5}, QColor(90, 120, 30),
                                   1.2, 0.0));
    auto balcony = QuadNode::create("Balcony", {0, 0, 0}, {6, 0, 2}, {6, 15, 2}, {0, 15, 0}, QColor(9, 8, 7, 200),
                                    1.1, 0.3);
    math::Matrix4T up;
    math::Translate(up, 22, 0, 4);
    balcony->setTransform(up);
    balcony->setLocked(true);
    root.addChild(balcony);

    // n numbers the six arrays 0 to 5, three shapes times two beam counts. 1 + n % 3 gives 1, 2,
    // 3, 1, 2, 3 modules, twelve in all.
    int n = 0;
    for (int shape = 1; shape <= 3; ++shape) {
        for (unsigned beams = 1; beams <= 2; ++beams, ++n) {
            auto array = test::makeArray(1 + n % 3, beams, shape);
            // Confirms that makeArray's second and third arguments become the beam count and each
            // beam's algorithm.
            EXPECT_EQ(array->getBeamCount(), beams) << n;
            for (unsigned b = 0; b < array->getBeamCount(); ++b)
                EXPECT_EQ(array->getAlgorithm(b), shape) << n;
            array->setName("Array " + std::to_string(n));
            math::Matrix4T at;
            math::Translate(at, -2.0 + n, 0.5 * n, 6.0);
            array->setTransform(at);
            array->setZRotation(0.125 * n);
            array->setPitch(-0.0625 * n);
            // Odd n get a note and even n an empty one. Even n are locked, only n = 3 is hidden
            // and only n = 4 is muted, so each boolean is written both ways.
            array->setUserNote(n % 2 ? "note " + std::to_string(n) : "");
            array->setLocked(n % 2 == 0);
            array->setVisible(n != 3);
            array->setMuted(n == 4);
            array->setDelay(0.5 * n);
            for (unsigned b = 0; b < beams; ++b) {
                // Beam b of array n gets gain b - n, smoothing only on beam 0, and constraint
                // values that grow with b and n.
                array->setBeamGain(b, -1.0 * n + b);
                array->setSmoothing(b, b == 0);
                array->setTopRear(b, 0.05 * (b + 1), 8.0 + n);
                array->setBottomFront(b, -0.1 * (b + 1), 4.0 + n);
            }
            array->setGain(-3.0 - n);
            root.addChild(array);
        }
    }
}

} // namespace

// A built venue is saved and loaded into a reset project without warnings. Compared node by node,
// it must match in type and every property, and saving again must reproduce the first file byte
// for byte.
TEST(ProjectArrays, SaveLoadSaveKeepsEveryPropertyAndTheBytes)
{
    REQUIRE_STANDARD_PACKAGE();
    auto& project = freshProject();
    auto& root = *project.venue().root();
    buildVenue(root);
    const auto before = describe(root);
    // 2 surfaces, 6 arrays and 1 + 2 + 3 + 1 + 2 + 3 = 12 modules.
    ASSERT_EQ(before.size(), 2u + 6u + 12u);

    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.at"));
    const QString second = dir.filePath(QStringLiteral("second.at"));
    ASSERT_TRUE(project.saveAs(first));
    // Emptying the project between save and load means everything compared afterwards came from
    // the file.
    freshProject();
    // Captures at warning level; any warning during the load fails the test and is printed.
    quanvel::test::LogCapture log(LogLevel::Warning);
    ASSERT_TRUE(project.load(first));
    EXPECT_TRUE(log.texts().empty()) << ::testing::PrintToString(log.texts());

    const auto after = describe(root);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].first, before[i].first) << i;
        EXPECT_EQ(after[i].second, before[i].second) << i << " " << before[i].first;
    }
    ASSERT_TRUE(project.saveAs(second));
    // Byte equality shows that a second write after a read neither loses nor reorders anything.
    EXPECT_EQ(readBytes(second), readBytes(first));
}

// The data file is copied into a temporary directory and loaded from there. Each value it holds
// must reach the node or its cluster: name, note, lock, angles, two modules, mute, delay, gain,
// position, and two beams with algorithms 1 and 2, their gains and smoothing.
TEST(ProjectArrays, HandWrittenArrayIsRead)
{
    REQUIRE_STANDARD_PACKAGE();
    auto& project = freshProject();
    quanvel::test::AppWithFakeEngine app;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("array.at"));
    ASSERT_TRUE(writeBytes(path, readBytes(QStringLiteral(QUANVEL_TEST_DATA_DIR "/array_project.at"))));
    quanvel::test::LogCapture log(LogLevel::Warning);
    ASSERT_TRUE(project.load(path));
    EXPECT_TRUE(log.texts().empty()) << ::testing::PrintToString(log.texts());

    const auto& children = project.venue().root()->children();
    ASSERT_EQ(children.size(), 1u);
    auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(children[0]);
    ASSERT_TRUE(array);
    EXPECT_EQ(array->name(), "Main");
    EXPECT_EQ(array->getUserNote(), "hung from the truss");
    EXPECT_TRUE(array->isLocked());
    EXPECT_DOUBLE_EQ(array->getZRotation(), 0.5);
    EXPECT_DOUBLE_EQ(array->getPitch(), -0.1);
    EXPECT_EQ(array->childCount(), 2);
    const auto& cluster = array->getCluster();
    EXPECT_EQ(cluster->getComponentCount(), 2u);
    EXPECT_TRUE(cluster->isMuted());
    EXPECT_DOUBLE_EQ(cluster->getDelay(), 1.5);
    EXPECT_NEAR(cluster->getGain(), -6.0, 1e-9);
    EXPECT_DOUBLE_EQ(cluster->getPosition().x, 3.0);
    EXPECT_DOUBLE_EQ(cluster->getPosition().z, 7.5);
    ASSERT_EQ(array->getBeamCount(), 2u);
    EXPECT_EQ(array->getAlgorithm(0), 1);
    EXPECT_EQ(array->getAlgorithm(1), 2);
    EXPECT_NEAR(array->getBeamGain(0), -1.5, 1e-12);
    EXPECT_NEAR(array->getBeamGain(1), 2.0, 1e-12);
    EXPECT_TRUE(array->getSmoothing(0));
    // Registered once it was attached, and never before.
    EXPECT_EQ(app.engine->clusterAdds, 1);
    ASSERT_EQ(app.engine->clusters.size(), 1u);
}

// Damaged arrays: each fails the load with the reader's message and "Load of
// venue failed", leaves an empty untitled project and never changes the file.
TEST(ProjectArrays, DamagedArraysFailTheLoadAndSayWhy)
{
    REQUIRE_STANDARD_PACKAGE();
    const QByteArray base = readBytes(QStringLiteral(QUANVEL_TEST_DATA_DIR "/array_project.at"));
    ASSERT_FALSE(base.isEmpty());
    struct Case
    {
        const char* what;
        const char* from;
        const char* to;
        const char* logged;
    };
    // Each case swaps one text for another, and an empty replacement deletes the element. Patterns
    // ending in "<" match a whole value: "<NumBeams>2<" cannot match a value that merely starts
    // with 2. The last case sets the x offset to 3e100 and expects the whole matrix text and a
    // 2000 m limit in the message.
    const Case cases[] = {
        {"unknown model", "<LoudspeakerName>Pyxo10<", "<LoudspeakerName>Pyxo12<",
         "Loudspeaker model Pyxo12 is not installed"},
        {"no model", "<LoudspeakerName>Pyxo10</LoudspeakerName>", "", "Unable to read property LoudspeakerName"},
        {"no beam count", "<NumBeams>2</NumBeams>", "", "Unable to read property NumBeams"},
        {"beam count not a number", "<NumBeams>2<", "<NumBeams>two<", "Unable to read property NumBeams"},
        {"algorithm out of range", "<Algorithm0>1<", "<Algorithm0>4<", "Unable to read property Algorithm0"},
        {"second beam incomplete", "<Smoothing1>false</Smoothing1>", "", "Unable to read property Smoothing1"},
        {"gain not a number", "<ClusterGain>-6<", "<ClusterGain>loud<", "Unable to read property ClusterGain"},
        {"no note", "<UserNote>hung from the truss</UserNote>", "", "Unable to read property UserNote"},
        {"bad transform", "| 0 0 1 7.5 |", "| 0 0 1 |", "Unable to read property Transform"},
        {"hung far beyond the venue", "| 1 0 0 3 |", "| 1 0 0 3e100 |",
         "Unable to read property Transform: | 1 0 0 3e100 || 0 1 0 0 || 0 0 1 7.5 || 0 0 0 1 | lies more than "
         "2000 m from the origin"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("damaged.at"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // QByteArray::replace changes every occurrence in a copy, leaving base intact for the next
        // case.
        const QByteArray bytes = QByteArray(base).replace(c.from, c.to);
        // Fails any case whose pattern no longer occurs in the data file, instead of letting it
        // load an unchanged project.
        ASSERT_NE(bytes, base);
        ASSERT_TRUE(writeBytes(path, bytes));
        // A new project, fake engine and log capture for each case keep one case's leftovers out
        // of the next.
        auto& project = freshProject();
        quanvel::test::AppWithFakeEngine app;
        quanvel::test::LogCapture log;
        EXPECT_FALSE(project.load(path));
        const auto texts = log.texts();
        EXPECT_TRUE(contains(texts, c.logged)) << ::testing::PrintToString(texts);
        EXPECT_TRUE(contains(texts, "Load of venue failed"));
        EXPECT_EQ(project.venue().root()->childCount(), 0);
        EXPECT_TRUE(project.fileName().isEmpty());
        EXPECT_FALSE(project.isModified());
        // Nothing stays registered with the engine.
        EXPECT_TRUE(app.engine->clusters.empty());
        // The failed load must leave the damaged file exactly as written.
        EXPECT_EQ(readBytes(path), bytes);
    }
}

// A file with four modules in one array must still load. The fourth module is refused with a
// warning, the array keeps three, and its two beams stay.
TEST(ProjectArrays, AModuleTheArrayRefusesIsToldAndTheRestLoads)
{
    REQUIRE_STANDARD_PACKAGE();
    auto& project = freshProject();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("four.at"));
    QByteArray bytes = readBytes(QStringLiteral(QUANVEL_TEST_DATA_DIR "/array_project.at"));
    // Copies everything from the first module up to the array's closing Children tag, here both
    // modules, and inserts it at that tag, so two modules become four.
    const int start = bytes.indexOf("<LoudspeakerNode>");
    const int end = bytes.indexOf("</Children>", start);
    const QByteArray modules = bytes.mid(start, end - start);
    bytes.insert(end, modules);  // four modules in all
    ASSERT_TRUE(writeBytes(path, bytes));
    quanvel::test::LogCapture log(LogLevel::Warning);
    ASSERT_TRUE(project.load(path));
    EXPECT_TRUE(contains(log.texts(), "Unable to add LoudspeakerNode to BeamSpeakerClusterNode"));
    auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(project.venue().root()->children().at(0));
    ASSERT_TRUE(array);
    EXPECT_EQ(array->childCount(), 3);
    EXPECT_EQ(array->getBeamCount(), 2u);
}

// A declared module count above the actual one only warns. The load keeps both modules and still
// applies the cluster gain and the second beam's algorithm and gain.
TEST(ProjectArrays, FewerModulesThanSaidStillGetTheirBeamsOnLoad)
{
    REQUIRE_STANDARD_PACKAGE();
    auto& project = freshProject();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("short.at"));
    // Raises the declared count from 2 to 3 while the file still holds two modules.
    ASSERT_TRUE(writeBytes(path, readBytes(QStringLiteral(QUANVEL_TEST_DATA_DIR "/array_project.at"))
                                     .replace("<NumModules>2<", "<NumModules>3<")));
    quanvel::test::LogCapture log(LogLevel::Warning);
    ASSERT_TRUE(project.load(path));
    EXPECT_TRUE(contains(log.texts(), "Array Main expected 3 modules but has 2")) << ::testing::PrintToString(log.texts());
    auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(project.venue().root()->children().at(0));
    ASSERT_TRUE(array);
    EXPECT_EQ(array->childCount(), 2);
    ASSERT_EQ(array->getBeamCount(), 2u);
    EXPECT_EQ(array->getAlgorithm(1), 2);
    EXPECT_NEAR(array->getBeamGain(1), 2.0, 1e-12);
    EXPECT_NEAR(array->getGain(), -6.0, 1e-9);
}
