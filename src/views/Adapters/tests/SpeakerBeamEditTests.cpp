// Beam edits of the loudspeaker tab with the real engine: each one undo step
// for either of two arrays, undone and redone to the same node and engine
// values; values beyond a beam's limits clamped to what the engine keeps; a
// removed or replaced beam brought back whole by undo.
#include "src/data/Undo/UndoManager.h"
#include "src/math/tests/Angles.h"
#include "src/views/Adapters/tests/SpeakerEngineFixture.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Render/BeamSpeakerBuilder.h"
#include "src/views/Tabs/BaseComponents/EntityListTypes.h"
#include "testing/LogCapture.h"
#include "testing/UndoStack.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;

namespace {

using Array = std::shared_ptr<BeamSpeakerClusterNode>;

// A value as the list hands it over from the array panel.
// What the model and the engine hold of one array, beam by beam.
struct ArrayState
{
    PropertyMap properties;
    std::vector<BeamSpeakerClusterNode::BeamData> beams;
    double gain = 0, delay = 0;
    bool muted = false;
};

ArrayState stateOf(const Array& node)
{
    ArrayState s;
    node->getProperties(s.properties);
    for (unsigned b = 0; b < node->getBeamCount(); ++b)
        s.beams.push_back(*node->makeBeamData(b));
    s.gain = node->getGain();
    s.delay = node->getDelay();
    s.muted = node->isMuted();
    return s;
}

// Engine values compared closely: a replayed delta may differ in the last bits.
::testing::AssertionResult same(const ArrayState& a, const ArrayState& b)
{
    auto near = [](double x, double y) { return std::abs(x - y) <= 1e-9 * std::max(1.0, std::abs(x)); };
    if (a.properties != b.properties) {
        auto failure = ::testing::AssertionFailure() << "property maps differ:";
        for (const auto& [key, value] : a.properties)
            if (!b.properties.count(key) || b.properties.at(key) != value)
                failure << " " << key << " " << value << " against "
                        << (b.properties.count(key) ? b.properties.at(key) : std::string("nothing"));
        return failure;
    }
    if (a.beams.size() != b.beams.size())
        return ::testing::AssertionFailure() << a.beams.size() << " beams against " << b.beams.size();
    for (std::size_t i = 0; i < a.beams.size(); ++i) {
        const auto &x = a.beams[i], &y = b.beams[i];
        const bool equal = x.algorithm == y.algorithm && x.smoothing == y.smoothing && near(x.gain, y.gain) &&
                           near(x.topRearDistance, y.topRearDistance) && near(x.topRearAngle, y.topRearAngle) &&
                           near(x.bottomFrontDistance, y.bottomFrontDistance) &&
                           near(x.bottomFrontAngle, y.bottomFrontAngle) && near(x.steering, y.steering) &&
                           near(x.spreading, y.spreading);
        if (!equal)
            return ::testing::AssertionFailure() << "beam " << i << " differs";
    }
    if (!near(a.gain, b.gain) || !near(a.delay, b.delay) || a.muted != b.muted)
        return ::testing::AssertionFailure() << "array gain, delay or mute differ";
    return ::testing::AssertionSuccess();
}

// The entity and the panel show the engine's values of the selected array.
::testing::AssertionResult shown(SpeakerEngineFixture& f, const Array& node)
{
    auto e = f.entityOf(node);
    if (e->numBeams() != static_cast<int>(node->getBeamCount()))
        return ::testing::AssertionFailure() << "entity beam count " << e->numBeams();
    const char* steering[2] = {"Beam_SteeringAngle1", "Beam_SteeringAngle2"};
    const char* spreading[2] = {"Beam_SpreadingAngle1", "Beam_SpreadingAngle2"};
    const char* gain[2] = {"Beam_MainGain1", "Beam_MainGain2"};
    for (unsigned b = 0; b < node->getBeamCount(); ++b) {
        const view::Beam& beam = e->beam(static_cast<int>(b));
        if (beam.steering() != node->getSteering(b) || beam.spreading() != node->getSpreading(b) ||
            beam.gain() != node->getBeamGain(b) || beam.topRearDistance() != node->getTopRearDistance(b) ||
            static_cast<int>(beam.algorithm()) + 1 != node->getAlgorithm(b))
            return ::testing::AssertionFailure() << "entity beam " << b << " is not the engine's";
        if (std::abs(f.panelValue(steering[b]).toDouble() - node->getSteering(b)) > 1e-6 ||
            std::abs(f.panelValue(spreading[b]).toDouble() - node->getSpreading(b)) > 1e-6 ||
            std::abs(f.panelValue(gain[b]).toDouble() - node->getBeamGain(b)) > 1e-6)
            return ::testing::AssertionFailure() << "panel beam " << b << " is not the engine's";
    }
    return ::testing::AssertionSuccess();
}

// Two arrays of two beams: the first of three modules with a customised
// second beam, the second of one module with default beams.
struct ArrayPair
{
    explicit ArrayPair(SpeakerEngineFixture& f) : f(f)
    {
        a = f.add();
        b = f.add();
        if (!a || !b)
            return;
        for (int i = 0; i < 2; ++i)
            a->addChild(LoudspeakerNode::create(kModel));
        for (const Array& n : {a, b}) {
            n->setBeamCount(2);
            view::UpdateBeamSpeakerEntity(n, f.entityOf(n));
        }
        a->setAlgorithm(1, 2);
        a->setBeamGain(1, -4.0);
        a->setSmoothing(1, true);
        a->setTopRear(1, a->getTopRearAngle(1), 30.0);
        view::UpdateBeamSpeakerEntity(a, f.entityOf(a));
    }
    SpeakerEngineFixture& f;
    Array a, b;
};

} // namespace

// Each row below is run once on each of the two arrays, always starting from the values ArrayPair
// set, so every edit is checked against both a three-module customised array and a one-module
// default one.
TEST(SpeakerBeamEdits, EachEditIsOneStepUndoneAndRedoneForEitherOfTwoArrays)
{
    REQUIRE_STANDARD_PACKAGE();
    SpeakerEngineFixture f;
    ArrayPair arrays(f);
    ASSERT_TRUE(arrays.a && arrays.b);
    ASSERT_EQ(arrays.a->childCount(), 3);
    // This confirms the customisation of the second beam took. The Beam_Manual2 row below depends
    // on it to pick a shape that differs from the current one.
    ASSERT_EQ(arrays.a->getAlgorithm(1), 2);

    // Text is what follows the array name in the undo step's text, and edit types one value into
    // one panel field.
    struct Row
    {
        const char* text; // after the array name
        std::function<void(const Array&)> edit;
    };
    // Every row must change the array, or the undo and redo checks would pass without doing
    // anything. The Beam_Manual2 row picks its text from the second beam's algorithm: for array a,
    // whose second beam has algorithm 2, it enters "Steer / Spread". The angle rows add or
    // subtract whole degrees from the current value.
    const Row rows[] = {
        {"beam count", [&](const Array& n) { edit(f, n, "Beam_Beams", QStringLiteral("Single")); }},
        {"algorithm", [&](const Array& n) { edit(f, n, "Beam_Manual1", QStringLiteral("Raked Floor")); }},
        {"algorithm",
         [&](const Array& n) {
             edit(f, n, "Beam_Manual2", n->getAlgorithm(1) == 1 ? QStringLiteral("Raked Floor")
                                                                 : QStringLiteral("Steer / Spread"));
         }},
        {"algorithm", [&](const Array& n) { edit(f, n, "Beam_Manual1", QStringLiteral("Flat Floor")); }},
        {"beam shape", [&](const Array& n) { edit(f, n, "Beam_TopRearDistance1", n->getTopRearDistance(0) + 5); }},
        {"beam shape", [&](const Array& n) { edit(f, n, "Beam_TopRearAngle1", n->getTopRearAngle(0) + 2 * kDegree); }},
        {"beam shape",
         [&](const Array& n) { edit(f, n, "Beam_BottomFrontDistance2", n->getBottomFrontDistance(1) + 3); }},
        {"beam shape",
         [&](const Array& n) { edit(f, n, "Beam_BottomFrontAngle1", n->getBottomFrontAngle(0) - 2 * kDegree); }},
        {"steering", [&](const Array& n) { edit(f, n, "Beam_SteeringAngle1", n->getSteering(0) + 6 * kDegree); }},
        {"steering", [&](const Array& n) { edit(f, n, "Beam_SteeringAngle2", n->getSteering(1) - 6 * kDegree); }},
        {"spreading", [&](const Array& n) { edit(f, n, "Beam_SpreadingAngle1", n->getSpreading(0) + 5 * kDegree); }},
        {"gain", [&](const Array& n) { edit(f, n, "Beam_MainGain1", -6.0); }},
        {"gain", [&](const Array& n) { edit(f, n, "Beam_MainGain2", -9.0); }},
        {"smoothing", [&](const Array& n) { edit(f, n, "Beam_Smoothing2", !n->getSmoothing(1)); }},
        {"delay", [&](const Array& n) { edit(f, n, "Cluster_Delay", 12.5); }},
        {"mute", [&](const Array& n) { edit(f, n, "Entity_Mute", true); }},
    };
        // The array that is not being edited is snapshotted for every row, to prove that an edit,
        // its undo and its redo reach only the selected array.
        for (const Array& node : {arrays.a, arrays.b}) {
        const Array& other = node == arrays.a ? arrays.b : arrays.a;
        // Selecting the array makes the panel show it, which shown relies on when it compares the
        // panel fields with the engine.
        f.select(node);
        for (const Row& r : rows) {
            // This is the undo text the stack must record: for example "Modify " plus the node's
            // name plus " gain".
            const std::string text = "Modify " + node->name() + " " + r.text;
            SCOPED_TRACE(text);
            // The stack starts empty, so a count of 1 proves the edit pushed exactly one command.
            stack().clear();
            const ArrayState before = stateOf(node);
            const ArrayState otherBefore = stateOf(other);
            r.edit(node);
            ASSERT_EQ(stack().count(), 1);
            EXPECT_EQ(stack().text(0).toStdString(), text);
            const ArrayState after = stateOf(node);
            // The array must differ after the edit, so that the undo check below is not comparing
            // a state with itself.
            EXPECT_FALSE(same(after, before));
            EXPECT_TRUE(shown(f, node));
            stack().undo();
            EXPECT_TRUE(same(stateOf(node), before));
            EXPECT_TRUE(shown(f, node));
            stack().redo();
            EXPECT_TRUE(same(stateOf(node), after));
            EXPECT_TRUE(shown(f, node));
            // The other array is checked after the redo, so neither the undo nor the redo has
            // touched it.
            EXPECT_TRUE(same(stateOf(other), otherBefore));
            EXPECT_EQ(stack().count(), 1);
            // This last undo brings the array back to the ArrayPair values. Each row therefore
            // starts from the same state, and the count check above shows the redo added no step
            // of its own.
            stack().undo();
        }
    }

    // A locked array takes none of them and records nothing.
    stack().clear();
    // Setting the lock must leave no step, because the loop below expects a count of 0 after every
    // row.
    f.adapter->SetBoolValue(arrays.a, BoundProperty::Entity_Lock, true, false);
    const ArrayState locked = stateOf(arrays.a);
    // The rows run back to back with nothing undone in between, since none of them may take
    // effect.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        r.edit(arrays.a);
        EXPECT_EQ(stack().count(), 0);
        EXPECT_TRUE(same(stateOf(arrays.a), locked));
    }
    // stack() is reached without the fixture, so it is emptied before the test ends.
    stack().clear();
}

// Each row types an out-of-range value and expects the engine, the entity and the panel to hold
// the limit instead, recorded as one step.
TEST(SpeakerBeamEdits, ValuesBeyondABeamsLimitsBecomeTheLimitsAndThePanelShowsThem)
{
    REQUIRE_STANDARD_PACKAGE();
    SpeakerEngineFixture f;
    auto node = f.add();
    ASSERT_TRUE(node);
    // A freshly added array has one module, so the limits below are those of a one-module array.
    ASSERT_EQ(node->childCount(), 1);
    f.select(node);
    
    // Entered is the typed value and kept is the value the engine must hold afterwards. Engine
    // reads the current value back, and prepare is optional.
    struct Row
    {
        const char* field;
        double entered;
        double kept;
        std::function<double()> engine;
        std::function<void()> prepare;
    };
    // For example, steering of ±30° is kept as ±20°. The spreading row first sets 10° so that
    // clamping −5° to 0 is still a change and records a step. The 0.5 top-rear distance row first
    // sets the top-rear angle to 0, and with it the engine keeps 1.4.
    const Row rows[] = {
        {"Beam_SteeringAngle1", 30 * kDegree, 20 * kDegree, [&] { return node->getSteering(0); }, nullptr},
        {"Beam_SteeringAngle1", -30 * kDegree, -20 * kDegree, [&] { return node->getSteering(0); }, nullptr},
        {"Beam_SpreadingAngle1", -5 * kDegree, 0.0, [&] { return node->getSpreading(0); },
         [&] { node->setSpreading(0, 10 * kDegree); }},
        {"Beam_SpreadingAngle1", 35 * kDegree, 30 * kDegree, [&] { return node->getSpreading(0); }, nullptr},
        {"Beam_TopRearDistance1", 2000.0, 1000.0, [&] { return node->getTopRearDistance(0); }, nullptr},
        {"Beam_TopRearDistance1", 0.5, 1.4, [&] { return node->getTopRearDistance(0); },
         [&] { node->setTopRear(0, 0.0, node->getTopRearDistance(0)); }},
        {"Beam_BottomFrontDistance1", 5000.0, 1000.0, [&] { return node->getBottomFrontDistance(0); }, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.field << " " << r.entered);
        // Prepare changes the engine directly, off the undo stack. The entity is then rebuilt so
        // that entity, panel and engine agree before the edit and shown can hold afterwards.
        if (r.prepare) {
            r.prepare();
            view::UpdateBeamSpeakerEntity(node, f.entityOf(node));
        }
        stack().clear();
        edit(f, node, r.field, r.entered);
        EXPECT_EQ(stack().count(), 1);
        // The engine value is compared within 1e-9, and the panel's QVariant value within 1e-6.
        EXPECT_NEAR(r.engine(), r.kept, 1e-9);
        EXPECT_NEAR(f.panelValue(r.field).toDouble(), r.kept, 1e-6);
        EXPECT_TRUE(shown(f, node));
        // Entered again: the value kept already, so no second step.
        edit(f, node, r.field, r.entered);
        // The second entry clamps to the value already kept, so it must add no step.
        EXPECT_EQ(stack().count(), 1);
        EXPECT_NEAR(f.panelValue(r.field).toDouble(), r.kept, 1e-6);
        // The undo restores the value from before the edit. What prepare set stays, because it
        // never went through the stack.
        stack().undo();
    }
    stack().clear();
}

// Undo must restore a beam's full settings after a beam count or shape edit has dropped or
// replaced them. Texts that are no change must record nothing.
TEST(SpeakerBeamEdits, UndoBringsBackTheRemovedOrReplacedBeamWhole)
{
    REQUIRE_STANDARD_PACKAGE();
    SpeakerEngineFixture f;
    ArrayPair arrays(f);
    ASSERT_TRUE(arrays.a);
    const Array& a = arrays.a;
    f.select(a);
        stack().clear();

    // Dual to single and back by undo: shape, throws, gain and smoothing of
    // the second beam return.
    const BeamSpeakerClusterNode::BeamData second = *a->makeBeamData(1);
    // Going to "Single" removes the second beam, the one ArrayPair customised.
    edit(f, a, "Beam_Beams", QStringLiteral("Single"));
    ASSERT_EQ(a->getBeamCount(), 1u);
    EXPECT_EQ(f.panelValue("Beam_Beams").toString(), "Single");
    stack().undo();
    ASSERT_EQ(a->getBeamCount(), 2u);
    // This copies the second beam as the undo rebuilt it, to compare it field by field with the
    // copy taken before the removal.
    const BeamSpeakerClusterNode::BeamData back = *a->makeBeamData(1);
    EXPECT_EQ(back.algorithm, 2);
    EXPECT_EQ(back.gain, -4.0);
    EXPECT_EQ(back.gain, second.gain);
    EXPECT_TRUE(back.smoothing);
    EXPECT_NEAR(back.topRearDistance, second.topRearDistance, 1e-9);
    EXPECT_NEAR(back.bottomFrontAngle, second.bottomFrontAngle, 1e-9);
    EXPECT_TRUE(shown(f, a));
    EXPECT_EQ(f.panelValue("Beam_Manual2").toString(), "Flat Floor");
    EXPECT_FALSE(f.panelValue("Beam_BeamSelection").toBool());

    // Single to dual adds a fresh "Steer / Spread" beam.
    stack().clear();
    // These are two separate steps. The second adds a new beam with algorithm 1 rather than the
    // removed one, which only the two undos bring back.
    edit(f, a, "Beam_Beams", QStringLiteral("Single"));
    edit(f, a, "Beam_Beams", QStringLiteral("Dual (Dante)"));
    ASSERT_EQ(a->getBeamCount(), 2u);
    EXPECT_EQ(a->getAlgorithm(1), 1);
    EXPECT_EQ(stack().count(), 2);
    stack().undo();
    stack().undo();
    EXPECT_EQ(a->getAlgorithm(1), 2);
    EXPECT_EQ(a->getBeamGain(1), -4.0);

    // "Steer / Spread" to "Raked Floor" and back by undo.
    stack().clear();
    // Changed directly in the engine, so not on the stack. The entity is rebuilt so that before
    // includes these values.
    a->setSteering(0, 8 * kDegree);
    a->setBeamGain(0, -2.5);
    view::UpdateBeamSpeakerEntity(a, f.entityOf(a));
    const ArrayState before = stateOf(a);
    edit(f, a, "Beam_Manual1", QStringLiteral("Raked Floor"));
    EXPECT_EQ(a->getAlgorithm(0), 3);
    EXPECT_EQ(f.panelValue("Beam_Manual1").toString(), "Raked Floor");
    stack().undo();
    EXPECT_EQ(a->getAlgorithm(0), 1);
    // The undo must restore everything the shape change touched, including the steering and gain
    // set above.
    EXPECT_TRUE(same(stateOf(a), before));

    // The shape shown already, and texts that are no option, change nothing.
    stack().clear();
    // "Steer / Spread" is the current shape of the first beam. The lower-case text matches no
    // option, and "Triple" is no beam count, so none of the three records a step or changes the
    // array.
    edit(f, a, "Beam_Manual1", QStringLiteral("Steer / Spread"));
    edit(f, a, "Beam_Manual1", QStringLiteral("raked floor"));
    edit(f, a, "Beam_Beams", QStringLiteral("Triple"));
    EXPECT_EQ(stack().count(), 0);
    EXPECT_TRUE(same(stateOf(a), before));

    // Identifiers no edit handles are reported by number.
    LogCapture log;
    // No edit handles this identifier, and the log names it by its number rather than its name.
    edit(f, a, "Beam_AutoManual1", true);
    EXPECT_TRUE(log.contains("Unknown property 42 in speaker adapter"));
    EXPECT_EQ(stack().count(), 0);
}
