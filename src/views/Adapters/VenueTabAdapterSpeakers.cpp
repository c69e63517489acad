// The loudspeaker tab's arrays, shown in the venue views as context: they get
// entities but no list row, are never selected and stay in the model when
// their entities go.
#include "src/views/Adapters/VenueTabAdapter.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/data/Scene/TreeIter.h"

#include <QScopedValueRollback>

#include <set>
#include <vector>

namespace quanvel {

namespace {

bool isArray(const Node::Ptr& node)
{
    return std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node) != nullptr;
}
} // namespace

void VenueTabAdapter::handleSpeakersChanged()
{
    ReloadSpeakers();
}

void VenueTabAdapter::ReloadSpeakers()
{
    const QScopedValueRollback<bool> rebuilding(loading, true);
    RemoveSpeakerEntities();
    const Node::Ptr& root = ProjectDefinition::instance().venue().root();
    if (!root) {
        TidewellLogger::instance().log(LogLevel::Error, "Missing root node in load venue");
        return;
    }
    std::vector<Node::Ptr> arrays;
    for (TreeIterT<Node::Ptr> it(root); !it.atEnd(); it.next())
        if (isArray(it.current()))
            arrays.push_back(it.current());
    for (const Node::Ptr& array : arrays)
        AddNode(array, false, false, true, Only);
}

void VenueTabAdapter::RemoveSpeakerEntities()
{
    const std::set<Node::Ptr> linked = links.All().nodes;
    for (const Node::Ptr& node : linked)
        if (isArray(node))
            RemoveNode(node, false, true, false, Only);
}

} // namespace quanvel
