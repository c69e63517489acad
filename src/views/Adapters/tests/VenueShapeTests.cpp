// Reshaping, moving and turning surfaces of the venue tab: typed panel values
// and view drags become one constrained, undoable step that reaches node,
// entity, panel and SPL map alike; refused proposals change nothing and put
// the old values back into the panel.
#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/data/Scene/LoudspeakerNode.h"
#include "src/data/Settings/AppSettings.h"
#include "src/data/Settings/UnitSettings.h"
#include "src/math/tests/Angles.h"
#include "src/views/Adapters/tests/SurfaceCorners.h"
#include "src/views/Adapters/tests/VenueEngineFixture.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Render/ListenerPlaneAdorner.h"
#include "src/views/Render/QuadAdornerEntity.h"
#include "src/views/Render/SpeakerEntity.h"
#include "testing/LogCapture.h"
#include "testing/Loudspeakers.h"
#include "testing/UndoStack.h"

#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace quanvel;
using namespace quanvel::test;

namespace {

constexpr int kOnly = 3;
constexpr int kFirst = 0;
constexpr int kLast = 1;

const Corners kStandard = {{{0, 5, 0}, {15, 5, 0}, {15, -5, 0}, {0, -5, 0}}};

// What the model stores and what the views draw of one surface.
struct SurfaceState
{
    PropertyMap properties;
    Corners entityLocal;
    Corners entityWorld;
    double entityRotation;
};

SurfaceState stateOf(const std::shared_ptr<QuadNode>& node, const VenueAdapterUnderTest& adapter)
{
    SurfaceState s{};
    node->getProperties(s.properties);
    auto entity = adapter.SurfaceEntity(node);
    s.entityLocal = {entity->p1(), entity->p2(), entity->p3(), entity->p4()};
    s.entityWorld = worldCorners(*entity);
    s.entityRotation = entity->rotation();
    return s;
}

void expectSameState(const SurfaceState& a, const SurfaceState& b)
{
    EXPECT_EQ(a.properties, b.properties);
    EXPECT_TRUE(sameCorners(a.entityLocal, b.entityLocal));
    EXPECT_TRUE(sameCorners(a.entityWorld, b.entityWorld));
    EXPECT_NEAR(a.entityRotation, b.entityRotation, 1e-12);
}

struct ShapeCase
{
    const char* what;
    Corners start;
    math::Vec3 position;
    double rotation;
    const char* field;
    double value;
    // Empty when the edit is refused.
    const char* step;
    Corners world; // the world corners after the edit
    const char* shownField;
    double shownValue; // what the panel shows afterwards
};

} // namespace

// Each typed value is one step that undo and redo replay on node, entity,
// panel and map; a refused one records nothing and the panel shows the old
// value again.
TEST(VenueShape, TypedShapeValuesAreConstrainedStepsThatUndoAndRedo)
{
    const Corners wide = {{{0, 175, 0}, {15, 175, 0}, {15, -175, 0}, {0, -175, 0}}};
    const Corners shallow = {{{0, 5, 0}, {2, 5, 0}, {2, -5, 0}, {0, -5, 0}}};
    const double quarter = kPi / 2;
    const std::vector<ShapeCase> cases = {
        {"front width 20", kStandard, {}, 0, "Quad_FrontWidth", 20, "Move points Surface 1",
         {{{0, 10, 0}, {15, 5, 0}, {15, -5, 0}, {0, -10, 0}}}, "Quad_FrontWidth", 20},
        {"P1X 2 moves the front edge", kStandard, {}, 0, "Quad_P1X", 2, "Move points Surface 1",
         {{{2, 5, 0}, {15, 5, 0}, {15, -5, 0}, {2, -5, 0}}}, "Quad_P0X", 2},
        {"P1Y 7 moves P1 alone", kStandard, {}, 0, "Quad_P1Y", 7, "Move points Surface 1",
         {{{0, 7, 0}, {15, 5, 0}, {15, -5, 0}, {0, -5, 0}}}, "Quad_P0Y", 1},
        {"position", kStandard, {}, 0, "Quad_P0Y", 3, "Move points Surface 1",
         {{{0, 8, 0}, {15, 8, 0}, {15, -2, 0}, {0, -2, 0}}}, "Quad_P1Y", 8},
        {"back height", kStandard, {}, 0, "Quad_BackHeight", 2, "Move points Surface 1",
         {{{0, 5, 0}, {15, 5, 2}, {15, -5, 2}, {0, -5, 0}}}, "Quad_P3Z", 2},
        {"depth 0", kStandard, {}, 0, "Quad_BackDepth", 0, "Move points Surface 1",
         {{{0, 5, 0}, {0, 5, 0}, {0, -5, 0}, {0, -5, 0}}}, "Quad_BackDepth", 0},
        {"depth past the front stops at the front", kStandard, {}, 0, "Quad_BackDepth", -5, "Move points Surface 1",
         {{{0, 5, 0}, {0, 5, 0}, {0, -5, 0}, {0, -5, 0}}}, "Quad_BackDepth", 0},
        {"corner of a surface turned a quarter", kStandard, {}, quarter, "Quad_P1Y", 2, "Move points Surface 1",
         {{{-5, 2, 0}, {-5, 15, 0}, {5, 15, 0}, {5, 2, 0}}}, "Quad_P0Y", 2},
        {"width 400 refused", kStandard, {}, 0, "Quad_FrontWidth", 400, nullptr, kStandard, "Quad_FrontWidth", 10},
        {"350 wide narrowed", wide, {}, 0, "Quad_FrontWidth", 340, "Move points Surface 1",
         {{{0, 170, 0}, {15, 175, 0}, {15, -175, 0}, {0, -170, 0}}}, "Quad_FrontWidth", 340},
        {"350 wide widened refused", wide, {}, 0, "Quad_FrontWidth", 360, nullptr, wide, "Quad_FrontWidth", 350},
        {"moved out of the venue refused", kStandard, {}, 0, "Quad_P0X", 990, nullptr, kStandard, "Quad_P0X", 0},
        {"to the venue limit accepted", kStandard, {}, 0, "Quad_P0X", 985, "Move points Surface 1",
         {{{985, 5, 0}, {1000, 5, 0}, {1000, -5, 0}, {985, -5, 0}}}, "Quad_P2X", 1000},
        {"rotation", kStandard, {}, kPi / 6, "Quad_Rotation", quarter, "Rotate Surface 1",
         {{{-5, 0, 0}, {-5, 15, 0}, {5, 15, 0}, {5, 0, 0}}}, "Quad_Rotation", quarter},
        {"rotation out of the venue refused", shallow, {997, 0, 0}, 0, "Quad_Rotation", quarter, nullptr,
         {{{997, 5, 0}, {999, 5, 0}, {999, -5, 0}, {997, -5, 0}}}, "Quad_Rotation", 0},
    };

    EngineVenueFixture f;
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        stack().clear();
        auto node = f.surface("Surface 1", c.start, c.position, c.rotation);
        f.activate(node);
        const SurfaceState before = stateOf(node, *f.adapter);
        ASSERT_TRUE(f.mapCoversSurface(node));

        f.panel.type(c.field, c.value);
        EXPECT_TRUE(sameCorners(worldCorners(*node), c.world));
        EXPECT_TRUE(sameCorners(worldCorners(*f.adapter->SurfaceEntity(node)), c.world));
        EXPECT_NEAR(f.panel.number(c.shownField), c.shownValue, 1e-6);
        if (!c.step) {
            EXPECT_EQ(stack().count(), 0);
            expectSameState(stateOf(node, *f.adapter), before);
            continue;
        }
        ASSERT_EQ(stack().count(), 1);
        EXPECT_EQ(stack().text(0).toStdString(), c.step);
        // The front-edge midpoint is the surface's local origin again.
        const math::Vec3 mid = (node->p1() + node->p4()) * 0.5;
        EXPECT_LT(mid.length(), 1e-9);
        const SurfaceState after = stateOf(node, *f.adapter);
        const bool flat = std::string(c.what).find("depth") == std::string::npos;
        if (flat) {
            EXPECT_TRUE(f.mapCoversSurface(node));
        }

        stack().undo();
        expectSameState(stateOf(node, *f.adapter), before);
        EXPECT_TRUE(sameCorners(worldCorners(*node), worldCorners(*f.adapter->SurfaceEntity(node))));
        EXPECT_TRUE(f.mapCoversSurface(node));
        stack().redo();
        expectSameState(stateOf(node, *f.adapter), after);
        EXPECT_EQ(stack().count(), 1);
        EXPECT_EQ(stack().index(), 1);
        if (flat) {
            EXPECT_TRUE(f.mapCoversSurface(node));
        }
    }
}

// A locked surface refuses reshaping, turning and moving without a step, a
// change or a word; its unlock is the one edit it accepts.
TEST(VenueShape, ALockedSurfaceRefusesSilently)
{
    EngineVenueFixture f;
    auto node = f.surface("Stage", kStandard);
    f.activate(node);
    node->setLocked(true);
    f.adapter->SurfaceEntity(node)->setLocked(true);
    const SurfaceState before = stateOf(node, *f.adapter);

    LogCapture log(LogLevel::Warning);
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"front width", [&] { f.adapter->ModifyShape(node, BoundProperty::Quad_FrontWidth, 20, true); }},
        {"corner", [&] { f.adapter->ModifyShape(node, BoundProperty::Quad_P1Y, 7, true); }},
        {"rotation", [&] { f.adapter->RotateQuad(node, 0.5, true, true); }},
        {"move",
         [&] {
             f.adapter->MoveNode(f.adapter->SurfaceEntity(node), {3, 0, 0}, true, true, kOnly);
         }},
        {"direct move",
         [&] {
             f.adapter->MoveNode(f.adapter->SurfaceEntity(node), {3, 0, 0}, false, true, kOnly);
         }},
    };
    for (const auto& [what, edit] : edits) {
        SCOPED_TRACE(what);
        edit();
        EXPECT_EQ(stack().count(), 0);
        expectSameState(stateOf(node, *f.adapter), before);
    }
    EXPECT_TRUE(log.texts().empty());

    // Typed into the panel, each value is refused and the field shows the
    // surface's own value again.
    f.adapter->UpdateEntityProperties(f.adapter->SurfaceEntity(node));
    for (const char* field : {"Quad_P1X", "Quad_FrontWidth", "Quad_Rotation", "Quad_ListenerHeight"}) {
        SCOPED_TRACE(field);
        const double own = f.panel.number(field);
        f.panel.type(field, own + 3);
        EXPECT_DOUBLE_EQ(f.panel.number(field), own);
    }
    EXPECT_EQ(stack().count(), 0);
    expectSameState(stateOf(node, *f.adapter), before);

    EXPECT_TRUE(f.adapter->CanModify(node, BoundProperty::Entity_Lock));
    EXPECT_FALSE(f.adapter->CanModify(node, BoundProperty::None));
    node->setLocked(false);
    f.adapter->SurfaceEntity(node)->setLocked(false);
    f.adapter->ModifyShape(node, BoundProperty::Quad_FrontWidth, 20, true);
    EXPECT_EQ(stack().count(), 1);
}

// The gate of every edit road, and what the views may pick, select and count.
TEST(VenueShape, TheKindRules)
{
    standardPackageLoaded();
    EngineVenueFixture f;
    auto open = f.surface("Open", kStandard);
    auto locked = f.surface("Locked", kStandard);
    locked->setLocked(true);
    auto hidden = f.surface("Hidden", kStandard);
    auto array = BeamSpeakerClusterNode::create(acoustics::createLoudspeakerCluster());
    auto plain = std::make_shared<Node>();

    for (int id : {0, 1, 2, 5, 10, 16}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(f.adapter->CanModify(open, id));
        EXPECT_EQ(f.adapter->CanModify(locked, id), id == BoundProperty::Entity_Lock);
        EXPECT_TRUE(f.adapter->CanModify(array, id));
        EXPECT_FALSE(f.adapter->CanModify(plain, id));
    }
    if (auto module = LoudspeakerNode::create(kModel)) {
        EXPECT_FALSE(f.adapter->CanModify(module, BoundProperty::None));
    }

    auto lockedEntity = f.adapter->SurfaceEntity(locked);
    lockedEntity->setLocked(true);
    auto hiddenEntity = f.adapter->SurfaceEntity(hidden);
    hiddenEntity->setVisible(false);
    EXPECT_TRUE(f.adapter->IsSelectable(f.adapter->SurfaceEntity(open)));
    EXPECT_FALSE(f.adapter->IsSelectable(lockedEntity));
    EXPECT_FALSE(f.adapter->IsSelectable(hiddenEntity));
    EXPECT_TRUE(f.adapter->IsHitTestable(lockedEntity));
    EXPECT_TRUE(f.adapter->IsHitTestable(hiddenEntity));
    EXPECT_TRUE(f.adapter->IsShown(lockedEntity));
    EXPECT_FALSE(f.adapter->IsShown(hiddenEntity));

    EXPECT_TRUE(f.adapter->IsKnownNode(open));
    EXPECT_TRUE(f.adapter->IsKnownNode(array));
    EXPECT_FALSE(f.adapter->IsKnownNode(plain));
    EXPECT_EQ(f.adapter->ItemBaseName(array), QStringLiteral("unspecified item name"));
    EXPECT_EQ(f.adapter->ItemBaseName(open), QStringLiteral("Surface"));

    // Adorners of surfaces only, told apart by kind.
    EXPECT_EQ(f.adapter->AdornerKind(nullptr), 0);
    auto handles = f.adapter->CreateAdorner(f.plan->viewport(), f.adapter->SurfaceEntity(open), 1000.0, false, 1);
    auto plane = f.adapter->CreateAdorner(f.side->viewport(), f.adapter->SurfaceEntity(open), 1000.0, true, 2);
    ASSERT_TRUE(std::dynamic_pointer_cast<view::QuadAdornerEntity>(handles));
    ASSERT_TRUE(std::dynamic_pointer_cast<view::ListenerPlaneAdorner>(plane));
    EXPECT_EQ(f.adapter->AdornerKind(handles), 1);
    EXPECT_EQ(f.adapter->AdornerKind(plane), 2);
    EXPECT_EQ(std::dynamic_pointer_cast<view::ListenerPlaneAdorner>(plane)->color(), QColor(119, 119, 119));
    EXPECT_FALSE(f.adapter->CreateAdorner(f.plan->viewport(), f.adapter->SurfaceEntity(open), 1000.0, false, 3));
    EXPECT_FALSE(f.adapter->CreateAdorner(f.plan->viewport(), handles, 1000.0, false, 1));

    // The centre of a turned, moved surface is its front-edge midpoint.
    auto turned = f.surface("Turned", {{{0, 2, 0}, {6, 4, 0}, {6, -4, 0}, {0, -2, 0}}}, {10, 20, 0}, kPi / 2);
    const math::Vec3 centre = f.adapter->EntityCenter(f.adapter->SurfaceEntity(turned));
    EXPECT_LT((centre - math::Vec3(10, 20, 0)).length(), 1e-9);
}

// Add makes "Surface n", the first free n, 15 m deep and 10 m wide (imperial
// 15.24 by 10.668 m), in the new-surface colour at the default ear height.
TEST(VenueShape, TheDefaultSurface)
{
    UnitSettings* units = AppSettings::instance().GetUnitSettings();
    ASSERT_NE(units, nullptr);
    struct DefaultCase
    {
        const char* what;
        MeasurementType units;
        std::vector<std::string> present;
        std::string name;
        double depth, width;
    };
    const std::vector<DefaultCase> cases = {
        {"empty metric venue", Metric, {}, "Surface 1", 15.0, 10.0},
        {"after Surface 1", Metric, {"Surface 1"}, "Surface 2", 15.0, 10.0},
        {"between 1 and 3", Metric, {"Surface 1", "Surface 3"}, "Surface 2", 15.0, 10.0},
        {"imperial", Imperial, {}, "Surface 1", 15.24, 10.668},
    };
    EngineVenueFixture f;
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        freshProject();
        ProjectDefinition::instance().settings().setDefaultEarHeight(1.35);
        units->setMeasurementUnits(c.units);
        for (const std::string& name : c.present)
            ProjectDefinition::instance().venue().root()->addChild(
                QuadNode::create(name, {}, {}, {}, {}, Qt::gray, 1.0, 0.0));

        auto node = std::dynamic_pointer_cast<QuadNode>(f.adapter->CreateDefaultNode());
        ASSERT_TRUE(node);
        EXPECT_EQ(node->name(), c.name);
        const double d = c.depth, w = c.width;
        EXPECT_TRUE(sameCorners({node->p1(), node->p2(), node->p3(), node->p4()},
                                {{{0, w / 2, 0}, {d, w / 2, 0}, {d, -w / 2, 0}, {0, -w / 2, 0}}}));
        EXPECT_EQ(node->color(), QColor(QStringLiteral("#ff8632")));
        EXPECT_TRUE(node->isTransparent());
        EXPECT_FALSE(node->isLocked());
        EXPECT_TRUE(node->isVisible());
        EXPECT_TRUE(node->isListenerHeightEnabled());
        EXPECT_DOUBLE_EQ(node->listenerHeight(), 1.35);
        EXPECT_EQ(node->rotationZ(), 0.0);
        EXPECT_EQ(node->parent(), nullptr); // placed and added by the caller
    }
    units->setMeasurementUnits(Metric);

    // Without a plan view there is nowhere to place it.
    QWidget tab;
    VenueTabAdapter bare(nullptr, &tab);
    LogCapture log;
    EXPECT_FALSE(bare.CreateDefaultNode());
    EXPECT_EQ(log.texts(), std::vector<std::string>{"No plan view"});
}

// A drag moves only the entity until release; the release puts it back and
// records the whole move as one step; a run of moves announces its change
// once, also when it is undone.
TEST(VenueShape, MovesPreviewThenRecordOneStep)
{
    EngineVenueFixture f;
    auto first = f.surface("Front", kStandard);
    auto second = f.surface("Back", kStandard, {0, 30, 0}, kPi / 2);
    auto firstEntity = f.adapter->SurfaceEntity(first);
    const Corners firstWorld = worldCorners(*first);

    // Preview: the entity follows, the node and the stack do not.
    f.adapter->MoveNode(firstEntity, {2, 1, 0}, false, false, kOnly);
    f.adapter->MoveNode(firstEntity, {3, 1, 0}, false, false, kOnly);
    EXPECT_TRUE(sameCorners(worldCorners(*first), firstWorld));
    EXPECT_LT((f.adapter->EntityCenter(firstEntity) - math::Vec3(5, 2, 0)).length(), 1e-9);
    EXPECT_EQ(stack().count(), 0);

    // Release: back to the start, then one recorded move.
    f.adapter->MoveNode(firstEntity, {-5, -2, 0}, false, false, kOnly);
    f.adapter->MoveNode(firstEntity, {5, 2, 0}, true, true, kOnly);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Move points Front"));
    Corners moved = firstWorld;
    for (math::Vec3& c : moved)
        c += math::Vec3(5, 2, 0);
    EXPECT_TRUE(sameCorners(worldCorners(*first), moved));
    EXPECT_TRUE(sameCorners(worldCorners(*firstEntity), moved));
    EXPECT_TRUE(f.mapCoversSurface(first));

    // A move that would take a corner out of the venue is refused whole.
    f.adapter->MoveNode(firstEntity, {996, 0, 0}, true, true, kOnly);
    EXPECT_EQ(stack().count(), 1);
    EXPECT_TRUE(sameCorners(worldCorners(*first), moved));

    // Two surfaces in one macro: entitiesChanged once each way.
    QSignalSpy changed(f.adapter.get(), &ModelAdapter::entitiesChanged);
    const Corners secondWorld = worldCorners(*second);
    UndoManager::Instance().BeginMacro(QStringLiteral("Move selected"));
    f.adapter->MoveNode(firstEntity, {0, -4, 0}, true, true, kFirst);
    f.adapter->MoveNode(f.adapter->SurfaceEntity(second), {0, -4, 0}, true, true, kLast);
    UndoManager::Instance().EndMacro();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stack().count(), 2);
    EXPECT_EQ(stack().text(1), QStringLiteral("Move selected"));
    Corners secondMoved = secondWorld;
    for (math::Vec3& c : secondMoved)
        c += math::Vec3(0, -4, 0);
    EXPECT_TRUE(sameCorners(worldCorners(*second), secondMoved));
    EXPECT_TRUE(f.mapCoversSurface(second));

    changed.clear();
    stack().undo();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(sameCorners(worldCorners(*first), moved));
    EXPECT_TRUE(sameCorners(worldCorners(*second), secondWorld));
    EXPECT_TRUE(f.mapCoversSurface(second));
}

// A project file can hold a surface whose transform cannot be inverted.
// Editing it must not throw out of the event handler: each edit is refused
// with one line naming the surface, and the project stays as stored.
TEST(VenueShape, ASurfaceWithASingularTransformRefusesEdits)
{
    EngineVenueFixture f;
    ASSERT_TRUE(ProjectDefinition::instance().load(QStringLiteral(QUANVEL_TEST_DATA_DIR "/singular_surface.at")));
    const Node::Ptr& root = ProjectDefinition::instance().venue().root();
    ASSERT_EQ(root->children().size(), 1u);
    auto node = std::dynamic_pointer_cast<QuadNode>(root->children().front());
    ASSERT_TRUE(node);
    f.adapter->Show(node);
    f.activate(node);
    auto entity = f.adapter->SurfaceEntity(node);
    PropertyMap stored;
    node->getProperties(stored);
    const math::Mat4 entityTransform = entity->transform();
    // The handles the selected surface shows in the plan view.
    const auto adorner = std::make_shared<view::QuadAdornerEntity>(&f.plan->viewport(), entity, 1000.0, false);

    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"typed width", [&] { f.panel.type("Quad_FrontWidth", 20); }},
        {"typed position", [&] { f.panel.type("Quad_P0X", 4); }},
        {"typed corner", [&] { f.panel.type("Quad_P2Z", 1); }},
        {"typed rotation", [&] { f.panel.type("Quad_Rotation", 0.5); }},
        {"corner handle drag", [&] { f.dragHandle(*f.plan, adorner, 2, {400, 250}, {0, -20}); }},
        {"rotate handle drag", [&] { f.dragHandle(*f.plan, adorner, 10, {400, 250}, {0, -20}); }},
        {"drag",
         [&] {
             f.adapter->MoveNode(entity, {1, 0, 0}, false, false, kOnly);
             f.adapter->MoveNode(entity, {1, 0, 0}, false, false, kOnly);
             f.adapter->MoveNode(entity, {-2, 0, 0}, false, false, kOnly);
             f.adapter->MoveNode(entity, {2, 0, 0}, true, true, kOnly);
         }},
    };
    for (const auto& [what, edit] : edits) {
        SCOPED_TRACE(what);
        LogCapture log(LogLevel::Warning);
        edit();
        expectRefusedOnce(log, *node, stored, *entity, entityTransform);
    }
    EXPECT_FALSE(ProjectDefinition::instance().isModified());
}

// The loudspeaker tab's arrays are context in the venue views: every change
// of that tab rebuilds their entities, read-only, without rows or steps.
TEST(VenueArrays, RebuiltReadOnlyOnEveryChangeOfTheLoudspeakerTab)
{
    REQUIRE_STANDARD_PACKAGE();
    EngineVenueFixture f;
    auto surface = f.surface("Stage", kStandard);
    const Node::Ptr& root = ProjectDefinition::instance().venue().root();
    std::vector<std::shared_ptr<BeamSpeakerClusterNode>> arrays;
    for (int i = 0; i < 3; ++i) {
        arrays.push_back(makeArray(1 + i));
        arrays.back()->setTransform(math::MakeTranslation(2.0 * i, 0, 3));
        root->addChild(arrays.back());
    }
    auto speakersIn = [](view::VenueView3D* v) {
        int n = 0;
        for (const view::EntityPtr& e : v->entities())
            if (dynamic_cast<const view::SpeakerEntity*>(e.get()))
                ++n;
        return n;
    };
    const int rows = f.list->rowCount();

    for (bool wasLoading : {false, true, false}) {
        SCOPED_TRACE(wasLoading);
        f.adapter->Loading() = wasLoading;
        f.adapter->handleSpeakersChanged();
        EXPECT_EQ(f.adapter->Loading(), wasLoading);
        EXPECT_EQ(speakersIn(f.plan), 3);
        EXPECT_EQ(speakersIn(f.side), 3);
        EXPECT_EQ(f.list->rowCount(), rows);
        EXPECT_EQ(stack().count(), 0);
        for (const auto& array : arrays) {
            view::EntityPtr entity = f.adapter->Links().EntityForNode(array);
            ASSERT_TRUE(entity);
            EXPECT_FALSE(f.adapter->IsSelectable(entity));
            EXPECT_FALSE(entity->isSelected());
            EXPECT_EQ(array->parent(), root); // the model keeps them
        }
    }

    // An array gone from the loudspeaker tab leaves the venue views with it.
    root->removeChildNode(arrays.back());
    f.adapter->handleSpeakersChanged();
    EXPECT_EQ(speakersIn(f.plan), 2);
    EXPECT_EQ(speakersIn(f.side), 2);
    EXPECT_FALSE(f.adapter->Links().EntityForNode(arrays.back()));
    EXPECT_TRUE(f.adapter->Links().EntityForNode(surface));
}
