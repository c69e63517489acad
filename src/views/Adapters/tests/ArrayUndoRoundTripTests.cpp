// Every array and beam edit of the loudspeaker tab, done, undone and redone,
// compared as a designer would compare it: the project saved before the
// edit, after it, after its undo and after its redo, and the engine's values
// of every array. The array stands at its maximum gain where a beam or module
// change lowers that maximum. An edit that leaves the project as it was
// records no step.
#include "src/data/Undo/UndoManager.h"
#include "src/math/tests/Angles.h"
#include "src/views/Adapters/tests/BeamEdgeDrag.h"
#include "src/views/Adapters/tests/SavedProject.h"
#include "src/views/Adapters/tests/SpeakerEngineFixture.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "acoustics/beams/BeamConstraints.h"
#include "src/views/Render/BeamSpeakerBuilder.h"
#include "src/views/Tabs/BaseComponents/EntityNameTableWidgetItem.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionData.h"
#include "testing/UndoStack.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace quanvel;
using namespace quanvel::test;

namespace {

using Array = std::shared_ptr<BeamSpeakerClusterNode>;

// The saved project, every array's engine values in venue order, and the
// list's rows in their order.
struct Project
{
    // Read once per capture from savedProjectText() and compared character for character in
    // same(), with no tolerance.
    QString saved;
    // For each array, seven values come first, then nine for each of its beams. With two beams
    // that is 7 + 2 × 9 = 25, so three arrays give 75. A change in the number of arrays or beams
    // therefore shows up as a change in size.
    std::vector<double> engine;
    QStringList rows;
};

Project projectOf(const SpeakerEngineFixture& f)
{
    Project p;
    p.saved = savedProjectText();
    // Only the venue root's direct children are visited, and children that are not arrays fail the
    // cast and are skipped. The vector follows venue order, so a deleted array that comes back at
    // another place counts as a difference.
    for (const Node::Ptr& child : ProjectDefinition::instance().venue().root()->children()) {
        const auto a = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(child);
        if (!a)
            continue;
        // The id comes first, so an array that comes back under a different id differs. Booleans
        // and counts are stored as doubles so every value can be compared with the same tolerance.
        p.engine.insert(p.engine.end(), {double(a->id()), a->getGain(), a->getDelay(), double(a->isMuted()),
                                         a->getPitch(), a->getZRotation(), double(a->childCount())});
        for (unsigned b = 0; b < a->getBeamCount(); ++b)
            p.engine.insert(p.engine.end(),
                            {double(a->getAlgorithm(b)), a->getBeamGain(b), a->getSteering(b), a->getSpreading(b),
                             a->getTopRearAngle(b), a->getTopRearDistance(b), a->getBottomFrontAngle(b),
                             a->getBottomFrontDistance(b), double(a->getSmoothing(b))});
    }
    // Each row records the text of column 1. A row with no item there records an empty string, so
    // the number of rows is still compared.
    for (int r = 0; r < f.list->rowCount(); ++r)
        p.rows << (f.list->item(r, 1) ? f.list->item(r, 1)->text() : QString());
    return p;
}

// Checks run in this order: list rows, engine value count, each engine value within 1e-9, then the
// saved text. Only the first difference found is reported. Returning an AssertionResult lets
// EXPECT_TRUE print that message.
testing::AssertionResult same(const Project& a, const Project& b)
{
    if (a.rows != b.rows)
        return testing::AssertionFailure() << "list rows " << a.rows.join(", ").toStdString() << " vs "
                                           << b.rows.join(", ").toStdString();
    if (a.engine.size() != b.engine.size())
        return testing::AssertionFailure() << "engine value counts differ";
    for (std::size_t i = 0; i < a.engine.size(); ++i)
        if (std::fabs(a.engine[i] - b.engine[i]) > 1e-9)
            return testing::AssertionFailure() << "engine value " << i << ": " << a.engine[i] << " vs " << b.engine[i];
    if (a.saved != b.saved) {
        // The first line that differs says what.
        const QStringList la = a.saved.split('\n'), lb = b.saved.split('\n');
        for (int i = 0; i < std::min(la.size(), lb.size()); ++i)
            if (la[i] != lb[i])
                return testing::AssertionFailure() << "saved project: " << la[i].trimmed().toStdString() << " vs "
                                                   << lb[i].trimmed().toStdString();
        // Reached when every line the two texts share is equal, so one text has extra lines at its
        // end.
        return testing::AssertionFailure() << "saved projects differ in length";
    }
    return testing::AssertionSuccess();
}

// Three arrays of three modules and two beams whose settings differ from the
// engine's defaults, hung at 10 m one beside the other.
struct ThreeArrays : SpeakerEngineFixture
{
    // Made anew for each case, so that one case's outcome never starts another.
    void reset()
    {
        // Clears whatever the previous case left before making three new arrays.
        adapter->Reset(true);
        arrays.clear();
        for (int i = 0; i < 3; ++i) {
            // Stops at the first array that fails to appear. The test's check that there are three
            // arrays then ends the run.
            auto node = addRowArray(i);
            if (!node)
                return;
            arrays.push_back(node);
        }
    }
    // setSpeakersToMaxGain takes no node, so the node is selected first. The test then expects
    // that node's gain headroom to be zero.
    void atMaximumGain(const Array& node)
    {
        select(node);
        adapter->setSpeakersToMaxGain();
    }
    void selectAll(const std::vector<Array>& nodes)
    {
        // Arrays are turned into their view entities through the adapter's links, and all of them
        // are passed as one selection.
        std::vector<view::EntityPtr> entities;
        for (const Array& n : nodes)
            entities.push_back(adapter->Links().EntityForNode(n));
        adapter->SetSelection(true, entities, true, false);
    }
    // Sends the button's name as a property change with the value true, the way a click on that
    // button is reported.
    void toolbar(const char* button) { adapter->onBoundPropertyChanged(ValueChanged, QString::fromLatin1(button), true); }

    std::vector<Array> arrays;
};

struct Case
{
    const char* what;
    // Unrecorded changes that make the case's start, before the array is selected.
    std::function<void(ThreeArrays&, const Array&)> start;
    // When true, the array is raised to its maximum gain after start and before the edit. A module
    // or beam edit can then be checked against a maximum that it lowers.
    bool maximumGain;
    std::function<void(ThreeArrays&, const Array&)> edit;
    // 0: the edit leaves the project as it was and records nothing.
    int steps = 1;
};

// Start helper: leaves the array with two modules, so the "modules 2 to …" cases have room to
// change. The stack is cleared afterwards, so this never counts as the case's step.
void twoModules(ThreeArrays& f, const Array& n)
{
    f.adapter->SetModuleCount(n, 2, nullptr, false);
}

void oneBeam(ThreeArrays& f, const Array& n)
{
    f.adapter->SetBeamCount(n, 1, nullptr, 0, false);
}

// Built once, on the first call. Every edit acts on array 0 except the two-array delete.
const std::vector<Case>& cases()
{
    static const std::vector<Case> rows = {
        // The array's own values.
        {"name in the row", nullptr, false,
         [](ThreeArrays& f, const Array& n) { f.list->rowData(n->id())->nameItem()->setText("Front fill"); }},
        {"comments", nullptr, false, [](ThreeArrays& f, const Array&) { f.panelEdit("Beam_Comments", "hung left"); }},
        {"mute", nullptr, true,
         [](ThreeArrays& f, const Array& n) {
             // The list addresses a row's property as the array's id and the property name joined
             // by ';'.
             f.list->onBoundPropertyChanged(ValueChanged, QString::number(n->id()) + ";Entity_Mute", true);
         }},
        {"lock", nullptr, false,
         [](ThreeArrays& f, const Array& n) {
             f.list->onBoundPropertyChanged(ValueChanged, QString::number(n->id()) + ";Entity_Lock", true);
         }},
        {"visibility", nullptr, false,
         [](ThreeArrays& f, const Array& n) {
             f.list->onBoundPropertyChanged(ValueChanged, QString::number(n->id()) + ";Entity_Visibility", false);
         }},
        {"delay", nullptr, true, [](ThreeArrays& f, const Array&) { f.panelEdit("Cluster_Delay", 12.5); }},
        {"gain", nullptr, false, [](ThreeArrays& f, const Array&) { f.panelEdit("Cluster_Gain", -6.0); }},
        {"gain down from the maximum", nullptr, true,
         [](ThreeArrays& f, const Array& n) { f.panelEdit("Cluster_Gain", n->getGain() - 3.0); }},
        {"maximum gain", nullptr, false, [](ThreeArrays& f, const Array&) { f.adapter->setSpeakersToMaxGain(); }},
        {"x", nullptr, true, [](ThreeArrays& f, const Array&) { f.panelEdit("Beam_PosX", 7.0); }},
        {"y", nullptr, true, [](ThreeArrays& f, const Array&) { f.panelEdit("Beam_PosY", -3.0); }},
        {"top", nullptr, true, [](ThreeArrays& f, const Array&) { f.panelEdit("Beam_TopPosition", 8.0); }},
        {"centre", nullptr, true, [](ThreeArrays& f, const Array&) { f.panelEdit("Beam_CenterPosition", 5.0); }},
        {"bottom", nullptr, true, [](ThreeArrays& f, const Array&) { f.panelEdit("Beam_BottomPosition", 2.0); }},
        {"yaw", nullptr, true, [](ThreeArrays& f, const Array&) { f.panelEdit("Beam_YawPosition", 30 * kDegree); }},
        {"pitch", nullptr, true,
         [](ThreeArrays& f, const Array&) { f.panelEdit("Beam_PitchPosition", 10 * kDegree); }},
        {"move", nullptr, true,
         [](ThreeArrays& f, const Array& n) {
             // Moves array 0 directly through the adapter, without going through the panel.
             f.adapter->MoveArray(n, {1.5, -0.5, 0.25}, true, true, ModelAdapter::Only);
         }},
        // Modules: the engine re-clamps the beams and lowers the maximum gain.
        {"modules 2 to 3 from the panel", twoModules, true,
         [](ThreeArrays& f, const Array&) { f.panelEdit("Beam_Modules", "3"); }},
        {"modules 2 to 3", twoModules, true,
         [](ThreeArrays& f, const Array& n) { f.adapter->SetModuleCount(n, 3, nullptr, true); }},
        {"modules 2 to 5, kept at 3", twoModules, true,
         [](ThreeArrays& f, const Array& n) { f.adapter->SetModuleCount(n, 5, nullptr, true); }},
        {"modules 3 to 1", nullptr, true, [](ThreeArrays& f, const Array&) { f.panelEdit("Beam_Modules", "1"); }},
        // Beams.
        {"beam count 2 to 1", nullptr, true,
         [](ThreeArrays& f, const Array& n) { edit(f, n, "Beam_Beams", QStringLiteral("Single")); }},
        {"beam count 1 to 2", oneBeam, true,
         [](ThreeArrays& f, const Array& n) { edit(f, n, "Beam_Beams", QStringLiteral("Dual (Dante)")); }},
        {"main beam's algorithm", nullptr, true,
         [](ThreeArrays& f, const Array& n) { edit(f, n, "Beam_Manual1", QStringLiteral("Flat Floor")); }},
        {"second beam's algorithm", nullptr, true,
         [](ThreeArrays& f, const Array& n) { edit(f, n, "Beam_Manual2", QStringLiteral("Raked Floor")); }},
        {"spreading 20 degrees", nullptr, true,
         [](ThreeArrays& f, const Array& n) { edit(f, n, "Beam_SpreadingAngle1", 20 * kDegree); }},
        {"steering 12 degrees", nullptr, true,
         [](ThreeArrays& f, const Array& n) { edit(f, n, "Beam_SteeringAngle1", 12 * kDegree); }},
        {"smoothing on", nullptr, true,
         [](ThreeArrays& f, const Array& n) { edit(f, n, "Beam_Smoothing1", true); }},
        {"second beam's smoothing off", nullptr, true,
         [](ThreeArrays& f, const Array& n) { edit(f, n, "Beam_Smoothing2", false); }},
        {"beam gain +3 dB", nullptr, true,
         [](ThreeArrays& f, const Array& n) { edit(f, n, "Beam_MainGain1", n->getBeamGain(0) + 3.0); }},
        {"second beam's gain -4 dB", nullptr, true,
         [](ThreeArrays& f, const Array& n) { edit(f, n, "Beam_MainGain2", n->getBeamGain(1) - 4.0); }},
        {"throw angle -5 degrees", nullptr, true,
         [](ThreeArrays& f, const Array& n) {
             // The angle is read from the array just before the edit, so the edit is 5 degrees
             // below whatever the array currently holds.
             edit(f, n, "Beam_BottomFrontAngle1", n->getBottomFrontAngle(0) - 5 * kDegree);
         }},
        {"top/rear distance 30 m", nullptr, true,
         [](ThreeArrays& f, const Array& n) { edit(f, n, "Beam_TopRearDistance1", 30.0); }},
        {"second beam's top/rear angle +4 degrees", nullptr, true,
         [](ThreeArrays& f, const Array& n) {
             edit(f, n, "Beam_TopRearAngle2", n->getTopRearAngle(1) + 4 * kDegree);
         }},
        {"beam-edge drag", nullptr, true,
         [](ThreeArrays& f, const Array& n) {
             // The zoom is fixed before the adorner's geometry is rebuilt. EdgeDrag's pixels come
             // from the side view's viewport, so they use this zoom.
             f.adapter->setSideViewZoomLevel(60);
             const auto adorner = sideAdornerOf(f, n);
             ASSERT_TRUE(adorner);
             ASSERT_TRUE(adorner->RebuildGeometry());
             // In EdgeDrag only parts 11 and 13 start at the top anchor, so part 12 starts at the
             // bottom anchor. It is moved 12 m forward and 4 m down in the array's frame.
             EdgeDrag drag{f, adorner, 12};
             drag.press();
             drag.move(12.0, -4.0);
             drag.release();
         }},
        // Deletes: each array comes back at its place in the venue and the list.
        {"delete of one array", nullptr, false,
         [](ThreeArrays& f, const Array&) { f.toolbar("Toolbar_DeleteEntity"); }},
        {"delete of two arrays", nullptr, false,
         [](ThreeArrays& f, const Array&) {
             // Arrays 0 and 2 are selected and the middle one is left. Undo must put both back on
             // either side of it, in the venue and in the list.
             f.selectAll({f.arrays[0], f.arrays[2]});
             f.toolbar("Toolbar_DeleteEntity");
         }},
        // Edits that leave the project as it was.
        {"gain 5 dB above the maximum", nullptr, true,
         [](ThreeArrays& f, const Array& n) { f.panelEdit("Cluster_Gain", n->getGain() + 5.0); }, 0},
        {"delay below zero, kept at zero", nullptr, true,
         [](ThreeArrays& f, const Array&) { f.panelEdit("Cluster_Delay", -5.0); }, 0},
        {"modules 3 to 5, kept at 3", nullptr, true,
         [](ThreeArrays& f, const Array& n) { f.adapter->SetModuleCount(n, 5, nullptr, true); }, 0},
        {"spreading beyond the maximum, kept there",
         [](ThreeArrays& f, const Array& n) {
             // Puts the spreading at the beam's maximum, so the edit asking for 60 degrees is kept
             // at that value and records nothing.
             f.adapter->SetBeamSpreading(n, 0, n->getBeamConstraints(0)->getMaxSpread(), false);
         },
         true, [](ThreeArrays& f, const Array& n) { edit(f, n, "Beam_SpreadingAngle1", 60 * kDegree); }, 0},
    };
    return rows;
}

} // namespace

// One window for the whole table; the arrays are made anew for each case.
TEST(ArrayUndoRoundTrip, UndoAndRedoGiveBackTheWholeProjectAsItWasBeforeAndAfter)
{
    REQUIRE_STANDARD_PACKAGE();
    ThreeArrays f;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        // Every case gets fresh arrays, so a failed undo in one case cannot carry into the next.
        f.reset();
        // An ASSERT here ends the whole table, not just this case.
        ASSERT_EQ(f.arrays.size(), 3u);
        const Array& node = f.arrays[0];
        // Start runs before selection, so the panel shows the values start left.
        if (c.start)
            c.start(f, node);
        f.select(node);
        if (c.maximumGain) {
            f.atMaximumGain(node);
            ASSERT_NEAR(node->getGainHeadroom(), 0.0, 1e-12);
        }
        // Start, selection and maximum gain are cleared from the stack, so only the edit's own
        // steps are counted.
        stack().clear();

        const Project before = projectOf(f);
        c.edit(f, node);
        const Project after = projectOf(f);
        if (c.steps == 0) {
            EXPECT_EQ(stack().count(), 0);
            EXPECT_TRUE(same(after, before));
            // The panel shows what the array kept, not what was asked.
            EXPECT_NEAR(f.panelValue("Cluster_Delay").toDouble(), node->getDelay(), 1e-9);
            EXPECT_NEAR(f.panelValue("Cluster_Gain").toDouble(), node->getGain(), 1e-9);
            continue;
        }
        EXPECT_EQ(stack().count(), 1);
        // With any other count, the undo and redo below would replay the wrong steps, so the case
        // stops here.
        if (stack().count() != 1)
            continue;
        // A recorded step that changes nothing visible is also counted as a failure.
        EXPECT_FALSE(same(after, before));
        stack().undo();
        EXPECT_TRUE(same(projectOf(f), before)) << "after undo";
        stack().redo();
        EXPECT_TRUE(same(projectOf(f), after)) << "after redo";
        // Undoing again after a redo checks that the step can be replayed more than once.
        stack().undo();
        EXPECT_TRUE(same(projectOf(f), before)) << "after the second undo";
    }
    // Leaves no arrays and no undo steps behind for later tests.
    f.adapter->Reset(true);
    stack().clear();
}
