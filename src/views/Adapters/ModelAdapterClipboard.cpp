// Copy, cut and paste of the selected items through the shared node
// clipboard: copies are snapshots of the nodes, and a paste makes new nodes
// from them, with new names, on free spots, as one undo step.
#include "src/views/Adapters/ModelAdapter.h"

#include "src/data/Scene/NodeFactory.h"
#include "src/data/Scene/PhysicalNode.h"
#include "src/data/Undo/UndoManager.h"
#include "src/views/Adapters/NodeClipboard.h"
#include "src/views/Adapters/PlacementTracker.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"

namespace quanvel {

NodeSnapshot ModelAdapter::SnapshotNode(const Node& node)
{
    NodeSnapshot snapshot;
    snapshot.typeName = node.typeName();
    node.getProperties(snapshot.properties);
    for (const Node::Ptr& child : node.children())
        snapshot.children.push_back(SnapshotNode(*child));
    return snapshot;
}

Node::Ptr ModelAdapter::RestoreNode(const NodeSnapshot& snapshot)
{
    // The factory and the property readers report what they cannot make.
    Node::Ptr node = NodeFactory::create(snapshot.typeName, snapshot.properties);
    if (!node)
        return nullptr;
    for (const NodeSnapshot& child : snapshot.children) {
        if (Node::Ptr restored = RestoreNode(child))
            node->addChild(restored);
    }
    node->onLoaded();
    return node;
}

QString ModelAdapter::UniqueCopyName(const QString& name) const
{
    if (!FindNodeByName(name.toStdString(), 0))
        return name;
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("Copy %1 of %2").arg(n).arg(name);
        if (!FindNodeByName(candidate.toStdString(), 0))
            return candidate;
    }
}

void ModelAdapter::CopySelected(bool skipLocked, int cutFlag)
{
    std::vector<NodeSnapshot> snapshots;
    for (Id id : selection.Selected()) {
        const Node::Ptr node = links.NodeForId(id);
        if (!node || (skipLocked && IsNodeLocked(node)))
            continue;
        snapshots.push_back(SnapshotNode(*node));
    }
    // Also when nothing was taken: copying an empty selection empties it.
    NodeClipboard::Instance().Set(snapshots, cutFlag);
}

void ModelAdapter::Paste()
{
    const NodeClipboard& clipboard = NodeClipboard::Instance();
    const std::vector<NodeSnapshot> snapshots = clipboard.Get();
    const bool cut = clipboard.IsCut() != 0;
    if (snapshots.empty())
        return;

    const EntitySelectionControl::Batch rows(entityList);
    bool macro = false;
    std::vector<Node::Ptr> placed;
    for (const NodeSnapshot& snapshot : snapshots) {
        const Node::Ptr node = RestoreNode(snapshot);
        // Both tabs share the clipboard; each pastes only its own kinds.
        if (!node || !CanPaste(node))
            continue;
        if (!macro && snapshots.size() > 1) {
            UndoManager::Instance().BeginMacro(QStringLiteral("Paste"));
            macro = true;
        }
        SetNodeLocked(node, false);
        if (std::dynamic_pointer_cast<PhysicalNode>(node))
            placed.push_back(node);
        else
            AddNode(node, true, true, true, Only);
        const QString name = UniqueCopyName(QString::fromStdString(node->name()));
        if (name.toStdString() != node->name())
            node->setName(name.toStdString());
    }

    if (placement && planView && !placed.empty()) {
        view::Viewport& viewport = planView->viewport();
        viewport.UpdateBoundingBox();
        placement->Place(placed, IsMetricUnits(), viewport.visibleBox(),
                         cut ? PlacementTracker::kOwnHeightAfterCut : PlacementTracker::kOwnHeightAfterCopy, true);
    }
    for (std::size_t i = 0; i < placed.size(); ++i)
        AddNode(placed[i], true, true, false, PositionInRun(i, placed.size()));

    std::vector<view::EntityPtr> pasted;
    for (const Node::Ptr& node : placed) {
        view::EntityPtr entity = links.EntityForId(node->id());
        if (entity && IsSelectable(entity))
            pasted.push_back(entity);
    }
    if (!pasted.empty())
        SetSelection(true, pasted, true, false);

    if (macro)
        UndoManager::Instance().EndMacro();
}

} // namespace quanvel
