#pragma once

#include "acoustics/core/Arrival.h"
#include "acoustics/core/BandSpectrum.h"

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

// The instruction set the summation's vector code runs on in this process.
const char* summationSimdPath();

} // namespace quanvel::acoustics
