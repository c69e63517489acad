#pragma once

// A real array for the pipeline's tests: Pyxo10 modules of the generated
// standard package, facing +y, at a position.
#include "acoustics/beams/BeamSteerFactory.h"
#include "acoustics/beams/LoudspeakerCluster.h"
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "acoustics/core/Orientation.h"
#include "acoustics/packages/LoudspeakerImpl.h"

#include <memory>
#include <mutex>
#include <string>

namespace quanvel::test {

// Empty when the package in folder cannot be read.
inline std::shared_ptr<acoustics::LoudspeakerCluster> pyxoArray(const std::string& folder, int modules, double x,
                                                                double y, double z)
{
    static std::once_flag loaded;
    std::call_once(loaded, [&] { acoustics::LoudspeakerRegistry::getInstance().loadFolder(folder); });
    auto& registry = acoustics::LoudspeakerRegistry::getInstance();
    auto cluster = acoustics::createLoudspeakerCluster();
    for (int m = 0; m < modules; ++m)
        if (!cluster->connectComponent(registry.createLoudspeaker("Pyxo10")))
            return {};
    if (!cluster->addBeamSteer(acoustics::BeamSteerFactory::instance().createBeamSteer(1)))
        return {};
    cluster->setOrientation(acoustics::Orientation(0.0, 0.0, 1.5707963267948966));
    cluster->setPosition(math::Vec3(x, y, z));
    return cluster;
}

} // namespace quanvel::test
