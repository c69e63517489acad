#pragma once

#include "acoustics/beams/BeamSteer.h"
#include "acoustics/beams/TransducerFilter.h"
#include "acoustics/core/Node.h"
#include "acoustics/core/Placement.h"
#include "src/math/BBoxT.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace quanvel::acoustics {

class BOM;
class HardwareComponent;

// One line array as the rest of the system sees it: one to three modules
// stacked through their connection points, up to two steered beams, and the
// array-wide mute, gain (dB), delay (ms) and placement. Every operation takes
// the cluster lock unless it says otherwise.
class LoudspeakerCluster : public Placement, public Node
{
public:
    ~LoudspeakerCluster() override = default;

    virtual std::uint64_t getComponentCount() const = 0;
    virtual void removeComponentAt(std::uint64_t index) = 0;
    virtual void removeComponent(const std::shared_ptr<HardwareComponent>& component) = 0;
    virtual bool canConnectComponent(const std::shared_ptr<HardwareComponent>& component) = 0;
    virtual bool connectComponent(const std::shared_ptr<HardwareComponent>& component) = 0;
    virtual void setMuted(bool muted) = 0;
    virtual bool isMuted() const = 0;
    virtual void toggleMuted() = 0;
    // Answers the gain actually set, in dB.
    virtual double setGain(double gainDb) = 0;
    virtual double getGain() const = 0;
    virtual double getGainHeadroom() const = 0;
    // Answers the delay actually set, in milliseconds.
    virtual double setDelay(double delayMs) = 0;
    virtual double getDelay() const = 0;
    virtual bool supportsBeamSteering() const = 0;
    virtual bool addBeamSteer(const std::shared_ptr<BeamSteer>& beam) = 0;
    virtual bool setBeamSteerAt(const std::shared_ptr<BeamSteer>& beam, std::uint64_t index) = 0;
    virtual void removeBeamSteerAt(std::uint64_t index) = 0;
    virtual void removeBeamSteer(const std::shared_ptr<BeamSteer>& beam) = 0;
    virtual void removeAllBeamSteers() = 0;
    virtual std::shared_ptr<BeamSteer> getBeamSteerAt(std::uint64_t index) const = 0;
    virtual std::uint64_t getBeamSteerCount() const = 0;
    virtual std::uint32_t getMaxBeamSteers() const = 0;
    virtual std::vector<int> getSupportedAlgorithms() const = 0;
    // Per module, one FIR filter per transformer channel, realising the beams.
    virtual std::vector<std::vector<TransducerFilter>> getTransducerFilters() const = 0;
    // Derived data, read without the cluster lock, except the box, which the
    // calculation jobs read while modules change: it is copied under the lock.
    virtual const BOM& getBOM() const = 0;
    virtual double getComponentTotal() const = 0;
    virtual math::BBox getBoundingBox() const = 0;
    virtual double getHeight() const = 0;
    virtual double getWidth() const = 0;
    virtual double getDepth() const = 0;

protected:
    mutable std::recursive_timed_mutex m_clusterLock;
};

} // namespace quanvel::acoustics
