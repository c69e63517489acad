/*
 * Implements the chunk's locking rules. Clear and SwapInGrid replace the grid, the points and the
 * current result together, taking the chunk lock before the points' lock. StorePendingResult keeps
 * a result only when it is strictly newer. ResultFits checks a result against the points held now,
 * so readers holding both locks see the old grid or the new one whole.
 */
#include "src/data/Field/FieldChunk.h"

#include "src/data/Scene/HasUniqueId.h"

#include <utility>

namespace quanvel::field {

namespace {

using Guard = std::lock_guard<std::recursive_timed_mutex>;

// The time of a result is the creation time of its data set; without one, 0.
std::int64_t resultTime(const std::shared_ptr<acoustics::FieldPointsData>& result)
{
    return result ? result->getResultTime() : 0;
}

} // namespace

// Casting -1 to an unsigned 64-bit value sets every bit, and that is the filter value passed here.
FieldChunk::FieldChunk(std::int32_t chunkKind) : kind(chunkKind), id(HasUniqueId::nextId())
{
    // A new set lets every array through; the chunk says -1 for that.
    points.setArrayFilter(static_cast<std::uint64_t>(clusterId.load()));
}

void FieldChunk::Clear()
{
    Guard chunkGuard(lock);
    Guard pointsGuard(points.getLock());
    transform = math::Mat4();
    points.setPoints({});
    currentResult.reset();
    triangles.clear();
    columnIndices.clear();
    rowIndices.clear();
}

void FieldChunk::SwapInGrid(Grid&& grid)
{
    // A fresh set carries the time at which the grid was completed.
    acoustics::FieldPoints completed;
    // Filled before the locks are taken, so the chunk stays locked only for the assignments.
    completed.setPoints(std::move(grid.points));

    Guard chunkGuard(lock);
    Guard pointsGuard(points.getLock());
    // Keeps the array the chunk is restricted to across retessellations.
    completed.setArrayFilter(points.getArrayFilter());
    points = completed;
    triangles = std::move(grid.triangles);
    columnIndices = std::move(grid.columnIndices);
    rowIndices = std::move(grid.rowIndices);
    gridColumns = grid.gridColumns;
    gridRows = grid.gridRows;
    transform = math::Mat4();
    // The pending result is left alone; ResultFits rejects it later if it came from the old grid.
    currentResult.reset();
}

bool FieldChunk::StorePendingResult(const std::shared_ptr<acoustics::FieldPointsData>& candidate)
{
    if (!candidate || !candidate->getDataSet())
        return false;
    const std::int64_t time = resultTime(candidate);
    Guard guard(lock);
    bool newer = true;
    // Equal times count as not newer: with a pending result at 5, a candidate at 5 leaves the
    // pending one in place.
    if (pendingResult)
        newer = resultTime(pendingResult) < time;
    else if (currentResult)
        newer = resultTime(currentResult) < time;
    if (newer)
        pendingResult = candidate;
    return newer;
}

bool FieldChunk::ResultFits(const acoustics::FieldPointsData& result) const
{
    Guard chunkGuard(lock);
    Guard pointsGuard(points.getLock());
    Guard resultGuard(result.getLock());
    const std::size_t count = points.size();
    if (count == 0 || result.size() != count
        || count != static_cast<std::size_t>(gridColumns) * static_cast<std::size_t>(gridRows))
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (points.getPoint(i).id != result.getPoint(i).id)
            return false;
    return true;
}

} // namespace quanvel::field
