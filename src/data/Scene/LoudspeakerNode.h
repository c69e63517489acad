#pragma once

// One loudspeaker module of an array. The engine array places its modules
// through their connection points, so the node's own transform is kept and
// saved but does not move the engine module.

#include "acoustics/packages/BOM.h"
#include "acoustics/packages/Loudspeaker.h"
#include "src/data/Scene/PhysicalNode.h"

#include <memory>
#include <string>
#include <vector>

namespace quanvel {

class LoudspeakerNode : public PhysicalNode
{
public:
    static constexpr const char* kLoudspeakerName = "LoudspeakerName";
    static constexpr const char* kLoudspeakerFamily = "LoudspeakerFamily";

    // Throws std::bad_alloc for an empty module.
    explicit LoudspeakerNode(std::shared_ptr<acoustics::Loudspeaker> module);
    ~LoudspeakerNode() override;

    // A node around a new copy of the named model; empty when no installed
    // package provides it.
    static std::shared_ptr<LoudspeakerNode> create(const std::string& modelName);
    // The node factory's reader. A model that is not installed fails the read
    // and is named in the log.
    static std::shared_ptr<Node> read(const PropertyMap& map);

    std::string typeName() const override;
    void getProperties(PropertyMap& map) const override;

    const std::shared_ptr<acoustics::Loudspeaker>& getModule() const { return module; }
    acoustics::BOM getBOM() const;
    // The module's outline faces, centred.
    const std::vector<acoustics::DXFFace>& getDXFFaces() const;

private:
    std::shared_ptr<acoustics::Loudspeaker> module;
};

// Loads the packages of the "Loudspeakers" folder of the application-data
// folder into the loudspeaker registry, once per process; answers the folder.
std::string EnsureLoudspeakersLoaded();

} // namespace quanvel
