// Base bodies of the frame's operations whose full behaviour comes with the
// zoom, adorner, selection, theme and loading code. Each does the least that
// keeps the adapter's own state consistent, and is replaced, body by body, by
// the file that builds the behaviour.
#include "src/views/Adapters/ModelAdapter.h"

#include "src/data/Project/ProjectDefinition.h"
#include "src/views/Render/VenueView3D.h"

namespace quanvel {

// The SPL map adapter refreshes the map's visibility here once it is wired in.
void ModelAdapter::RefreshSplVisibility(const Node::Ptr&) {}

} // namespace quanvel
