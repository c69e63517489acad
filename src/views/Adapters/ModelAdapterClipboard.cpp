// Copy, cut and paste of the selected items through the shared node
// clipboard: copies are snapshots of the nodes, and a paste makes new nodes
// from them, with new names, on free spots, as one undo step.
#include "src/views/Adapters/ModelAdapter.h"

#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/NodeFactory.h"
#include "src/data/Scene/PhysicalNode.h"
#include "src/data/Scene/TreeIter.h"
#include "src/data/Undo/UndoManager.h"
#include "src/views/Adapters/NodeClipboard.h"
#include "src/views/Adapters/PlacementTracker.h"
#include "src/views/Adapters/WaitCursor.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/BaseComponents/EntitySelectionControl.h"

#include <string>
#include <unordered_set>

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

namespace {
// The names of the venue's nodes, each as often as it is used: a paste names
// every copy, and looking each name up in the tree walks the whole venue.
using NameCount = std::unordered_multiset<std::string>;

NameCount venueNames()
{
    NameCount names;
    if (const Node::Ptr root = ProjectDefinition::instance().venue().root())
        for (TreeIterT<Node::Ptr> it(root); !it.atEnd(); it.next())
            names.insert(it.current()->name());
    return names;
}

void countSubtree(NameCount& names, const Node::Ptr& node)
{
    for (TreeIterT<Node::Ptr> it(node); !it.atEnd(); it.next())
        names.insert(it.current()->name());
}

QString uniqueCopyName(const QString& name, const NameCount& names)
{
    if (names.count(name.toStdString()) == 0)
        return name;
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("Copy %1 of %2").arg(n).arg(name);
        if (names.count(candidate.toStdString()) == 0)
            return candidate;
    }
}
} // namespace

QString ModelAdapter::UniqueCopyName(const QString& name) const
{
    return uniqueCopyName(name, venueNames());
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

    const WaitCursor busy(WaitCursor::isLong(snapshots.size()));
    const EntitySelectionControl::Batch rows(entityList);
    bool macro = false;
    std::vector<Node::Ptr> placed;
    // Kept as the venue changes below.
    NameCount names = venueNames();
    const Node::Ptr root = ProjectDefinition::instance().venue().root();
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
        const bool inVenue = root && node->parent() == root;
        if (inVenue)
            countSubtree(names, node);
        const QString name = uniqueCopyName(QString::fromStdString(node->name()), names);
        if (name.toStdString() != node->name()) {
            if (inVenue) {
                names.erase(names.find(node->name()));
                names.insert(name.toStdString());
            }
            node->setName(name.toStdString());
        }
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
