#pragma once

#include "acoustics/engine/FieldPoints.h"
#include "acoustics/engine/FieldPointsData.h"
#include "src/math/Matrix4T.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace quanvel::field {

// One SPL map: the sample points of a surface at ear height or of a median
// plane, the grid and triangles that make them drawable, and the results the
// engine returned for them. Shared between the user-interface thread, the
// tessellation thread and the engine side, always by shared pointer.
//
// Locks: `lock` guards the results and the grid fields (indices, triangles,
// grid size, transform); `points` has its own lock. Whoever needs both takes
// `lock` first.
class FieldChunk
{
public:
    enum Kind : std::int32_t
    {
        MedianPlane = 1,
        Surface = 2,
    };

    using Triangle = std::array<std::int32_t, 3>;

    // A complete tessellation, built away from the chunk and swapped in whole,
    // so that no reader ever sees half a grid.
    struct Grid
    {
        std::vector<acoustics::FieldPoint> points;
        std::vector<Triangle> triangles;
        std::vector<std::int32_t> columnIndices;
        std::vector<std::int32_t> rowIndices;
        std::int32_t gridColumns = 0;
        std::int32_t gridRows = 0;
    };

    // Takes a fresh identifier from the process-wide counter shared with
    // nodes and entities.
    explicit FieldChunk(std::int32_t kind);
    FieldChunk(const FieldChunk&) = delete;
    FieldChunk& operator=(const FieldChunk&) = delete;

    std::vector<Triangle> triangles;
    std::int32_t gridColumns = 0;
    std::int32_t gridRows = 0;
    std::vector<std::int32_t> columnIndices;
    std::vector<std::int32_t> rowIndices;
    const std::int32_t kind;
    // The key under which the engine stores this chunk's points and results.
    const std::uint64_t id;
    // Engine identifier of the one array computed on this chunk; -1 for all.
    // Set on the user-interface thread, read by the engine side when it hands
    // the points over.
    std::atomic<std::int64_t> clusterId{-1};
    acoustics::FieldPoints points;
    // The result shown, and the newest one the engine delivered that the
    // user-interface thread has not taken over yet.
    std::shared_ptr<acoustics::FieldPointsData> currentResult;
    std::shared_ptr<acoustics::FieldPointsData> pendingResult;
    // Placement of the points; identity, since tessellations are in world coordinates.
    math::Mat4 transform;
    mutable std::recursive_timed_mutex lock;

    // Empties the grid, the points and the current result (the pending one
    // stays) and resets the transform; under `lock` and the points' lock.
    void Clear();

    // Replaces grid and points by a finished tessellation in one step under
    // `lock` and the points' lock: the points get a new creation time, keep
    // their array filter, and the current result (of the old grid) goes.
    void SwapInGrid(Grid&& grid);

    // Stores candidate as the pending result when it holds a data set and is
    // strictly newer (by its data set's creation time) than the pending
    // result, or, with none pending, than the current one. True when stored.
    bool StorePendingResult(const std::shared_ptr<acoustics::FieldPointsData>& candidate);

    // True when result was computed for the grid the chunk holds now: the same
    // number of points with the same identifiers. Point identifiers are new on
    // every tessellation, so a result of an earlier grid never fits, even one
    // of the same size. Takes `lock` and the points' lock.
    bool ResultFits(const acoustics::FieldPointsData& result) const;
};

using FieldChunkPtr = std::shared_ptr<FieldChunk>;
using FieldChunkList = std::vector<FieldChunkPtr>;

} // namespace quanvel::field
