#pragma once

// The array that the application places: an array node whose engine array
// steers one or two beams. The beams and their shapes live in the engine; an
// engine array accepts beams only once it has modules, so beams read from a
// project wait as pending records until the expected modules have arrived.

#include "acoustics/beams/SteeringTap.h"
#include "src/data/Scene/LoudspeakerClusterNode.h"

#include <memory>
#include <vector>

namespace quanvel {

namespace acoustics {
class BeamConstraints;
class BeamSteer;
} // namespace acoustics

class BeamSpeakerClusterNode : public LoudspeakerClusterNode
{
public:
    static constexpr const char* kNumBeams = "NumBeams";
    static constexpr const char* kNumModules = "NumModules";
    static constexpr const char* kAutomatic = "Automatic";
    static constexpr const char* kEvenness = "Evenness";
    static constexpr const char* kAlgorithm = "Algorithm";
    static constexpr const char* kGain = "Gain";
    static constexpr const char* kTopRearDistance = "TopRearDistance";
    static constexpr const char* kTopRearAngle = "TopRearAngle";
    static constexpr const char* kBottomFrontDistance = "BottomFrontDistance";
    static constexpr const char* kBottomFrontAngle = "BottomFrontAngle";
    static constexpr const char* kSteering = "Steering";
    static constexpr const char* kSpreading = "Spreading";
    static constexpr const char* kSmoothing = "Smoothing";

    // One beam's values, for undo and for beams read before their modules.
    struct BeamData
    {
        bool automatic = false;
        bool evenness = true;
        int algorithm = 1;
        double gain = 0.0;
        double topRearDistance = 1.0;
        double topRearAngle = 0.0;
        double bottomFrontDistance = 1.0;
        double bottomFrontAngle = 0.0;
        double steering = 0.0;
        double spreading = 0.0;
        bool smoothing = false;

        void applyToBeam(const std::shared_ptr<acoustics::BeamSteer>& beam, bool full) const;
        // Steering and spread follow from the throw; they are never set from a record.
        void applyToConstraints(const std::shared_ptr<acoustics::BeamConstraints>& constraints, bool full) const;
    };

    explicit BeamSpeakerClusterNode(std::shared_ptr<acoustics::LoudspeakerCluster> cluster);
    ~BeamSpeakerClusterNode() override;

    static std::shared_ptr<BeamSpeakerClusterNode> create(std::shared_ptr<acoustics::LoudspeakerCluster> cluster);
    // The node factory's reader. The array is registered with the engine only
    // when the node is attached.
    static std::shared_ptr<Node> read(const PropertyMap& map);

    void addChild(Ptr child) override;
    // Beams still pending once the children are read (the project listed
    // fewer modules than it said) are applied to the modules there are.
    void onLoaded() override;
    std::string typeName() const override;
    void getProperties(PropertyMap& map) const override;

    unsigned getBeamCount() const;
    int getAlgorithm(unsigned beam) const;
    std::shared_ptr<acoustics::BeamConstraints> getBeamConstraints(unsigned beam) const;
    std::vector<acoustics::SteeringTap> getSteeringTaps(unsigned beam) const;
    double getBeamGain(unsigned beam) const;
    double getEqFrequency(unsigned beam) const;
    double getEqGain(unsigned beam) const;
    double getEqShape(unsigned beam) const;
    double getSteering(unsigned beam) const;
    double getSpreading(unsigned beam) const;
    double getTopRearAngle(unsigned beam) const;
    double getTopRearDistance(unsigned beam) const;
    double getBottomFrontAngle(unsigned beam) const;
    double getBottomFrontDistance(unsigned beam) const;
    bool getSmoothing(unsigned beam) const;
    bool getAutomatic(unsigned beam) const;
    bool getEvenness(unsigned beam) const;

    // The engine clamps every value.
    void setBeamGain(unsigned beam, double dB);
    void setSteering(unsigned beam, double radians);
    void setSpreading(unsigned beam, double radians);
    void setSmoothing(unsigned beam, bool smoothing);
    void setTopRear(unsigned beam, double angle, double distance);
    void setBottomFront(unsigned beam, double angle, double distance);
    // Replaces the beam by one of another algorithm, keeping gain and throw.
    void setAlgorithm(unsigned beam, int algorithm);
    // One step towards n beams.
    void setBeamCount(unsigned n);

    std::shared_ptr<BeamData> makeBeamData(unsigned beam) const;
    void applyBeamData(unsigned beam, const std::shared_ptr<BeamData>& data);

    // Beams and gain read from a project that still wait for their modules.
    int getPendingModuleCount() const { return pendingModuleCount; }

private:
    std::shared_ptr<acoustics::BeamSteer> beamAt(unsigned beam) const;
    std::shared_ptr<acoustics::BeamConstraints> constraintsAt(unsigned beam) const;
    void applyPendingBeams();

    std::vector<BeamData> pendingBeams;
    int pendingModuleCount = 0;
    double pendingGain = 0.0;
};

// The per-beam key: the key followed by the index for beams 0 and 1, the bare
// key for later beams.
std::string BeamKey(const std::string& key, int beam);

} // namespace quanvel
