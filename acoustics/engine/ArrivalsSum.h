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

// With more arrays, the sum is kept by arrays, so that an edit of one array
// costs only the pairs that array takes part in: per band, first the terms of
// each array a, T_a: its own power, the interference of its arrivals among
// themselves, and twice their interference with every other array's; then,
// for each array r that has a row, the interference of r's arrivals with
// each array h's (at h = r, r's own power and interference among themselves).
// The total is the sum of the T_a less the interference of every pair of
// arrays once; an edit of array e changes it by T_e's change alone, and every
// other T_h by twice the change of e's interference with h, which the row of
// e, when it is kept, gives without a new sum of e's arrivals before: with a
// row for every array, an edit of any one needs only its pairs now.
constexpr std::size_t noArray = ~std::size_t(0);
constexpr std::size_t arrayTermSlots(std::size_t arrays, std::size_t rows)
{
    return arrays * (1 + rows);
}

// The same sum as sumBandMajor, taken by arrays (array a ends before arrival
// groupEnds[a]), its parts written to terms (per band,
// arrayTermSlots(arrays, rowCount) values); rows names the array of each row
// (noArray: a row left empty, all zeros). False, with the plain sum in out
// and nothing in terms, when the arrivals' band masks differ.
bool sumBandMajorByArrays(const BandMajorArrivals& arrivals, const std::uint32_t* groupEnds, std::size_t arrays,
                          const std::size_t* rows, std::size_t rowCount, double* out, double* terms);

// The pairs that one array takes part in at a point, after it changed. The
// arrivals now come by arrays as above; per band b:
// - changed[b * arrays + h]: the interference of the array's arrivals now
//   (array `edited`) with array h's; at h = edited, its own power and
//   interference among themselves. Not written when edited is noArray (the
//   array is gone);
// - before[b * arrays + h], when `was` is given: the interference of its
//   arrivals before (was; none where it was hidden) with array h's, for every
//   h but the edited array itself, whose entry is 0;
// - powers[b]: the power of every arrival now.
// False, writing nothing, when the arrivals' band masks differ.
bool sumBandMajorOfOneArray(const BandMajorArrivals& arrivals, const std::uint32_t* groupEnds, std::size_t arrays,
                            std::size_t edited, const BandMajorArrivals* was, double* changed, double* before,
                            double* powers);

// The instruction set the summation's vector code runs on in this process.
std::string summationSimdPath();

} // namespace quanvel::acoustics
