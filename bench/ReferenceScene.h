#pragma once

// The engine's reference venue as the program holds it: two arrays and the
// floor and balcony under the venue root, each announced to the map adapter.
#include "acoustics/beams/LoudspeakerCluster.h"
#include "acoustics/engine/VelkorAcousticsImpl.h"
#include "acoustics/tests/ReferenceVenue.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/data/Scene/CurrentAcousticsEngine.h"
#include "src/data/Scene/LoudspeakerNode.h"
#include "src/data/Scene/QuadNode.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/SplAdapter.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace quanvel::bench {

struct ReferenceScene
{
    std::vector<std::shared_ptr<BeamSpeakerClusterNode>> arrays;
    std::vector<std::shared_ptr<QuadNode>> surfaces; // the floor, then the balcony
};

// The application's engine, whose quiet period and probes a benchmark sets
// before any other thread uses it.
inline std::shared_ptr<acoustics::VelkorAcousticsImpl> applicationEngine()
{
    auto impl = std::dynamic_pointer_cast<acoustics::VelkorAcousticsImpl>(CurrentAcousticsEngine());
    if (!impl)
        throw std::runtime_error("no engine");
    return impl;
}

// An empty project whose maps take the given resolution.
inline void clearProject(double resolution)
{
    ProjectDefinition& project = ProjectDefinition::instance();
    project.clear(false);
    project.venue().removeAllNodes();
    project.settings().setSplResolution(resolution);
}

// One of the reference venue's arrays, hung at x.
inline std::shared_ptr<BeamSpeakerClusterNode> makeReferenceArray(double x)
{
    namespace reference = acoustics::reference;
    auto array = BeamSpeakerClusterNode::create(acoustics::createLoudspeakerCluster());
    for (int m = 0; m < reference::kModules; ++m)
        array->addChild(LoudspeakerNode::create("Pyxo10"));
    // The first modules may bring a beam of their own: ask until the count holds.
    for (int tries = 0; tries < 2 && array->getBeamCount() != unsigned(reference::kBeams); ++tries)
        array->setBeamCount(reference::kBeams);
    for (unsigned b = 0; b < array->getBeamCount(); ++b)
        array->setAlgorithm(b, 1);
    array->setZRotation(reference::kYaw);
    array->setTransform(math::MakeTranslation(x, reference::kHangY, reference::kHangZ));
    return array;
}

inline ReferenceScene addReferenceScene(SplAdapter& adapter)
{
    namespace reference = acoustics::reference;
    ReferenceScene scene;
    const auto& root = ProjectDefinition::instance().venue().root();
    for (double x : reference::arrayPositions(2)) {
        auto array = makeReferenceArray(x);
        root->addChild(array);
        adapter.NodeChanged(2, array);
        scene.arrays.push_back(array);
    }
    for (const reference::Rectangle& r : {reference::kFloor, reference::kBalcony}) {
        auto surface = QuadNode::create(scene.surfaces.empty() ? "Floor" : "Balcony", {r.x0, r.y0, r.z},
                                        {r.x1, r.y0, r.z}, {r.x1, r.y1, r.z}, {r.x0, r.y1, r.z}, Qt::gray,
                                        reference::kEarHeight, 0.0);
        root->addChild(surface);
        adapter.NodeChanged(2, surface);
        scene.surfaces.push_back(surface);
    }
    return scene;
}

} // namespace quanvel::bench
