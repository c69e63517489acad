#pragma once

// An array of loudspeaker modules in the venue. The node owns the engine array
// that models it and forwards position, aim, gain, delay, mute and module
// changes to it, so that the engine always models what the tree shows.

#include "src/data/Scene/PhysicalNode.h"

#include <memory>
#include <string>

namespace quanvel {

namespace acoustics {
class LoudspeakerCluster;
}

class LoudspeakerClusterNode : public PhysicalNode
{
public:
    static constexpr const char* kUserNote = "UserNote";
    static constexpr const char* kLocked = "Locked";
    static constexpr const char* kVisible = "Visible";
    static constexpr const char* kZRotation = "ZRotation";
    static constexpr const char* kPitch = "Pitch";
    static constexpr const char* kClusterGain = "ClusterGain";
    static constexpr const char* kMuted = "Muted";
    static constexpr const char* kClusterDelay = "ClusterDelay";

    explicit LoudspeakerClusterNode(std::shared_ptr<acoustics::LoudspeakerCluster> cluster);
    ~LoudspeakerClusterNode() override;

    // The node factory's reader: a new engine array and the node around it.
    static std::shared_ptr<Node> read(const PropertyMap& map);

    // Registers the engine array with the current engine, then passes the
    // call on to the modules.
    void onAttached(const Ptr& self) override;
    void onDetached(const Ptr& self) override;
    // Only a module that the engine array can connect is added.
    void addChild(Ptr child) override;
    void removeChild(int index) override;
    std::string typeName() const override;
    void getProperties(PropertyMap& map) const override;
    bool setProperties(const PropertyMap& map) override;
    void setTransform(const math::Matrix4T& m) override;

    // Engine values; neutral answers and no effect without an engine array.
    double getGain() const;
    void setGain(double dB);
    double getGainHeadroom() const;
    double getDelay() const;
    void setDelay(double ms);
    bool isMuted() const;
    void setMuted(bool muted);

    double getPitch() const { return pitch; }
    void setPitch(double radians);
    double getZRotation() const { return zRotation; }
    void setZRotation(double radians);

    const std::string& getUserNote() const { return userNote; }
    void setUserNote(const std::string& note) { userNote = note; }
    bool isLocked() const { return locked; }
    void setLocked(bool value) { locked = value; }
    bool isVisible() const { return visible; }
    void setVisible(bool value) { visible = value; }

    const std::shared_ptr<acoustics::LoudspeakerCluster>& getCluster() const { return cluster; }

    // Pushes the node's position and aim to the engine array.
    bool syncPlacement();

private:
    void setRotation(double newPitch, double newZRotation);

    std::shared_ptr<acoustics::LoudspeakerCluster> cluster;
    std::string userNote;
    bool locked = false;
    bool visible = true;
    double zRotation = 0.0;
    double pitch = 0.0;
};

} // namespace quanvel
