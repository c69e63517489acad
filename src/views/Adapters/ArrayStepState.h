#pragma once

#include "src/data/PropertyMap.h"
#include "src/data/Scene/BeamSpeakerClusterNode.h"

#include <vector>

namespace quanvel {

// Everything of one array that an edit can change, the engine's own
// consequences included: an edit of a beam or of the modules may lower the
// array's gain to its new maximum, and only the whole state brings that back.
class ArrayStepState
{
public:
    static ArrayStepState of(const BeamSpeakerClusterNode& array);

    // The engine's side of the state put back: beam count, each beam's shape,
    // throw, smoothing and gain, then the array's gain, delay and mute. The
    // beams go first, since they set the limit the gain is kept within. The
    // modules and the aim are the edit's own replay.
    void restoreEngine(BeamSpeakerClusterNode& array) const;

    // The same saved form and every engine value equal within the float tolerance.
    bool sameAs(const ArrayStepState& other) const;

    int modules() const { return moduleCount; }

private:
    PropertyMap saved;
    std::vector<BeamSpeakerClusterNode::BeamData> beams;
    // Gain, delay, pitch, yaw and the placement's matrix, then each beam's numbers.
    std::vector<double> values;
    int moduleCount = 0;
    bool muted = false;
};

} // namespace quanvel
