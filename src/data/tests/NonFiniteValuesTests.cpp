// NaN and infinity must never reach a stored value: a project holding one is
// written with a text that no reader accepts, so its next load loses it all.

#include "acoustics/beams/BeamConstraints.h"
#include "acoustics/beams/BeamSteer.h"
#include "acoustics/beams/LoudspeakerCluster.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/QuadNode.h"
#include "testing/FreshProject.h"
#include "testing/LogCapture.h"
#include "testing/Loudspeakers.h"
#include "testing/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace quanvel;
using quanvel::test::contains;

namespace {

// The three inputs every case is run with: quiet NaN, positive infinity and negative infinity.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kBadValues[] = {kNaN, kInf, -kInf};

// Puts the value at row 1, column 3, the entry where AimingKeepsThePosition reads the y offset 3
// after Translate(m, 2, 3, 4). The rest of the matrix is left as constructed.
math::Matrix4T matrixWith(double value)
{
    math::Matrix4T m;
    m(1, 3) = value;
    return m;
}

// A 10 by 10 square at z = 0 named "Floor", the name that refusal messages for the surface end
// with.
std::shared_ptr<QuadNode> floor()
{
    return QuadNode::create("Floor", {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, QColor(1, 2, 3), 1.2, 0.25);
}

// A node's written state; comparing two of these shows whether a setter changed anything that
// would be saved.
PropertyMap propertiesOf(const Node& node)
{
    PropertyMap map;
    node.getProperties(map);
    return map;
}

} // namespace

// Every node setter fed NaN or either infinity must change nothing that either node writes, and
// must log "Refused non-finite <key> of <node name>". Afterwards the project, holding only the
// kept values, must save without "nan" or "inf" and load again.
TEST(NonFiniteValues, NodeSettersRefuseLogAndKeepTheOldValue)
{
    REQUIRE_STANDARD_PACKAGE();
    // Key is the property name the log message must use. Set applies the bad value to whichever of
    // the two nodes the case targets and ignores the other.
    struct Case
    {
        const char* key;
        std::function<void(QuadNode&, BeamSpeakerClusterNode&, double)> set;
    };
    // Transform appears twice, once per node type. Setters with several arguments pass one bad
    // value with finite partners: setTopRear(0, v, 20.0) tests the angle and setTopRear(0, 0.1, v)
    // the distance, so each refusal comes from one argument. P4 puts the bad value in all three
    // coordinates.
    const Case cases[] = {
        {"ListenerHeight", [](QuadNode& q, BeamSpeakerClusterNode&, double v) { q.setListenerHeight(v); }},
        {"RotationZ", [](QuadNode& q, BeamSpeakerClusterNode&, double v) { q.setRotationZ(v); }},
        {"P1", [](QuadNode& q, BeamSpeakerClusterNode&, double v) { q.setP1({v, 0, 0}); }},
        {"P2", [](QuadNode& q, BeamSpeakerClusterNode&, double v) { q.setP2({10, v, 0}); }},
        {"P3", [](QuadNode& q, BeamSpeakerClusterNode&, double v) { q.setP3({10, 10, v}); }},
        {"P4", [](QuadNode& q, BeamSpeakerClusterNode&, double v) { q.setP4({v, v, v}); }},
        {"Transform", [](QuadNode& q, BeamSpeakerClusterNode&, double v) { q.setTransform(matrixWith(v)); }},
        {"Transform", [](QuadNode&, BeamSpeakerClusterNode& a, double v) { a.setTransform(matrixWith(v)); }},
        {"ClusterGain", [](QuadNode&, BeamSpeakerClusterNode& a, double v) { a.setGain(v); }},
        {"ClusterDelay", [](QuadNode&, BeamSpeakerClusterNode& a, double v) { a.setDelay(v); }},
        {"Pitch", [](QuadNode&, BeamSpeakerClusterNode& a, double v) { a.setPitch(v); }},
        {"ZRotation", [](QuadNode&, BeamSpeakerClusterNode& a, double v) { a.setZRotation(v); }},
        {"Gain", [](QuadNode&, BeamSpeakerClusterNode& a, double v) { a.setBeamGain(0, v); }},
        {"Steering", [](QuadNode&, BeamSpeakerClusterNode& a, double v) { a.setSteering(0, v); }},
        {"Spreading", [](QuadNode&, BeamSpeakerClusterNode& a, double v) { a.setSpreading(0, v); }},
        {"TopRearAngle", [](QuadNode&, BeamSpeakerClusterNode& a, double v) { a.setTopRear(0, v, 20.0); }},
        {"TopRearDistance", [](QuadNode&, BeamSpeakerClusterNode& a, double v) { a.setTopRear(0, 0.1, v); }},
        {"BottomFrontAngle", [](QuadNode&, BeamSpeakerClusterNode& a, double v) { a.setBottomFront(0, v, 5.0); }},
        {"BottomFrontDistance",
         [](QuadNode&, BeamSpeakerClusterNode& a, double v) { a.setBottomFront(0, -0.1, v); }},
    };

    // Both nodes go under the venue root so the later save writes them; the array is named "Main"
    // to match the messages.
    auto& project = test::freshProject();
    auto surface = floor();
    auto array = test::makeArray(2, 1, 1);
    array->setName("Main");
    project.venue().root()->addChild(surface);
    project.venue().root()->addChild(array);
    // Taken once, before any case, so a change left by an earlier case also fails every later
    // comparison.
    const PropertyMap surfaceBefore = propertiesOf(*surface);
    const PropertyMap arrayBefore = propertiesOf(*array);

    for (const auto& c : cases) {
        for (double bad : kBadValues) {
            SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(bad));
            test::LogCapture log;
            c.set(*surface, *array, bad);
            // Both maps are checked each time, so a setter on one node must also leave the other
            // untouched.
            EXPECT_EQ(propertiesOf(*surface), surfaceBefore);
            EXPECT_EQ(propertiesOf(*array), arrayBefore);
            const auto texts = log.texts();
            // Surface setters log "of Floor" and array setters "of Main", so either text is
            // accepted. On failure the first logged line, or "nothing logged", is printed.
            EXPECT_TRUE(contains(texts, std::string("Refused non-finite ") + c.key + " of Floor")
                        || contains(texts, std::string("Refused non-finite ") + c.key + " of Main"))
                << (texts.empty() ? std::string("nothing logged") : texts.front());
        }
    }

    // What the setters kept is what the file holds, and the file opens again.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.at"));
    ASSERT_TRUE(project.saveAs(path));
    // A refused value that got through to the file would show up as the text "nan" or "inf".
    EXPECT_FALSE(test::readBytes(path).contains("nan"));
    EXPECT_FALSE(test::readBytes(path).contains("inf"));
    ASSERT_TRUE(project.load(path));
    ASSERT_EQ(project.venue().root()->childCount(), 2);
    // After the load only the surface, the first child, is compared with its snapshot.
    EXPECT_EQ(propertiesOf(*project.venue().root()->children()[0]), surfaceBefore);
    // Resets the shared project so later tests start from an empty one.
    test::freshProject();
}

// The engine objects below the node layer must themselves ignore non-finite input. Nothing is
// checked in the log here, only that every stored value stays unchanged.
TEST(NonFiniteValues, EngineObjectsKeepTheirValues)
{
    REQUIRE_STANDARD_PACKAGE();
    auto array = test::makeArray(2, 1, 2);
    auto cluster = array->getCluster();
    auto beam = cluster->getBeamSteerAt(0);
    auto constraints = beam->getConstraints();
    ASSERT_TRUE(cluster && beam && constraints);
    // Moves gain, delay, position and beam gain away from their starting values first, so a setter
    // that fell back to some default would also show as a change.
    cluster->setGain(-3.0);
    cluster->setDelay(2.0);
    cluster->setPosition({1, 2, 3});
    beam->setGain(-1.0);

    struct Snapshot
    {
        double gain, delay, beamGain, steering, topRearAngle, topRearDistance, bottomFrontAngle, bottomFrontDistance;
        math::Vec3 position;
        double pitch;
    };
    // Reads the live values through the captured pointers each time it is called.
    auto snapshot = [&] {
        return Snapshot{cluster->getGain(),
                        cluster->getDelay(),
                        beam->getGain(),
                        constraints->getSteering(),
                        constraints->getTopRearAngle(),
                        constraints->getTopRearDistance(),
                        constraints->getBottomFrontAngle(),
                        constraints->getBottomFrontDistance(),
                        cluster->getPosition(),
                        cluster->getOrientation().pitch};
    };
    // Taken once; every later snapshot must match it field by field.
    const Snapshot before = snapshot();

    // Each setter passes one bad value, and its other arguments are finite, often the stored ones,
    // so only that argument can cause a refusal.
    const std::function<void(double)> setters[] = {
        [&](double v) { cluster->setGain(v); },
        [&](double v) { cluster->setDelay(v); },
        [&](double v) { cluster->setPosition({0, v, 0}); },
        [&](double v) {
            // Only pitch is set on an otherwise default Orientation.
            acoustics::Orientation o;
            o.pitch = v;
            cluster->setOrientation(o);
        },
        [&](double v) { beam->setGain(v); },
        [&](double v) { constraints->setSteering(v); },
        [&](double v) { constraints->setTopRear(v, 30.0); },
        [&](double v) {
            // Reuses the stored angle so the distance is the only changed input.
            double angle = before.topRearAngle;
            constraints->setTopRear(angle, v);
        },
        [&](double v) {
            double distance = v;
            // The angle is the stored one, so only the distance differs.
            double angle = before.bottomFrontAngle;
            constraints->setBottomFront(angle, distance);
        },
        [&](double v) { constraints->setThrow(v, 20.0, -0.2, 5.0); },
        [&](double v) { constraints->setThrow(0.2, 20.0, -0.2, v); },
    };
    // std::size gives the 11 setters, and each is run with all three bad values.
    for (std::size_t i = 0; i < std::size(setters); ++i) {
        for (double bad : kBadValues) {
            SCOPED_TRACE("setter " + std::to_string(i) + " with " + std::to_string(bad));
            setters[i](bad);
            const Snapshot after = snapshot();
            // EXPECT_EQ fails for a stored NaN, since NaN never compares equal, so exact
            // comparison catches all three bad values; an infinity differs from every finite
            // earlier value.
            EXPECT_EQ(after.gain, before.gain);
            EXPECT_EQ(after.delay, before.delay);
            EXPECT_EQ(after.beamGain, before.beamGain);
            EXPECT_EQ(after.steering, before.steering);
            EXPECT_EQ(after.topRearAngle, before.topRearAngle);
            EXPECT_EQ(after.topRearDistance, before.topRearDistance);
            EXPECT_EQ(after.bottomFrontAngle, before.bottomFrontAngle);
            EXPECT_EQ(after.bottomFrontDistance, before.bottomFrontDistance);
            EXPECT_TRUE(math::Vec3::Equals(after.position, before.position));
            EXPECT_EQ(after.pitch, before.pitch);
        }
    }
}

// Each project setting must reject the bad values, keep its old value and log "Refused non-finite
// <key> of the project settings". The refusals must leave the project unmodified.
TEST(NonFiniteValues, ProjectSettingsRefuseAndKeep)
{
    // Key is the name used in the log; set and get reach one setting, and view settings use a
    // fixed index.
    struct Case
    {
        const char* key;
        std::function<void(ProjectSettings&, double)> set;
        std::function<double(const ProjectSettings&)> get;
    };
    // ViewZoom uses view index 1. ViewCameraTranslation uses index 2 with the bad value in y,
    // which is also the component read back.
    const Case cases[] = {
        {"Temperature", [](ProjectSettings& s, double v) { s.setTemperature(v); },
         [](const ProjectSettings& s) { return s.getTemperature(); }},
        {"Humidity", [](ProjectSettings& s, double v) { s.setHumidity(v); },
         [](const ProjectSettings& s) { return s.getHumidity(); }},
        {"ViewZoom", [](ProjectSettings& s, double v) { s.setViewZoom(1, v); },
         [](const ProjectSettings& s) { return s.getViewZoom(1); }},
        {"ViewCameraTranslation", [](ProjectSettings& s, double v) { s.setViewCameraTranslation(2, {0, v, 0}); },
         [](const ProjectSettings& s) { return s.getViewCameraTranslation(2).y; }},
        {"DefaultEarHeight", [](ProjectSettings& s, double v) { s.setDefaultEarHeight(v); },
         [](const ProjectSettings& s) { return s.getDefaultEarHeight(); }},
        {"SplFreqCtr", [](ProjectSettings& s, double v) { s.setSplFreqCtr(v); },
         [](const ProjectSettings& s) { return s.getSplFreqCtr(); }},
        {"SplLowValue", [](ProjectSettings& s, double v) { s.setSplLowValue(v); },
         [](const ProjectSettings& s) { return s.getSplLowValue(); }},
        {"SplHighValue", [](ProjectSettings& s, double v) { s.setSplHighValue(v); },
         [](const ProjectSettings& s) { return s.getSplHighValue(); }},
        {"SplResolution", [](ProjectSettings& s, double v) { s.setSplResolution(v); },
         [](const ProjectSettings& s) { return s.getSplResolution(); }},
    };
    auto& project = test::freshProject();
    ProjectSettings& settings = project.settings();
    for (const auto& c : cases) {
        for (double bad : kBadValues) {
            SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(bad));
            // Read fresh on every pass, so each comparison is against the value just before this
            // call.
            const double before = c.get(settings);
            test::LogCapture log;
            c.set(settings, bad);
            EXPECT_EQ(c.get(settings), before);
            EXPECT_TRUE(contains(log.texts(), std::string("Refused non-finite ") + c.key + " of the project settings"));
        }
    }
    // None of the 27 refused calls, 9 settings times 3 values, may mark the project as modified.
    EXPECT_FALSE(project.isModified());
    // A stored finite value still changes, and an infinity never counted as equal to it.
    settings.setTemperature(30.0);
    EXPECT_DOUBLE_EQ(settings.getTemperature(), 30.0);
}
