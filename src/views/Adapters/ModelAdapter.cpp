#include "src/views/Adapters/ModelAdapter.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Undo/IterativeUndoOperation.h"
#include "src/data/Undo/UndoManager.h"
#include "src/views/Adapters/PlacementTracker.h"
#include "src/views/GridControl/IBindablePropertyUpdater.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"

#include <QUndoStack>

namespace quanvel {

namespace {
constexpr int kAnimationIntervalMs = 33;

// The hidden undo or redo action of the process-wide stack.
QAction* makeHiddenAction(QAction* action)
{
    CheckAlloc(action);
    action->setVisible(false);
    return action;
}
} // namespace

ModelAdapter::ModelAdapter(EntitySelectionControl* list, QObject* tab)
    : AdapterBase(tab), entityList(list), shortcuts(tab)
{
    links.Clear();
    if (entityList) {
        entityList->setEntityChangeListener(this);
        entityList->setEntitySelectionListener(this);
    }
    connect(&ProjectDefinition::instance().settings(), &ProjectSettings::zoomIsPairedChanged, this,
            &ModelAdapter::onZoomPairedChanged, Qt::AutoConnection);
    placement = std::make_unique<PlacementTracker>();
    animations.start(kAnimationIntervalMs);

    QUndoStack* stack = UndoManager::Instance().Stack();
    undoAction = makeHiddenAction(stack->createUndoAction(this, QString()));
    redoAction = makeHiddenAction(stack->createRedoAction(this, QString()));
    // A replayed step ends here, also when the last item of its run was
    // refused and never came.
    connect(stack, &QUndoStack::indexChanged, this, [this] {
        if (runHold)
            EndRun();
    });
    RegisterShortcuts();
}

// Members go in reverse declaration order: the drag operation logs when it
// was never committed; the actions go with the QObject base.
ModelAdapter::~ModelAdapter() = default;

// ---- Base bodies of the virtual operations ---------------------------------

bool ModelAdapter::AllowSelection(const std::vector<Id>&, const std::vector<Id>&, bool)
{
    return true;
}

void ModelAdapter::HandleSelectionChanged(const std::vector<Id>&, const std::vector<Id>&) {}

bool ModelAdapter::CanDragHorizontally(const view::EntityPtr&, std::uint64_t)
{
    return true;
}

bool ModelAdapter::CanDragVertically(const view::EntityPtr&, std::uint64_t)
{
    return true;
}

bool ModelAdapter::IsNodeLocked(const Node::Ptr&)
{
    return false;
}

void ModelAdapter::SetNodeLocked(const Node::Ptr&, bool) {}

QString ModelAdapter::ItemBaseName(const Node::Ptr&)
{
    return QStringLiteral("unspecified item name");
}

// ---- Views -----------------------------------------------------------------

void ModelAdapter::SetPlanView(view::VenueView3D* view)
{
    if (!view)
        return;
    planView = view;
    AttachMouseHandler(view);
    activeView = view;
    onZoomPairedChanged(SettingsTab());
}

void ModelAdapter::SetSideView(view::VenueView3D* view)
{
    if (!view)
        return;
    sideView = view;
    AttachMouseHandler(view);
    onZoomPairedChanged(SettingsTab());
}

void ModelAdapter::SetGridValue(const QString& propertyName, const QVariant& value)
{
    if (toolbarUpdater)
        toolbarUpdater->updateBoundPropertyValue(propertyName, value);
}

} // namespace quanvel
