/*
 * Keeps one process-wide clipboard, built on first use; Set replaces the snapshots and the cut
 * flag together.
 */
#include "src/views/Adapters/NodeClipboard.h"

namespace quanvel {

NodeClipboard& NodeClipboard::Instance()
{
    static NodeClipboard clipboard;
    return clipboard;
}

void NodeClipboard::Set(const std::vector<NodeSnapshot>& list, int cut)
{
    snapshots = list;
    cutFlag = cut;
}

} // namespace quanvel
