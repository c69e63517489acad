/*
 * Keeps each worker's arrivals in flat rows of capacity() slots per point and band, so band b of
 * arrival j sits at b * capacity() + j. Calls go reset, then reserve before any add, with endGroup
 * after each group's adds and view for the summation.
 */
#include "acoustics/engine/ArrivalBlock.h"

#include "acoustics/core/BandTables.h"
#include "acoustics/core/FrequencyMask.h"

#include <algorithm>

namespace quanvel::acoustics {

std::size_t ArrivalBlock::rowSize() const
{
    return BandCount * capacity_;
}

void ArrivalBlock::reset(std::size_t points, std::size_t groups)
{
    count_.assign(points, 0);
    groups_ = groups;
    groupEnds_.assign(points * groups, 0);
    const std::size_t cells = points * rowSize();
    // Storage only grows; values left from a larger block are never read, since every count is 0.
    if (level_.size() < cells)
    {
        level_.resize(cells);
        delay_.resize(cells);
        phase_.resize(cells);
    }
}

void ArrivalBlock::reserve(std::size_t more)
{
    std::size_t needed = 0;
    for (const std::size_t n : count_)
        needed = std::max(needed, n + more);
    if (needed <= capacity_)
        return;
    // Grows rarely (a calculation with more arrivals per point than any
    // before on this worker): move what is there to the wider rows.
    const std::size_t wider = std::max(needed, capacity_ * 2);
    const std::size_t points = count_.size();
    auto widen = [&](std::vector<double>& values) {
        std::vector<double> moved(points * BandCount * wider);
        for (std::size_t p = 0; p < points; ++p)
            for (std::size_t b = 0; b < BandCount; ++b)
                std::copy_n(values.data() + (p * BandCount + b) * capacity_, count_[p],
                            moved.data() + (p * BandCount + b) * wider);
        values.swap(moved);
    };
    widen(level_);
    widen(delay_);
    widen(phase_);
    capacity_ = wider;
    masks_.assign(capacity_, FrequencyMask::AllBands);
}

void ArrivalBlock::endGroup(std::size_t g)
{
    // With groups 0, as after reset's default, every call is ignored.
    if (g >= groups_)
        return;
    // Records the running count, so group g spans from group g - 1's end to here.
    for (std::size_t p = 0; p < count_.size(); ++p)
        groupEnds_[p * groups_ + g] = static_cast<std::uint32_t>(count_[p]);
}

BandMajorArrivals ArrivalBlock::view(std::size_t point) const
{
    const std::size_t at = point * rowSize();
    // The stride handed on is capacity_, matching the row layout.
    return {level_.data() + at, delay_.data() + at, phase_.data() + at, masks_.data(), count_[point], capacity_};
}

} // namespace quanvel::acoustics
