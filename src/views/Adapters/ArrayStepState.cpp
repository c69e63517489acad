/*
 * Snapshots an array for undo: the saved property map, module count, mute, each beam's data and a
 * flat list of numbers. restoreEngine writes the engine's part back, and sameAs compares two
 * snapshots to tell whether an edit changed anything.
 */
#include "src/views/Adapters/ArrayStepState.h"

#include "src/math/FloatCompare.h"

#include <algorithm>

namespace quanvel {

ArrayStepState ArrayStepState::of(const BeamSpeakerClusterNode& array)
{
    ArrayStepState s;
    array.getProperties(s.saved);
    s.moduleCount = array.childCount();
    s.muted = array.isMuted();
    // restoreEngine reads gain from index 0 and delay from index 1. The list holds 4 values, then
    // 16 for the matrix, then 9 per beam, so two beams make 38.
    s.values = {array.getGain(), array.getDelay(), array.getPitch(), array.getZRotation()};
    const math::Matrix4T& m = array.localTransform();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            s.values.push_back(m(r, c));
    for (unsigned b = 0; b < array.getBeamCount(); ++b) {
        const auto data = array.makeBeamData(b);
        // A beam without data is left out, so beams may be shorter than the array's beam count.
        if (!data)
            continue;
        s.beams.push_back(*data);
        s.values.insert(s.values.end(),
                        {double(data->algorithm), data->gain, data->topRearDistance, data->topRearAngle,
                         data->bottomFrontDistance, data->bottomFrontAngle, data->steering, data->spreading,
                         double(data->smoothing)});
    }
    return s;
}

void ArrayStepState::restoreEngine(BeamSpeakerClusterNode& array) const
{
    // One beam added or removed per call.
    for (int step = 0; step < 2 && array.getBeamCount() != beams.size(); ++step)
        array.setBeamCount(static_cast<unsigned>(beams.size()));
    // Guards against a beam count still differing after two steps.
    const unsigned count = std::min<unsigned>(array.getBeamCount(), static_cast<unsigned>(beams.size()));
    for (unsigned b = 0; b < count; ++b) {
        const BeamSpeakerClusterNode::BeamData& data = beams[b];
        // The algorithm is changed only when it differs, and before that beam's data and gain are
        // applied.
        if (array.getAlgorithm(b) != data.algorithm)
            array.setAlgorithm(b, data.algorithm);
        array.applyBeamData(b, std::make_shared<BeamSpeakerClusterNode::BeamData>(data));
        array.setBeamGain(b, data.gain);
    }
    array.setGain(values[0]);
    array.setDelay(values[1]);
    array.setMuted(muted);
}

bool ArrayStepState::sameAs(const ArrayStepState& other) const
{
    // Cheap checks first; a different list size means a different number of beams.
    if (saved != other.saved || moduleCount != other.moduleCount || muted != other.muted ||
        values.size() != other.values.size())
        return false;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!math::AlmostEqual(values[i], other.values[i]))
            return false;
    return true;
}

} // namespace quanvel
