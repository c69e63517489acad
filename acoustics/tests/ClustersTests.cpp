/*
 * Checks Clusters as an ordered list of loudspeaker arrays that shares ownership of them. add
 * ignores null and arrays already listed, and remove ignores absent ones. One remove takes an
 * array out however often it was added. The list keeps each array alive until it is cleared.
 */
#include "acoustics/engine/Clusters.h"

#include "acoustics/beams/LoudspeakerRegistry.h"

#include <gtest/gtest.h>

namespace quanvel::acoustics {
namespace {

TEST(Clusters, OneEntryPerArrayInInsertionOrder)
{
    const auto a = createLoudspeakerCluster();
    const auto b = createLoudspeakerCluster();
    const auto c = createLoudspeakerCluster();
    Clusters clusters;
    EXPECT_TRUE(clusters.empty());
    clusters.add(a);
    clusters.add(b);
    clusters.add(a); // already listed
    clusters.add(nullptr);
    clusters.add(c);
    EXPECT_EQ(clusters.snapshot(), (Clusters::List{a, b, c}));

    clusters.remove(b);
    EXPECT_EQ(clusters.snapshot(), (Clusters::List{a, c}));
    clusters.remove(b); // absent
    clusters.remove(nullptr);
    EXPECT_EQ(clusters.snapshot(), (Clusters::List{a, c}));

    // Added twice, removed once: gone, and it can come back.
    clusters.remove(a);
    EXPECT_EQ(clusters.snapshot(), (Clusters::List{c}));
    clusters.add(a);
    EXPECT_EQ(clusters.snapshot(), (Clusters::List{c, a}));
    clusters.clear();
    EXPECT_TRUE(clusters.empty());
}

TEST(Clusters, TheListKeepsItsArraysAlive)
{
    Clusters clusters;
    std::weak_ptr<LoudspeakerCluster> watched;
    {
        auto array = createLoudspeakerCluster();
        watched = array;
        clusters.add(array);
    }
    // The local shared_ptr has gone out of scope, so only the list's reference keeps the array
    // alive here.
    EXPECT_FALSE(watched.expired());
    clusters.clear();
    EXPECT_TRUE(watched.expired());
}

} // namespace
} // namespace quanvel::acoustics
