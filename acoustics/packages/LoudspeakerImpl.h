#pragma once

#include "acoustics/packages/HardwareComponentImpl.h"
#include "acoustics/packages/IEQData.h"
#include "acoustics/packages/Loudspeaker.h"
#include "acoustics/packages/Polar.h"
#include "acoustics/packages/Transducer.h"
#include "acoustics/packages/Transformer.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace quanvel::acoustics {

/// A loudspeaker module: the prototype the package loader builds, or a deep copy
/// of it (which links its acoustic model into its own node tree: module ->
/// transformers in id order -> their transducers in index order).
class LoudspeakerImpl : public virtual Loudspeaker, public virtual HardwareComponentImpl
{
public:
    using Polars = std::vector<std::shared_ptr<Polar>>;
    using Transducers = std::vector<std::shared_ptr<Transducer>>;
    using Transformers = std::vector<std::shared_ptr<Transformer>>;
    using EQDataMap = std::unordered_map<int, std::shared_ptr<IEQData>>;

    LoudspeakerImpl() = default;
    /// The deep copy: own node tree, transformers and transducers; shares the
    /// read-only directivity tables and EQ data.
    LoudspeakerImpl(const LoudspeakerImpl& other);
    ~LoudspeakerImpl() override = default;

    int getIndex() const override;
    void setMuted(bool muted) override;
    bool isMuted() const override;
    void toggleMuted() override;
    bool supportsBeamSteering() const override { return getMaxBeamSteers() != 0; }
    int getMaxBeamSteers() const override { return maxBeams; }
    const std::vector<int>& getSupportedAlgorithms() const override { return algorithms; }

    /// Keeps the three lists, sorted by id, when none is empty.
    bool setModel(Polars polars, Transducers transducers, Transformers transformers);
    bool linkModel();

    /// Written by the array under this module's lock.
    void setIndex(int value);
    std::recursive_timed_mutex& getLock() const { return lock; }

    const Polars& getPolars() const { return polars; }
    const Transducers& getTransducers() const { return transducers; }
    const Transformers& getTransformers() const { return transformers; }
    bool isLinked() const { return linked; }

    void setMaxBeamSteers(int value) { maxBeams = value; }
    void setSupportedAlgorithms(const std::vector<int>& kinds) { algorithms = kinds; }
    const EQDataMap& getEQData() const { return eqData; }
    void setEQData(const EQDataMap& data) { eqData = data; }

private:
    mutable std::recursive_timed_mutex lock;
    Polars polars;
    Transformers transformers;
    Transducers transducers;
    bool linked = false;
    int index = 0;
    bool muted = false;
    int maxBeams = 0;
    std::vector<int> algorithms;
    EQDataMap eqData;
};

} // namespace quanvel::acoustics
