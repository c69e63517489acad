#pragma once

#include "acoustics/core/Arrival.h"
#include "acoustics/core/BandSpectrum.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quanvel::acoustics {

// Sums the arrivals at one point into one per-band power spectrum.
class ArrivalsSum
{
public:
    virtual ~ArrivalsSum() = default;
    virtual BandSpectrum sum(const std::vector<Arrival>& arrivals) const = 0;
};

// Powers plus the interference of every pair of arrivals, weighted down as
// their delay difference grows to several periods (where band-limited signals
// no longer interfere):
//   P = sum_j a_j^2 + sum_{j<k} 2 a_j a_k w cos(2 pi f (t_j - t_k) - (p_j - p_k)).
// Zero in every band unless the first arrival has a full band grid.
class ArrivalsSumCrossPower : public ArrivalsSum
{
public:
    BandSpectrum sum(const std::vector<Arrival>& arrivals) const override;
};

// The arrivals of one point band by band: arrival j's level (amplitude),
// total delay (seconds) and phase term (radians) in band b at [b * stride + j],
// over the 28 bands; one band mask per arrival.
struct BandMajorArrivals
{
    const double* level;
    const double* delay;
    const double* phase;
    const std::uint32_t* masks;
    std::size_t count;
    std::size_t stride;
};

// The same sum as ArrivalsSumCrossPower over arrivals laid out band by band:
// writes the power of each of the 28 bands to out.
void sumBandMajor(const BandMajorArrivals& arrivals, double* out);

// A point's arrivals come array by array; with few arrays, the sum is also
// kept in parts, so that a change of one array's gain costs no new sum:
// per band, each array's own power with the interference of its arrivals
// among themselves, then the interference between each two arrays (a < b, in
// order), then each array's power alone.
constexpr std::size_t maxArrivalGroups = 4;
constexpr std::size_t arrivalGroupSlots(std::size_t groups)
{
    return groups * (groups + 3) / 2;
}

// The same sum as sumBandMajor, taken by groups of arrivals (group g ends
// before arrival groupEnds[g]), its parts written to partials (per band,
// arrivalGroupSlots(groups) values). False, with the plain sum in out and
// nothing in partials, when the arrivals' band masks differ or there are
// more groups than the parts are kept for.
bool sumBandMajorGrouped(const BandMajorArrivals& arrivals, const std::uint32_t* groupEnds, std::size_t groups,
                         double* out, double* partials);

// The instruction set the summation's vector code runs on in this process.
std::string summationSimdPath();

} // namespace quanvel::acoustics
