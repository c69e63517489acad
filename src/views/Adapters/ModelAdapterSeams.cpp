// Base bodies of the frame's operations whose full behaviour comes with the
// zoom, adorner, selection, theme and loading code. Each does the least that
// keeps the adapter's own state consistent, and is replaced, body by body, by
// the file that builds the behaviour.
#include "src/views/Adapters/ModelAdapter.h"

#include "src/data/Project/ProjectDefinition.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Render/VenueView3D.h"

namespace quanvel {

// A map shows only while its surface does. Every surface and array the tab
// adapters know has a map, so a node without one is worth the SPL adapter's
// error line; the refusal of a locked item changes nothing and the recount is
// harmless.
void ModelAdapter::RefreshSplVisibility(const Node::Ptr& node)
{
    if (splAdapter)
        splAdapter->HandleEntityVisibility(node);
}

} // namespace quanvel
