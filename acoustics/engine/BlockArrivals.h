#pragma once

#include "acoustics/core/BandTables.h"
#include "acoustics/engine/ArrivalBlock.h"
#include "acoustics/engine/Clusters.h"
#include "src/math/Matrix4T.h"
#include "src/math/Vector3T.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace quanvel::acoustics {

class Polar;
class SurfaceSnapshot;
struct FieldPoint;

// What the arrivals of one array read, taken once per calculation: the same
// values the arrivals of a single point read from the array, its modules, its
// beams' filters and the environment, so that the points of a calculation share
// one reading instead of taking each object's lock for every arrival.
struct ArraySnapshot
{
    using Bands = std::array<double, BandCount>;

    struct BeamFilter
    {
        bool present = false;
        Bands level{};
        Bands delay{};
        // The first beam of the transducer whose filter scales the level
        // exactly as this one does (this beam itself when none before it
        // does): its arrival's group delay is this beam's too.
        std::size_t sameLevelAs = 0;
    };

    struct Transducer
    {
        math::Matrix4T toTransducer;
        std::shared_ptr<const Polar> polar;
        double gain = 1.0;
        std::vector<BeamFilter> beams; // one per beam
    };

    math::Vec3 centre; // where the line of sight is tested to
    double inverseSpeed = 0.0;
    bool absorb = false;
    Bands absorption{};
    double gain = 1.0;
    double delay = 0.0;
    std::size_t beams = 0;
    bool bandGainsApply = false;
    Bands bandGains{};
    std::vector<Transducer> transducers; // module order, then transducer order
    std::size_t perPoint = 0;           // arrivals of a point that sees the array
};

// Whether two readings of an array give the same arrivals everywhere: every
// value equal, bit for bit, and the same directivity data.
bool sameArrivals(const ArraySnapshot& a, const ArraySnapshot& b);
bool sameArrivals(const std::vector<ArraySnapshot>& a, const std::vector<ArraySnapshot>& b);

// Whether the arrays' arrivals now (b) are those of before (a) but for each
// array's gain: then ratios holds, per array, the factor its arrivals' levels
// took. False where anything else changed, or where a gain was or became 0
// (a level that no gain scales).
bool sameArrivalsButGains(const std::vector<ArraySnapshot>& a, const std::vector<ArraySnapshot>& b,
                          std::vector<double>& ratios);

// Points whose arrivals are gathered and then summed before the next ones:
// few enough that their arrivals stay in the processor's nearer caches.
constexpr std::size_t blockPoints = 4;

// The snapshots of every array that takes part for a set's array filter
// (unmuted, and passing the filter), in the order of the list.
std::vector<ArraySnapshot> takeSnapshots(const Clusters::List& clusters, std::uint64_t filter);

// The arrivals of the points [first, end) of records, written into block
// (point i at block index i - first), array by array in the order given, for
// the arrays not hidden from each point by a surface. The block is reset
// first. Answers the largest arrival count of a point. With seen, also
// records which arrays each point sees: seen[i * arrays.size() + a] is 1 when
// point i sees array a, else 0.
std::uint64_t computeBlockArrivals(const std::vector<ArraySnapshot>& arrays, const SurfaceSnapshot& surfaces,
                                   const std::vector<FieldPoint>& records, std::size_t first, std::size_t end,
                                   ArrivalBlock& block, std::uint8_t* seen = nullptr);

// The same as if no surface hid any array from any point.
std::uint64_t computeBlockArrivals(const std::vector<ArraySnapshot>& arrays, const std::vector<FieldPoint>& records,
                                   std::size_t first, std::size_t end, ArrivalBlock& block);

// Which arrays each of the points sees, as computeBlockArrivals records it.
void lineOfSight(const std::vector<ArraySnapshot>& arrays, const SurfaceSnapshot& surfaces,
                 const std::vector<FieldPoint>& records, std::vector<std::uint8_t>& seen);

} // namespace quanvel::acoustics
