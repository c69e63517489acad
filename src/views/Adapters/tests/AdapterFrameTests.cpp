#include "src/views/Adapters/tests/TestAdapter.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Render/VenueView3D.h"
#include "testing/FreshProject.h"
#include "testing/LogCapture.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace quanvel;
using namespace quanvel::test;

// What the tabs and the later parts rely on right after construction.
TEST(AdapterFrame, ConstructionStateAndBaseAnswers)
{
    freshProject();
    QWidget tab;
    EntitySelectionControl list(0, QStringLiteral("VenueTab"), &tab);
    auto* adapter = new TestAdapter(&list, &tab);

    EXPECT_EQ(adapter->parent(), &tab);
    EXPECT_EQ(adapter->PlanZoomLevel(), 100.0);
    EXPECT_EQ(adapter->SideZoomLevel(), 100.0);
    EXPECT_TRUE(adapter->IsZoomPaired());
    EXPECT_EQ(adapter->Selection().CountSelected(), 0);
    EXPECT_TRUE(adapter->Views().empty());
    EXPECT_EQ(adapter->PlanView(), nullptr);
    EXPECT_EQ(adapter->ActiveView(), nullptr);
    EXPECT_TRUE(adapter->Links().All().nodes.empty());
    EXPECT_TRUE(adapter->IsDayTheme());
    EXPECT_EQ(adapter->toolbarUpdater, nullptr);
    EXPECT_EQ(adapter->splAdapter, nullptr);
    ASSERT_NE(adapter->UndoAction(), nullptr);
    ASSERT_NE(adapter->RedoAction(), nullptr);
    EXPECT_FALSE(adapter->UndoAction()->isVisible());
    EXPECT_FALSE(adapter->RedoAction()->isVisible());
    EXPECT_EQ(adapter->UndoAction()->parent(), adapter);
    EXPECT_TRUE(adapter->Animations().isRunning());
    EXPECT_EQ(adapter->Animations().interval(), 33);

    EXPECT_EQ(adapter->ItemBaseName(nullptr), QStringLiteral("unspecified item name"));
    EXPECT_FALSE(adapter->IsNodeLocked(nullptr));
    EXPECT_TRUE(adapter->CanDragHorizontally(nullptr, 0));
    EXPECT_TRUE(adapter->CanDragVertically(nullptr, 0));
    EXPECT_TRUE(adapter->AllowSelection({}, {1}, true));

    // Null views change nothing.
    adapter->SetPlanView(nullptr);
    adapter->SetSideView(nullptr);
    EXPECT_TRUE(adapter->Views().empty());
    EXPECT_EQ(adapter->ActiveView(), nullptr);

    // The plan view becomes the active one; the side view does not take over.
    view::VenueView3D plan(&tab);
    view::VenueView3D side(&tab);
    adapter->SetPlanView(&plan);
    adapter->SetSideView(&side);
    EXPECT_EQ(adapter->Views(), (std::vector<view::VenueView3D*>{&plan, &side}));
    EXPECT_EQ(adapter->PlanView(), &plan);
    EXPECT_EQ(adapter->SideView(), &side);
    EXPECT_EQ(adapter->ActiveView(), &plan);

    // The list's events reach this adapter: a typed name becomes one step.
    auto node = adapter->AddSurface("Stage");
    EXPECT_TRUE(plan.containsEntity(adapter->Links().EntityForNode(node)));
    EXPECT_EQ(adapter->Links().ViewsForId(node->id()), (std::set<view::VenueView3D*>{&plan, &side}));
    PropertyValueKind kind = Text;
    list.onPropertyValueChanged(QString::number(node->id()) + QStringLiteral(";Entity_Name"), kind,
                                QStringLiteral("Floor"));
    EXPECT_EQ(node->name(), "Floor");
    EXPECT_EQ(UndoManager::Instance().Stack()->count(), 1);

    // The tab deletes its adapter; the stack keeps a command that now does nothing.
    delete adapter;
    UndoManager::Instance().Stack()->undo();
    EXPECT_EQ(node->name(), "Floor");
    freshProject();
}

// The toolkit's undo and redo actions drive the process-wide stack.
TEST(AdapterFrame, HiddenActionsUndoAndRedoTheStack)
{
    freshProject();
    QWidget tab;
    TestAdapter adapter(nullptr, &tab);
    auto node = adapter.AddSurface("Stage");

    // Without a list nothing is registered and list updates do nothing.
    adapter.SetBoolValue(node, BoundProperty::Entity_Transparency, true, true);
    EXPECT_TRUE(node->isTransparent());
    adapter.UndoAction()->trigger();
    EXPECT_FALSE(node->isTransparent());
    adapter.RedoAction()->trigger();
    EXPECT_TRUE(node->isTransparent());
    EXPECT_EQ(adapter.valueEvents, 0);
    freshProject();
}

// A tab that is not a widget cannot own the shortcuts: construction fails
// with the allocation check, logged.
TEST(AdapterFrame, TabThatIsNotAWidgetFailsConstruction)
{
    QObject notAWidget;
    LogCapture log;
    EXPECT_THROW(TestAdapter(nullptr, &notAWidget), std::exception);
    const auto texts = log.texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.find("Expected resource not created or set properly") != std::string::npos;
    }));
}
