/*
 * Turns a quad p1..p4 into a grid of field points with triangles, then swaps it into a chunk. The
 * chunk is cleared instead when the outline's area, the resolution or their ratio is out of range.
 * Each point lies where row line k, joining edges p1-p2 and p4-p3, meets column line c, joining
 * edges p2-p3 and p1-p4. Points are stored row by row at index k*(n+1)+c.
 */
#include "src/data/Field/TesselateQuad.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/math/PolygonArea.h"
#include "src/math/SegmentDistance.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace quanvel::field {

namespace {

using math::Vec3;

constexpr double kSmallestArea = 5.551115123125783e-15;
constexpr double kSmallestResolution = 0.001;
constexpr double kLargestAreaPerResolution = 1000000.0;

// Field points are numbered by one process-wide counter, never reset, shared
// by all chunks (apart from the identifiers of nodes and entities).
std::atomic<std::uint64_t>& fieldPointCounter()
{
    static std::atomic<std::uint64_t> counter{0};
    return counter;
}

// Length along the longer of two opposite edges, rounded to whole steps; at least one.
std::int32_t stepsAlong(double longer, double resolution)
{
    // Rounds to the nearest whole step: at resolution 1, 2.3 gives 2 and 2.6 gives 3, while 0.2
    // gives 0, which is raised to 1.
    const auto steps = static_cast<std::int32_t>((0.5 * resolution + longer) / resolution);
    return steps == 0 ? 1 : steps;
}

Vec3 positionOf(const acoustics::FieldPoint& p)
{
    return {p.x, p.y, p.z};
}

// Two triangles per cell, row by row; a cell whose edge collapsed (two
// corners of the quad coincide) gives one.
void MakeGridTriangles(FieldChunk::Grid& grid, std::int32_t m, std::int32_t n)
{
    const auto index = [n](std::int32_t k, std::int32_t c) { return k * (n + 1) + c; };
    const auto at = [&grid](std::int32_t i) { return positionOf(grid.points[static_cast<std::size_t>(i)]); };
    grid.triangles.reserve(static_cast<std::size_t>(2 * m * n));
    for (std::int32_t k = 0; k < m; ++k)
        for (std::int32_t c = 1; c <= n; ++c) {
            const std::int32_t a = index(k, c - 1);
            const std::int32_t b = index(k, c);
            const std::int32_t d = index(k + 1, c - 1);
            const std::int32_t e = index(k + 1, c);
            // Where corners coincide, neighbouring grid points do too, and the triangle on that
            // side would have no area, so it is skipped.
            if (!Vec3::Equals(at(e), at(b)))
                grid.triangles.push_back({a, e, b});
            if (!Vec3::Equals(at(a), at(d)))
                grid.triangles.push_back({a, d, e});
        }
}

} // namespace

void TesselateQuad(FieldChunkPtr chunk, double resolution, const Vec3& p1, const Vec3& p2, const Vec3& p3,
                   const Vec3& p4)
{
    if (!chunk) {
        TidewellLogger::instance().log(LogLevel::Error, "TesselateQuad called with invalid parameters");
        return;
    }

    // The outline of distinct corners.
    std::vector<Vec3> outline{p1};
    if (!Vec3::Equals(p2, p1))
        outline.push_back(p2);
    if (!Vec3::Equals(p3, outline.back()))
        outline.push_back(p3);
    if (!Vec3::Equals(p4, outline.back()) && !Vec3::Equals(p4, p1))
        outline.push_back(p4);
    const double area = math::PolygonArea(outline);
    if (area < kSmallestArea || resolution < kSmallestResolution || area / resolution > kLargestAreaPerResolution) {
        chunk->Clear();
        TidewellLogger::instance().log(LogLevel::Error, "TesselateQuad passed bad parameters");
        return;
    }

    const Vec3 e12 = p2 - p1;
    const Vec3 e23 = p3 - p2;
    // m counts steps along the longer of edges p1-p2 and p4-p3, and n along the longer of p2-p3
    // and p1-p4.
    const std::int32_t m = stepsAlong(std::max(e12.length(), (p3 - p4).length()), resolution);
    const std::int32_t n = stepsAlong(std::max(e23.length(), (p1 - p4).length()), resolution);
    // Computed in size_t; m = 2 and n = 3 give 12 points.
    const auto count = static_cast<std::size_t>(m + 1) * static_cast<std::size_t>(n + 1);

    FieldChunk::Grid grid;
    grid.points.reserve(count);
    grid.columnIndices.reserve(count);
    grid.rowIndices.reserve(count);
    // Takes a contiguous block of identifiers in one atomic step, so concurrent tessellations
    // never share an identifier and every grid's identifiers differ from any earlier grid's.
    std::uint64_t nextId = fieldPointCounter().fetch_add(count);
    for (std::int32_t k = 0; k <= m; ++k) {
        // Row 0 runs along edge p1-p4 and row m along p2-p3; column 0 runs along p2-p1 and column
        // n along p3-p4, so point (0,0) is p1.
        const double s = double(k) / double(m);
        const Vec3 rowStart = p1 + e12 * s;
        const Vec3 rowEnd = p4 - (p4 - p3) * s;
        for (std::int32_t c = 0; c <= n; ++c) {
            const double t = double(c) / double(n);
            const Vec3 columnStart = p2 + e23 * t;
            const Vec3 columnEnd = p1 + (p4 - p1) * t;
            Vec3 onRow;
            const double gap = math::ClosestPointsBetweenSegments(rowStart, rowEnd, columnStart, columnEnd, &onRow);
            // A nonzero gap means the row and column lines miss each other; the closest point on
            // the row is kept anyway.
            if (gap != 0.0)
                TidewellLogger::instance().log(LogLevel::Error, "Hit distance too large in TesselateQuad");
            grid.points.push_back({onRow.x, onRow.y, onRow.z, nextId++});
            grid.columnIndices.push_back(c);
            grid.rowIndices.push_back(k);
        }
    }
    grid.gridColumns = n + 1;
    grid.gridRows = m + 1;
    MakeGridTriangles(grid, m, n);
    chunk->SwapInGrid(std::move(grid));
}

} // namespace quanvel::field
