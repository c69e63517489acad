#pragma once

// The standard loudspeaker package, generated into the build tree, loaded
// into the registry once per test process; and arrays built from it.

#include "acoustics/beams/LoudspeakerCluster.h"
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/data/Scene/LoudspeakerNode.h"

#include <gtest/gtest.h>

namespace quanvel::test {

inline const char* const kModel = "Pyxo10";

inline bool standardPackageLoaded()
{
#ifdef QUANVEL_LOUDSPEAKERS_DIR
    static const bool loaded = [] {
        acoustics::LoudspeakerRegistry::getInstance().loadFolder(QUANVEL_LOUDSPEAKERS_DIR);
        return static_cast<bool>(acoustics::LoudspeakerRegistry::getInstance().createLoudspeaker(kModel));
    }();
    return loaded;
#else
    return false;
#endif
}

// A beam-steered array of the given modules; its first module brings one beam
// of algorithm 1, further beams are added to reach beams, all of algorithm.
inline std::shared_ptr<BeamSpeakerClusterNode> makeArray(int modules, unsigned beams = 1, int algorithm = 1)
{
    auto array = BeamSpeakerClusterNode::create(acoustics::createLoudspeakerCluster());
    for (int i = 0; i < modules; ++i)
        array->addChild(LoudspeakerNode::create(kModel));
    for (unsigned i = 0; i < 2 && array->getBeamCount() != beams; ++i)
        array->setBeamCount(beams);
    for (unsigned b = 0; b < array->getBeamCount(); ++b)
        array->setAlgorithm(b, algorithm);
    return array;
}

} // namespace quanvel::test

// Skips a test that needs the standard package when the build made none.
#define REQUIRE_STANDARD_PACKAGE()                                                   \
    if (!quanvel::test::standardPackageLoaded())                                     \
    GTEST_SKIP() << "the standard loudspeaker package was not built (tools off)"
