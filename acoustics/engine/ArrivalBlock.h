#pragma once

#include "acoustics/engine/ArrivalsSum.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quanvel::acoustics {

// The arrivals of a block of field points, laid out as the summation reads
// them: per point and band, one value per arrival (level as an amplitude,
// total delay in seconds, phase term in radians). Each worker keeps one block
// and refills it for every block of points, so that in the steady state no
// arrival costs an allocation.
class ArrivalBlock
{
public:
    // Forgets every arrival and makes room for `points` points, whose
    // arrivals come in `groups` groups (one per array; 0: not kept apart).
    void reset(std::size_t points, std::size_t groups = 0);

    // Ends group g at every point: the arrivals added since the last group
    // ended are its own.
    void endGroup(std::size_t g);
    std::size_t groups() const { return groups_; }
    // Where each group ends at the point: groups() values.
    const std::uint32_t* groupEnds(std::size_t point) const { return groupEnds_.data() + point * groups_; }

    // Room for `more` further arrivals at every point, keeping those there.
    void reserve(std::size_t more);

    std::size_t points() const { return count_.size(); }
    std::size_t count(std::size_t point) const { return count_[point]; }
    std::size_t capacity() const { return capacity_; }

    // A new arrival at the point (room must have been reserved): its index,
    // and the point's rows, where band b of arrival j is at [b * capacity() + j].
    std::size_t add(std::size_t point) { return count_[point]++; }
    double* level(std::size_t point) { return level_.data() + point * rowSize(); }
    double* delay(std::size_t point) { return delay_.data() + point * rowSize(); }
    double* phase(std::size_t point) { return phase_.data() + point * rowSize(); }

    // The point's arrivals for the summation.
    BandMajorArrivals view(std::size_t point) const;

private:
    std::size_t rowSize() const;

    std::vector<std::size_t> count_;
    std::size_t groups_ = 0;
    std::vector<std::uint32_t> groupEnds_;
    std::size_t capacity_ = 0;
    std::vector<double> level_, delay_, phase_;
    // Every arrival the engine makes covers all bands.
    std::vector<std::uint32_t> masks_;
};

} // namespace quanvel::acoustics
