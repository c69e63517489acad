// Array edits of the loudspeaker tab with the real array panel, engine and SPL
// map adapter: every panel or row edit of two arrays is one undo step whose
// undo and redo give back the node's property map and the engine's values; a
// locked array takes none; the height fields, the pitch sign, moves kept
// inside the venue, the module count with its beam snapshots, and the beam
// selector and focus highlight that touch no model; maximum gain of two arrays
// as one step.
#include "src/data/Project/Venue.h"
#include "src/data/Undo/UndoManager.h"
#include "src/math/tests/Angles.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/tests/BeamEdgeDrag.h"
#include "src/views/Adapters/tests/Shortcuts.h"
#include "src/views/Adapters/tests/SpeakerEngineFixture.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Render/BeamSpeakerAdornerEntity.h"
#include "src/views/Render/BeamSpeakerBuilder.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/MouseAction.h"
#include "src/views/Tabs/BaseComponents/EntityNameTableWidgetItem.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionData.h"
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


math::Vec3 topOf(const std::shared_ptr<BeamSpeakerClusterNode>& node)
{
    const math::Matrix4T& m = node->localTransform();
    return math::Vec3{m(0, 3), m(1, 3), m(2, 3)} / m(3, 3);
}

// What the model and the engine hold of one array, and its list row's name.
struct ArrayRecord
{
    PropertyMap properties;
    std::vector<double> engine;
    int modules = 0;
    QString rowName;
};

ArrayRecord recordOf(const SpeakerEngineFixture& f, const std::shared_ptr<BeamSpeakerClusterNode>& node)
{
    ArrayRecord r;
    node->getProperties(r.properties);
    r.engine = {node->getGain(), node->getDelay(), double(node->isMuted()), node->getPitch(), node->getZRotation()};
    for (unsigned b = 0; b < node->getBeamCount(); ++b) {
        r.engine.insert(r.engine.end(),
                        {double(node->getAlgorithm(b)), node->getBeamGain(b), node->getSteering(b),
                         node->getSpreading(b), node->getTopRearAngle(b), node->getTopRearDistance(b),
                         node->getBottomFrontAngle(b), node->getBottomFrontDistance(b), double(node->getSmoothing(b))});
    }
    r.modules = node->childCount();
    const EntitySelectionData* row = f.list->rowData(node->id());
    r.rowName = row ? row->nameItem()->text() : QString();
    return r;
}

testing::AssertionResult same(const ArrayRecord& a, const ArrayRecord& b)
{
    for (const auto& [key, value] : a.properties) {
        const auto it = b.properties.find(key);
        if (it == b.properties.end() || it->second != value)
            return testing::AssertionFailure() << key << ": " << value << " vs "
                                               << (it == b.properties.end() ? "(none)" : it->second);
    }
    if (a.properties.size() != b.properties.size())
        return testing::AssertionFailure() << "property counts differ";
    if (a.engine.size() != b.engine.size())
        return testing::AssertionFailure() << "engine beam counts differ";
    for (std::size_t i = 0; i < a.engine.size(); ++i) {
        if (std::fabs(a.engine[i] - b.engine[i]) > 1e-9)
            return testing::AssertionFailure() << "engine value " << i << ": " << a.engine[i] << " vs " << b.engine[i];
    }
    if (a.modules != b.modules)
        return testing::AssertionFailure() << "modules " << a.modules << " vs " << b.modules;
    if (a.rowName != b.rowName)
        return testing::AssertionFailure() << "row " << a.rowName.toStdString() << " vs " << b.rowName.toStdString();
    return testing::AssertionSuccess();
}

// Two arrays of three modules and two beams whose settings differ from the
// engine's defaults, hung at 10 m, the stack empty.
struct TwoArrays : SpeakerEngineFixture
{
    TwoArrays()
    {
        if (!standardPackageLoaded())
            return;
        for (int i = 0; i < 2; ++i) {
            auto node = addRowArray(i);
            if (!node)
                return;
            arrays.push_back(node);
        }
        stack().clear();
    }
    ~TwoArrays() { stack().clear(); }

    std::vector<std::shared_ptr<BeamSpeakerClusterNode>> arrays;
};

// Every test starts from the two arrays; most edit the first.
class SpeakerArrayEdits : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_STANDARD_PACKAGE();
        ASSERT_EQ(f.arrays.size(), 2u);
        node = f.arrays[0];
    }

    TwoArrays f;
    std::shared_ptr<BeamSpeakerClusterNode> node;
};

struct EditRow
{
    const char* what;
    const char* text; // %1, where there is one, the array's name
    std::function<void(TwoArrays&, const std::shared_ptr<BeamSpeakerClusterNode>&)> edit;
};

void panel(TwoArrays& f, const char* field, const QVariant& value)
{
    f.panelEdit(field, value);
}

const std::vector<EditRow>& arrayEdits()
{
    using N = std::shared_ptr<BeamSpeakerClusterNode>;
    static const std::vector<EditRow> rows = {
        {"name in the row", "Modify %1 name",
         [](TwoArrays& f, const N& n) { f.list->rowData(n->id())->nameItem()->setText("Front fill"); }},
        {"comments", "Modify %1 name", [](TwoArrays& f, const N&) { panel(f, "Beam_Comments", "hung left"); }},
        {"mute in the row", "Modify %1 mute",
         [](TwoArrays& f, const N& n) {
             f.list->onBoundPropertyChanged(ValueChanged, QString::number(n->id()) + ";Entity_Mute", true);
         }},
        {"delay", "Modify %1 delay", [](TwoArrays& f, const N&) { panel(f, "Cluster_Delay", 12.5); }},
        {"gain", "Modify %1 gain", [](TwoArrays& f, const N&) { panel(f, "Cluster_Gain", -6.0); }},
        {"x", "Move %1", [](TwoArrays& f, const N&) { panel(f, "Beam_PosX", 7.0); }},
        {"y", "Move %1", [](TwoArrays& f, const N&) { panel(f, "Beam_PosY", -3.0); }},
        {"top", "Move %1", [](TwoArrays& f, const N&) { panel(f, "Beam_TopPosition", 8.0); }},
        {"centre", "Move %1", [](TwoArrays& f, const N&) { panel(f, "Beam_CenterPosition", 5.0); }},
        {"bottom", "Move %1", [](TwoArrays& f, const N&) { panel(f, "Beam_BottomPosition", 2.0); }},
        {"yaw", "Modify %1 yaw", [](TwoArrays& f, const N&) { panel(f, "Beam_YawPosition", 30 * kDegree); }},
        {"pitch", "Modify %1 pitch", [](TwoArrays& f, const N&) { panel(f, "Beam_PitchPosition", 10 * kDegree); }},
        {"modules 3 to 1", "Modify %1 module count", [](TwoArrays& f, const N&) { panel(f, "Beam_Modules", "1"); }},
        {"move", "Move %1",
         [](TwoArrays& f, const N& n) { f.adapter->MoveArray(n, {1.5, -0.5, 0.25}, true, true, ModelAdapter::Only); }},
        // The array selected alone: a plain gain step up to its limit.
        {"maximum gain", "Modify %1 gain", [](TwoArrays& f, const N&) { f.adapter->setSpeakersToMaxGain(); }},
        {"delete", "Delete",
         [](TwoArrays& f, const N&) { f.adapter->onBoundPropertyChanged(ValueChanged, "Toolbar_DeleteEntity", true); }},
        {"cut", "Delete", [](TwoArrays& f, const N&) { pressShortcut(*f.adapter, QKeySequence::Cut); }},
    };
    return rows;
}

} // namespace

// Each array edit of each of two arrays, done, undone and redone: one step with
// its text, the old state of model and engine back on undo, the new one on
// redo, the other array untouched.
TEST_F(SpeakerArrayEdits, EveryEditOfTwoArraysIsOneStepThatUndoAndRedoReplay)
{
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& array = f.arrays[i];
        const auto& other = f.arrays[1 - i];
        f.select(array);
        for (const EditRow& r : arrayEdits()) {
            SCOPED_TRACE(testing::Message() << array->name() << ": " << r.what);
            stack().clear();
            const ArrayRecord before = recordOf(f, array);
            const ArrayRecord otherBefore = recordOf(f, other);
            QString text = QString::fromLatin1(r.text);
            if (text.contains(QLatin1String("%1")))
                text = text.arg(QString::fromStdString(array->name()));
            r.edit(f, array);
            ASSERT_EQ(stack().count(), 1);
            EXPECT_EQ(stack().text(0), text);
            const ArrayRecord after = recordOf(f, array);
            EXPECT_FALSE(same(after, before));
            stack().undo();
            EXPECT_TRUE(same(recordOf(f, array), before));
            stack().redo();
            EXPECT_TRUE(same(recordOf(f, array), after));
            EXPECT_TRUE(same(recordOf(f, other), otherBefore));
            EXPECT_EQ(stack().count(), 1);
            stack().undo();
            ASSERT_TRUE(same(recordOf(f, array), before));
        }
    }
}

TEST_F(SpeakerArrayEdits, ALockedArrayTakesNoEditButItsUnlock)
{
    f.select(node);
    f.adapter->SetBoolValue(node, BoundProperty::Entity_Lock, true, true);
    ASSERT_TRUE(node->isLocked());
    stack().clear();
    // The model's side only: a name typed into a locked row's cell stays in
    // the cell, the row is the list's to guard.
    auto model = [this] {
        ArrayRecord r = recordOf(f, node);
        r.rowName.clear();
        return r;
    };
    const ArrayRecord locked = model();
    for (const EditRow& r : arrayEdits()) {
        SCOPED_TRACE(r.what);
        // Selected alone, as a click on its row selects it.
        f.select(node);
        ASSERT_EQ(f.adapter->SelectedCount(), 1);
        r.edit(f, node);
        EXPECT_EQ(stack().count(), 0);
        EXPECT_TRUE(same(model(), locked));
        EXPECT_GE(ProjectDefinition::instance().venue().root()->indexOfChild(node), 0);
    }
    f.list->onBoundPropertyChanged(ValueChanged, QString::number(node->id()) + ";Entity_Lock", false);
    EXPECT_FALSE(node->isLocked());
    EXPECT_EQ(stack().count(), 1);
}

// Two selected arrays rise by the smaller headroom of the two in one macro,
// so the one nearer its limit reaches it and the difference between them
// stays; undo and redo replay both exactly. A locked array keeps its gain but
// still bounds the rise of the others.
TEST_F(SpeakerArrayEdits, MaximumGainRaisesTheSelectedArraysByTheSmallestHeadroomInOneStep)
{
    const auto& a = f.arrays[0];
    const auto& b = f.arrays[1];
    const double topA = a->getGain() + a->getGainHeadroom();
    const double topB = b->getGain() + b->getGainHeadroom();
    f.adapter->SetClusterGain(a, topA - 4.0, false);
    f.adapter->SetClusterGain(b, topB - 9.0, false);
    f.adapter->SetSelection(true, {f.entityOf(a), f.entityOf(b)}, true, false);
    stack().clear();
    const ArrayRecord beforeA = recordOf(f, a), beforeB = recordOf(f, b);
    f.adapter->setSpeakersToMaxGain();
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Set speakers to max gain"));
    EXPECT_NEAR(a->getGain(), topA, 1e-9);
    EXPECT_NEAR(b->getGain(), topB - 5.0, 1e-9);
    EXPECT_NEAR(f.entityOf(b)->clusterGain(), topB - 5.0, 1e-9);
    const ArrayRecord afterA = recordOf(f, a), afterB = recordOf(f, b);
    stack().undo();
    EXPECT_TRUE(same(recordOf(f, a), beforeA));
    EXPECT_TRUE(same(recordOf(f, b), beforeB));
    stack().redo();
    EXPECT_TRUE(same(recordOf(f, a), afterA));
    EXPECT_TRUE(same(recordOf(f, b), afterB));
    stack().undo();

    f.adapter->SetBoolValue(a, BoundProperty::Entity_Lock, true, false);
    stack().clear();
    f.adapter->setSpeakersToMaxGain();
    ASSERT_EQ(stack().count(), 1);
    EXPECT_NEAR(a->getGain(), topA - 4.0, 1e-9);
    EXPECT_NEAR(b->getGain(), topB - 5.0, 1e-9);
    stack().undo();
    EXPECT_NEAR(b->getGain(), topB - 9.0, 1e-9);

    // One array already at its limit: nothing to raise, no step.
    f.adapter->SetBoolValue(a, BoundProperty::Entity_Lock, false, false);
    f.adapter->SetClusterGain(a, topA, false);
    f.select(a);
    stack().clear();
    f.adapter->setSpeakersToMaxGain();
    EXPECT_EQ(stack().count(), 0);
    EXPECT_NEAR(a->getGain(), topA, 1e-9);
}

// A three-module array at 10 m: the panel shows the heights of top, centre and
// bottom down the array's axis, and a centre or bottom height entered moves the
// top along that axis, tilted or not.
TEST_F(SpeakerArrayEdits, HeightFieldsMoveTheTopAlongTheArrayAxis)
{
    f.select(node);
    EXPECT_NEAR(f.panelValue("Beam_TopPosition").toDouble(), 10.0, 1e-9);
    EXPECT_NEAR(f.panelValue("Beam_CenterPosition").toDouble(), 8.5225, 1e-9);
    EXPECT_NEAR(f.panelValue("Beam_BottomPosition").toDouble(), 7.045, 1e-9);

    const double halfLength = 1.4775;
    struct Row
    {
        const char* field;
        double value, pitchDegrees, top;
    };
    const Row rows[] = {
        {"Beam_CenterPosition", 5.0, 0, 5.0 + halfLength},
        {"Beam_BottomPosition", 5.0, 0, 7.955},
        {"Beam_TopPosition", 4.0, 0, 4.0},
        {"Beam_CenterPosition", 5.0, 10, 5.0 + halfLength * std::cos(10 * kDegree)},
        {"Beam_BottomPosition", 5.0, -20, 5.0 + 2 * halfLength * std::cos(20 * kDegree)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.field << " " << r.value << " at pitch " << r.pitchDegrees);
        f.adapter->SetArrayPitch(node, r.pitchDegrees * kDegree, false);
        const math::Vec3 start = topOf(node);
        stack().clear();
        f.panelEdit(r.field, r.value);
        ASSERT_EQ(stack().count(), 1);
        EXPECT_EQ(stack().text(0), QString::fromStdString("Move " + node->name()));
        EXPECT_NEAR(topOf(node).z, r.top, 1e-9);
        // Straight up or down: x and y stay.
        EXPECT_NEAR(topOf(node).x, start.x, 1e-9);
        EXPECT_NEAR(topOf(node).y, start.y, 1e-9);
        EXPECT_NEAR(f.panelValue("Beam_TopPosition").toDouble(), r.top, 1e-9);
        EXPECT_NEAR(f.panelValue(r.field).toDouble(), r.value, 1e-9);
        stack().undo();
        EXPECT_NEAR(topOf(node).z, start.z, 1e-9);
    }
}

TEST_F(SpeakerArrayEdits, PanelPitchIsTheModelsNegatedAndAnUnchangedValueIsNoStep)
{
    f.select(node);
    f.panelEdit("Beam_PitchPosition", 10 * kDegree);
    EXPECT_NEAR(node->getPitch(), -10 * kDegree, 1e-12);
    EXPECT_NEAR(f.entityOf(node)->pitch(), -10 * kDegree, 1e-12);
    EXPECT_NEAR(f.panelValue("Beam_PitchPosition").toDouble(), 10 * kDegree, 1e-12);
    ASSERT_EQ(stack().count(), 1);
    const char* again[][2] = {{"Beam_PitchPosition", nullptr}, {"Beam_YawPosition", nullptr},
                              {"Cluster_Gain", nullptr},       {"Beam_PosX", nullptr},
                              {"Beam_TopPosition", nullptr},   {"Beam_Modules", nullptr}};
    for (const auto& field : again) {
        SCOPED_TRACE(field[0]);
        f.panelEdit(field[0], f.panelValue(field[0]));
        EXPECT_EQ(stack().count(), 1);
    }
}

// The engine keeps the gain within its limit; the panel shows the kept value.
TEST_F(SpeakerArrayEdits, TheGainShownIsTheOneTheEngineKept)
{
    f.select(node);
    f.panelEdit("Cluster_Gain", 50.0);
    const double kept = node->getGain();
    EXPECT_LT(kept, 50.0);
    EXPECT_NEAR(f.entityOf(node)->clusterGain(), kept, 1e-12);
    EXPECT_NEAR(f.panelValue("Cluster_Gain").toDouble(), kept, 1e-9);
}

// Three modules to one removes the last two; undo brings two new modules and
// every beam's settings from the snapshots, although the engine re-clamped
// the beams to the shorter array.
TEST_F(SpeakerArrayEdits, ModuleCountUndoRestoresEveryBeamFromItsSnapshot)
{
    // Spread beyond what one module allows: the engine narrows it at one module.
    node->setSpreading(0, 35 * kDegree);
    view::UpdateBeamSpeakerEntity(node, f.entityOf(node));
    const auto kept = node->children();
    const ArrayRecord before = recordOf(f, node);
    f.adapter->SetModuleCount(node, 1, nullptr, true);
    EXPECT_EQ(node->childCount(), 1);
    EXPECT_EQ(node->children().front(), kept.front());
    EXPECT_EQ(f.entityOf(node)->numModules(), 1);
    EXPECT_LT(node->getSpreading(0), before.engine[8] - 1e-6);
    stack().undo();
    ASSERT_EQ(node->childCount(), 3);
    EXPECT_EQ(node->children().front(), kept.front());
    EXPECT_NE(node->children()[1], kept[1]);
    EXPECT_EQ(f.entityOf(node)->numModules(), 3);
    EXPECT_TRUE(same(recordOf(f, node), before));
}

// A move past the venue's limit is shortened to end there; the array's SPL map
// follows the move, its undo and its redo.
TEST_F(SpeakerArrayEdits, MovesStayInsideTheVenueAndTheMapFollows)
{
    const auto map = f.mapOf(node);
    ASSERT_TRUE(map);
    const math::Vec3 start = topOf(node);
    std::uint64_t stamp = map->nodeStamp;
    auto mapMoved = [&] {
        const bool moved = map->nodeStamp != stamp;
        stamp = map->nodeStamp;
        return moved;
    };
    f.adapter->MoveArray(node, {2000, 0, -3000}, true, true, ModelAdapter::Only);
    ASSERT_EQ(stack().count(), 1);
    const math::BBox box = f.entityOf(node)->BoundingBox();
    EXPECT_NEAR(box.max.x, 1000.0, 1e-6);
    EXPECT_NEAR(box.min.z, -1000.0, 1e-6);
    EXPECT_TRUE(mapMoved());
    stack().undo();
    EXPECT_NEAR((topOf(node) - start).length(), 0.0, 1e-9);
    EXPECT_TRUE(mapMoved());
    stack().redo();
    EXPECT_NEAR(f.entityOf(node)->BoundingBox().max.x, 1000.0, 1e-6);
    EXPECT_TRUE(mapMoved());
    // Nothing left to move: no step.
    f.adapter->MoveArray(node, {10, 0, 0}, true, true, ModelAdapter::Only);
    EXPECT_EQ(stack().count(), 1);
}

// A name of 60 characters typed in the row and comments typed in the panel:
// one step each, and every replay brings the text back to the row or the
// panel without recording another step.
TEST_F(SpeakerArrayEdits, NamesAndCommentsComeBackOnReplaysWithoutNewSteps)
{
    f.select(node);
    const QString longName(60, QLatin1Char('n'));
    const QString first = QString::fromStdString(node->name());
    QTableWidgetItem* nameCell = f.list->rowData(node->id())->nameItem();
    nameCell->setText(longName);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(node->name(), longName.toStdString());
    stack().undo();
    EXPECT_EQ(nameCell->text(), first);
    EXPECT_EQ(node->name(), first.toStdString());
    stack().redo();
    EXPECT_EQ(nameCell->text(), longName);
    EXPECT_EQ(stack().count(), 1);

    stack().clear();
    f.panelEdit("Beam_Comments", "left of the stage");
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Modify %1 name").arg(longName));
    stack().undo();
    EXPECT_EQ(f.panelValue("Beam_Comments").toString(), QString());
    EXPECT_EQ(node->getUserNote(), "");
    stack().redo();
    EXPECT_EQ(f.panelValue("Beam_Comments").toString(), "left of the stage");
    EXPECT_EQ(node->getUserNote(), "left of the stage");
    EXPECT_EQ(stack().count(), 1);
}

// The beam selectors of the side view's beam adorner and the focus of a panel
// field change only what is drawn as edited: no model change, no step.
TEST_F(SpeakerArrayEdits, BeamSelectorAndFocusTouchNoModel)
{
    f.select(node);
    const auto entity = f.entityOf(node);
    std::shared_ptr<view::BeamSpeakerAdornerEntity> beams;
    for (const view::EntityPtr& e : f.side->entities()) {
        auto a = std::dynamic_pointer_cast<view::BeamSpeakerAdornerEntity>(e);
        if (a && a->adornedEntity() == entity)
            beams = a;
    }
    ASSERT_TRUE(beams);
    const ArrayRecord before = recordOf(f, node);

    auto press = [&](int part) {
        view::MouseAction action;
        action.code = view::MouseAction::AdornerPress;
        action.entity = beams;
        action.hit = std::make_shared<view::HitPoint>(beams, nullptr, math::Ray(), 0.0, part);
        action.viewId = f.side->id();
        f.adapter->HandleMouseAction(action);
    };
    struct Row
    {
        int part;
        int activeBeam;
        bool secondShown;
    };
    const Row rows[] = {{16, 1, true}, {15, 0, false}, {16, 1, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.part);
        press(r.part);
        EXPECT_EQ(entity->activeBeam(), r.activeBeam);
        EXPECT_EQ(f.panelValue("Beam_BeamSelection").toBool(), r.secondShown);
    }
    // The panel's own beam selector reaches the entity the same way.
    f.panelEdit("Beam_BeamSelection", false);
    EXPECT_EQ(entity->activeBeam(), 0);

    f.list->onBoundPropertyChanged(FocusGained, QStringLiteral("Beam_PitchPosition"), QVariant());
    EXPECT_EQ(beams->highlightedProperty(), BoundProperty::Beam_PitchPosition);
    f.list->onBoundPropertyChanged(FocusLost, QStringLiteral("Beam_PitchPosition"), QVariant());
    EXPECT_EQ(beams->highlightedProperty(), BoundProperty::None);

    EXPECT_TRUE(same(recordOf(f, node), before));
    EXPECT_EQ(stack().count(), 0);
}

// Values the adapter does not take are logged and change nothing.
TEST_F(SpeakerArrayEdits, UnknownPropertiesAreLoggedAndIgnored)
{
    const ArrayRecord before = recordOf(f, node);
    struct Row
    {
        const char* name;
        const char* logged;
    };
    const Row rows[] = {{"Beam_AutoManual1", "Unknown property 42 in speaker adapter"},
                        {"Entity_Color", "Unknown property 2 in speaker adapter"},
                        {"Quad_Rotation", "Unknown property 16 in speaker adapter"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LogCapture log;
        PropertyValueKind kind = Text;
        f.adapter->onEntityValueChanged(node->id(), QString::fromLatin1(r.name), kind, QVariant(true));
        EXPECT_TRUE(log.contains(r.logged));
    }
    EXPECT_TRUE(same(recordOf(f, node), before));
    EXPECT_EQ(stack().count(), 0);
}

// The side view follows a yaw edit, its undo and its redo: it looks at the
// array from its side, turned round when the array faces back.
TEST_F(SpeakerArrayEdits, AYawEditTurnsTheSideViewWithItsUndoAndRedo)
{
    f.select(node);
    auto facing = [this] { return math::Vec3{std::cos(node->getZRotation()), std::sin(node->getZRotation()), 0}; };
    auto sideways = [this, &facing] { return f.side->viewport().camera().Right().dot(facing()); };
    ASSERT_NEAR(sideways(), 1.0, 1e-9);
    struct Row
    {
        double yawDegrees, sideViewYawDegrees;
        bool flipped;
    };
    const Row rows[] = {{90, 90, false}, {180, 0, true}, {-90, -90, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.yawDegrees);
        stack().clear();
        f.panelEdit("Beam_YawPosition", r.yawDegrees * kDegree);
        ASSERT_EQ(stack().count(), 1);
        EXPECT_NEAR(std::remainder(f.adapter->SideViewYaw() / kDegree - r.sideViewYawDegrees, 360.0), 0.0, 1e-6);
        EXPECT_NEAR(sideways(), r.flipped ? -1.0 : 1.0, 1e-9);
        stack().undo();
        EXPECT_NEAR(f.adapter->SideViewYaw(), 0.0, 1e-9);
        EXPECT_NEAR(sideways(), 1.0, 1e-9);
        stack().redo();
        EXPECT_NEAR(sideways(), r.flipped ? -1.0 : 1.0, 1e-9);
        stack().undo();
    }
}

// A throw edge dragged in the side view changes only the entity while the
// mouse moves; the release records one "beam shape" step that the engine
// keeps, undone and redone exactly. Behind the array the distance becomes the
// beam's shortest; a press released without a move records nothing.
TEST_F(SpeakerArrayEdits, BeamEdgesDraggedInTheSideViewAreOneStepEach)
{
    f.select(node);
    f.adapter->setSideViewZoomLevel(60);
    const auto adorner = sideAdornerOf(f, node);
    ASSERT_TRUE(adorner);
    ASSERT_TRUE(adorner->RebuildGeometry());
    const auto entity = f.entityOf(node);

    struct Row
    {
        const char* what;
        int part;
        double forward, up;
    };
    const Row rows[] = {{"main beam, bottom/front", 12, 12.0, -4.0},
                        {"main beam, top/rear", 11, 15.0, 1.0},
                        {"second beam, bottom/front", 14, 9.0, -2.0},
                        {"main beam, bottom/front behind the array", 12, -3.0, -1.0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        stack().clear();
        const int beam = r.part == 13 || r.part == 14 ? 1 : 0;
        const bool top = r.part == 11 || r.part == 13;
        auto nodeEdge = [&] {
            return top ? std::make_pair(node->getTopRearAngle(beam), node->getTopRearDistance(beam))
                       : std::make_pair(node->getBottomFrontAngle(beam), node->getBottomFrontDistance(beam));
        };
        auto entityEdge = [&] {
            const view::Beam& b = entity->beam(beam);
            return top ? std::make_pair(b.topRearAngle(), b.topRearDistance())
                       : std::make_pair(b.bottomFrontAngle(), b.bottomFrontDistance());
        };
        const ArrayRecord before = recordOf(f, node);
        const auto start = nodeEdge();
        EdgeDrag drag{f, adorner, r.part};
        drag.press();
        drag.move(r.forward, r.up);
        // The preview: the entity follows, the model waits for the release.
        EXPECT_TRUE(same(recordOf(f, node), before));
        EXPECT_EQ(stack().count(), 0);
        const auto preview = entityEdge();
        EXPECT_NE(preview, start);
        drag.release();
        ASSERT_EQ(stack().count(), 1);
        EXPECT_EQ(stack().text(0), QString::fromStdString("Modify " + node->name() + " beam shape"));
        const auto end = nodeEdge();
        if (r.forward > 0) {
            const double distance = std::hypot(r.forward, r.up);
            EXPECT_NEAR(end.first, std::asin(r.up / distance), 0.02);
            EXPECT_NEAR(end.second, distance, 0.1);
        } else {
            // Behind the array: as short as the beam allowed at the angle it
            // held when the drag began.
            EXPECT_LT(end.second, start.second);
            EXPECT_NEAR(end.second, 1.4 / std::cos(start.first), 1e-6);
        }
        EXPECT_NEAR(entityEdge().first, end.first, 1e-12);
        EXPECT_NEAR(entityEdge().second, end.second, 1e-12);
        const ArrayRecord after = recordOf(f, node);
        stack().undo();
        EXPECT_TRUE(same(recordOf(f, node), before));
        stack().redo();
        EXPECT_TRUE(same(recordOf(f, node), after));
        stack().undo();
    }

    // Pressed and released without a move, or dragged on a locked array: no step.
    stack().clear();
    EdgeDrag still{f, adorner, 12};
    still.press();
    still.release();
    EXPECT_EQ(stack().count(), 0);
    f.adapter->SetBoolValue(node, BoundProperty::Entity_Lock, true, false);
    const ArrayRecord locked = recordOf(f, node);
    auto previewOf = [&] {
        const view::Beam& b = entity->beam(0);
        return std::vector<double>{b.bottomFrontAngle(), b.bottomFrontDistance(), b.steering(), b.spreading()};
    };
    const std::vector<double> lockedBeam = previewOf();
    auto beamKept = [&] { return previewOf() == lockedBeam; };
    EdgeDrag refused{f, adorner, 12};
    refused.press();
    refused.move(12.0, -4.0);
    // Not even the preview follows the mouse.
    EXPECT_TRUE(beamKept());
    refused.release();
    EXPECT_TRUE(beamKept());
    EXPECT_EQ(stack().count(), 0);
    EXPECT_TRUE(same(recordOf(f, node), locked));
}
