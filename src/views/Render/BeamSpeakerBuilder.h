#pragma once

#include "src/views/Render/BeamSpeakerEntity.h"

#include <memory>

namespace quanvel {
class Node;
class BeamSpeakerClusterNode;
namespace acoustics {
class BeamConstraints;
}
} // namespace quanvel

namespace quanvel::view {

// The drawable of a beam-steered array node, outlined by its first module's
// loudspeaker model; empty when the node is no such array, has no module or
// the model has no outline.
std::shared_ptr<BeamSpeakerEntity> MakeBeamSpeakerEntity(const std::shared_ptr<Node>& node);

// Copies the array's pose, flags, counts, note, gain, delay and beams into the
// entity. The views draw at most two beams: further engine beams are left
// out (and reported once per entity).
void UpdateBeamSpeakerEntity(const std::shared_ptr<BeamSpeakerClusterNode>& node,
                             const std::shared_ptr<BeamSpeakerEntity>& entity);

// The bottom area of a spiral ("Raked Floor") beam, from the engine.
void UpdateBeamBoundingArea(const std::shared_ptr<acoustics::BeamConstraints>& constraints,
                            const std::shared_ptr<BeamSpeakerEntity>& entity, int beam);

// Fill colours of a loudspeaker entity for the Day or Night theme.
void ApplySpeakerEntityTheme(const std::shared_ptr<Entity>& entity, bool day);

} // namespace quanvel::view
