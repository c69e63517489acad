/*
 * Gathers the arrivals of the points [first, end) of a set from every array that passes the filter
 * and is not muted. Each array's points go in blocks of 256, with the cancel flag checked and the
 * thread yielding between blocks. Each point's line of sight to the array's centre is tested
 * against one snapshot of the surfaces. The first overload only reads the points and the filter
 * out of the set and hands them to the second.
 */
#include "acoustics/tests/SetArrivals.h"

#include "acoustics/beams/LoudspeakerClusterImpl.h"
#include "acoustics/engine/ClusterArrivals.h"
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/engine/SurfaceSnapshot.h"
#include "acoustics/engine/Surfaces.h"
#include "src/math/FloatCompare.h"
#include "src/math/Ray.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace quanvel {
namespace acoustics {

namespace {

// Points between two looks at the cancel flag (and two yields).
constexpr std::size_t kPointsPerCheck = 256;

// A filter with every bit set lets every array through; any other filter must equal the array's
// id.
constexpr std::uint64_t kEveryArray = ~std::uint64_t(0);

double distanceOf(const math::Vec3& d)
{
    // A point at the array's centre gets distance 0, which skips the occlusion test and the
    // division by zero in the ray's direction.
    const double squared = d.squaredLength();
    if (math::IsNearlyZero(squared))
        return 0.0;
    const double length = std::sqrt(squared);
    return math::IsNearlyZero(length) ? 0.0 : length;
}

} // namespace

std::uint64_t computeSetArrivals(const Clusters::List& clusters, const Surfaces& surfaces,
                                 const FieldPoints& points, ArrivalsList& arrivals,
                                 std::size_t first, std::size_t end,
                                 const std::atomic<bool>& cancelled)
{
    return computeSetArrivals(clusters, surfaces, points.getPoints(), points.getArrayFilter(), arrivals,
                              first, end, cancelled);
}

std::uint64_t computeSetArrivals(const Clusters::List& clusters, const Surfaces& surfaces,
                                 const std::vector<FieldPoint>& records, std::uint64_t filter,
                                 ArrivalsList& arrivals, std::size_t first, std::size_t end,
                                 const std::atomic<bool>& cancelled)
{
    // Clamps end to both lists, so an end past either writes nothing out of range; first >= end
    // leaves everything untouched.
    end = std::min({end, records.size(), arrivals.size()});
    for (std::size_t i = first; i < end; ++i)
        arrivals[i].pointId = records[i].id;
    if (cancelled)
        return 0;

    // Taken once: the tests of every point then share it without a lock.
    const auto occluders = surfaces.snapshot();
    std::uint64_t maxArrivals = 0;
    std::vector<std::size_t> visible;
    std::vector<math::Vec3> positions;
    visible.reserve(kPointsPerCheck);
    positions.reserve(kPointsPerCheck);

    for (const auto& entry : clusters)
    {
        if (cancelled)
            break;
        // Entries that are not LoudspeakerClusterImpl are skipped.
        const auto cluster = std::dynamic_pointer_cast<LoudspeakerClusterImpl>(entry);
        if (!cluster || cluster->isMuted() || (filter != kEveryArray && filter != cluster->getId()))
            continue;
        const math::BBox box = cluster->getBoundingBox();
        // E.g. a box from (-1,0,0) to (1,2,0) at position (10,0,0) gives the centre (10,1,0).
        const math::Vec3 centre = (box.min + box.max) * 0.5 + cluster->getPosition();
        // Reset per array, so the answer covers only the last array that got this far.
        maxArrivals = 0;

        // The points of a block that see the array get their arrivals in one
        // call, which sets up each transducer's transforms once per block.
        for (std::size_t block = first; block < end; block += kPointsPerCheck)
        {
            // Answers the count gathered for the current array so far.
            if (cancelled)
                return maxArrivals;
            std::this_thread::yield();
            const std::size_t blockEnd = std::min(end, block + kPointsPerCheck);
            visible.clear();
            positions.clear();
            for (std::size_t i = block; i < blockEnd; ++i)
            {
                const math::Vec3 point(records[i].x, records[i].y, records[i].z);
                const math::Vec3 d = centre - point;
                const double distance = distanceOf(d);
                if (distance != 0.0 && occluders->intersects(math::Ray(point, d / distance), distance))
                    continue;
                visible.push_back(i);
                positions.push_back(point);
            }
            // One list per position, in the order of visible, so computed[k] belongs to the point
            // visible[k].
            auto computed = computeArrivals(*cluster, positions);
            for (std::size_t k = 0; k < visible.size(); ++k)
            {
                auto& target = arrivals[visible[k]].arrivals;
                target.reserve(target.size() + computed[k].size());
                for (auto& arrival : computed[k])
                    target.push_back(std::move(arrival));
                // The size includes arrivals already added by earlier arrays.
                maxArrivals = std::max<std::uint64_t>(maxArrivals, target.size());
            }
        }
        std::this_thread::yield();
    }
    return maxArrivals;
}

} // namespace acoustics
} // namespace quanvel
