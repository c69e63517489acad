#pragma once

#include "acoustics/beams/LoudspeakerCluster.h"
#include "acoustics/core/BandSpectrum.h"
#include "acoustics/core/PropChange.h"
#include "acoustics/core/PropChangeListener.h"
#include "acoustics/packages/BOM.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace quanvel::acoustics {

class BeamSteerImpl;
class Connection;

// The engine's line array. Keeps what follows from its modules (numbering,
// bill of materials, bounding box, component total) up to date, keeps every
// beam attached to exactly its current modules, turns the beams into per-band
// filters per transducer, and guards the array gain with a maximum computed
// from the module data and the beams' filters. Every change is raised on the
// array's own notifier after the array has acted on it.
class LoudspeakerClusterImpl : public LoudspeakerCluster, public PropChange, public PropChangeListener
{
public:
    // beam number -> module index -> transducer index -> filter
    using FilterMap =
        std::unordered_map<std::int64_t, std::unordered_map<std::int64_t, BandSpectrum>>;

    LoudspeakerClusterImpl();
    ~LoudspeakerClusterImpl() override;

    void setTransform(const math::Matrix4T& transform) override;

    std::uint64_t getComponentCount() const override;
    void removeComponentAt(std::uint64_t index) override;
    void removeComponent(const std::shared_ptr<HardwareComponent>& component) override;
    bool canConnectComponent(const std::shared_ptr<HardwareComponent>& component) override;
    bool connectComponent(const std::shared_ptr<HardwareComponent>& component) override;
    void setMuted(bool muted) override;
    bool isMuted() const override;
    void toggleMuted() override;
    double setGain(double gainDb) override;
    double getGain() const override;
    double getGainHeadroom() const override;
    double setDelay(double delayMs) override;
    double getDelay() const override;
    bool supportsBeamSteering() const override;
    bool addBeamSteer(const std::shared_ptr<BeamSteer>& beam) override;
    bool setBeamSteerAt(const std::shared_ptr<BeamSteer>& beam, std::uint64_t index) override;
    void removeBeamSteerAt(std::uint64_t index) override;
    void removeBeamSteer(const std::shared_ptr<BeamSteer>& beam) override;
    void removeAllBeamSteers() override;
    std::shared_ptr<BeamSteer> getBeamSteerAt(std::uint64_t index) const override;
    std::uint64_t getBeamSteerCount() const override;
    std::uint32_t getMaxBeamSteers() const override;
    std::vector<int> getSupportedAlgorithms() const override;
    std::vector<std::vector<TransducerFilter>> getTransducerFilters() const override;
    const BOM& getBOM() const override;
    double getComponentTotal() const override;
    math::BBox getBoundingBox() const override;
    double getHeight() const override;
    double getWidth() const override;
    double getDepth() const override;

    void propChanged(int code) override;

    // The highest gain (dB, within -50 to 50) at which no module overloads with
    // the current beams.
    double getMaxGain() const;
    // The stored gain and delay in any level or time unit (reference 1).
    double getGainIn(int levelUnit) const;
    double getDelayIn(int timeUnit) const;
    // Cascades beam b's filter for the transducer into the spectrum; leaves it
    // unchanged when there is no such filter.
    void applyBeamFilter(BandSpectrum& spectrum, std::uint64_t beam, std::int64_t moduleIndex,
                         std::int64_t transducerIndex) const;
    // Copies beam b's filter for the transducer; false when there is no such filter.
    bool getBeamFilter(std::uint64_t beam, std::int64_t moduleIndex, std::int64_t transducerIndex,
                       BandSpectrum& filter) const;
    // The per-band amplitude factor applied to every beam arrival.
    BandSpectrum getBandGains() const;
    double computeBandGainFactor() const;

private:
    // What the filters need of one beam, read under the beam's lock alone.
    struct BeamData
    {
        bool present = false;
        double gainDb = 0.0;
        bool withEq = false;
        ValueArray bandEqGains;
        std::vector<SteeringTap> taps;
    };

    bool findConnection(const std::shared_ptr<HardwareComponent>& component,
                        Connection& connection) const;
    bool placeComponent(const std::shared_ptr<HardwareComponent>& component);
    // Bill of materials, box, total, numbering and mute; the caller holds the lock.
    void rebuildFromComponents();
    std::vector<std::shared_ptr<BeamSteer>> beamList() const;
    // Beams are attached and detached without the cluster lock held.
    void attachBeams();
    void attachBeamToModules(BeamSteerImpl& beam);
    void detachBeam(BeamSteerImpl& beam);
    double computeMaxGain(double factor) const;
    std::vector<BeamData> readBeams() const;
    void rebuildBeamFilters(const std::vector<BeamData>& beams);
    void fillBandGains(double factor);

    const int m_connectionSide = 2; // below
    BOM m_bom;
    double m_componentTotal = 0.0;
    math::BBox m_boundingBox;
    bool m_muted = false;
    std::vector<std::shared_ptr<BeamSteer>> m_beams;
    double m_gain = 1.0;
    int m_gainUnit = 0;  // amplitude
    double m_delay = 0.0;
    int m_delayUnit = 0; // seconds
    std::vector<FilterMap> m_beamFilters;
    BandSpectrum m_bandGains;
};

} // namespace quanvel::acoustics
