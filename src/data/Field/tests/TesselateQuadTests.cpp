/*
 * Tests TesselateQuad, which fills a FieldChunk with a row-major grid of points between four
 * corners, along with row and column indices and triangles. The cases check grid and triangle
 * counts for typical shapes and even row spacing on both edges of a trapezoid. They also check
 * that refused shapes leave an emptied chunk and one log line, and that point identifiers grow
 * across every tessellation. A final case checks that readers holding the chunk's lock and the
 * points' lock never see a partly filled grid. Log lines are matched by exact text through
 * LogCapture.
 */
#include "src/data/Field/TesselateQuad.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>

namespace quanvel::field {
namespace {

using math::Vec3;

// Reads point i of the chunk's field points as a Vec3, so positions can be compared with the
// corners.
Vec3 pointAt(const FieldChunk& chunk, std::size_t i)
{
    const acoustics::FieldPoint p = chunk.points.getPoint(i);
    return {p.x, p.y, p.z};
}

// Counts captured log lines equal to text in full; a line that merely contains text is not
// counted.
std::size_t countLines(test::LogCapture& log, const std::string& text)
{
    const auto texts = log.texts();
    return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), text));
}

TEST(TesselateQuad, GridCountsAndTrianglesOfTheTypicalShapes)
{
    // rows, columns and triangles are expected counts, with rows stepping along P1-P2 and P4-P3
    // and columns along P2-P3 and P1-P4; e.g. 10 x 5 at 2 m is 5 steps along 10 m (6 rows) and 2.5
    // steps along 5 m, expected as 4 columns; the 0.3 m case still expects 2 rows.
    struct Case
    {
        const char* name;
        double resolution;
        Vec3 p1, p2, p3, p4;
        int rows;
        int columns;
        std::size_t triangles;
    };
    // A full grid has two triangles per cell, 2 x (rows - 1) x (columns - 1): 2 x 10 x 5 = 100 for
    // the first case, 2 x 5 x 3 = 30 for the second.
    const Case cases[] = {
        {"10 x 5 at 1 m", 1.0, {0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}, 11, 6, 100},
        {"10 x 5 at 2 m", 2.0, {0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}, 6, 4, 30},
        {"shorter than half a step", 1.0, {0, 0, 0}, {0.3, 0, 0}, {0.3, 5, 0}, {0, 5, 0}, 2, 6, 10},
        {"trapezoid", 1.0, {0, 0, 0}, {10, 0, 0}, {7, 5, 0}, {3, 5, 0}, 11, 7, 120},
        // P3 = P4: the cells along the collapsed edge give one triangle each.
        {"triangle", 1.0, {0, 0, 0}, {10, 0, 0}, {5, 5, 0}, {5, 5, 0}, 11, 8, 2 * 10 * 7 - 10},
        {"raised back edge", 0.5, {0, 0, 1}, {10, 0, 1}, {10, 8, 4}, {0, 8, 4}, 21, 18, 2 * 20 * 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        auto chunk = std::make_shared<FieldChunk>(FieldChunk::Surface);
        TesselateQuad(chunk, c.resolution, c.p1, c.p2, c.p3, c.p4);
        const std::size_t count = std::size_t(c.rows) * std::size_t(c.columns);
        // ASSERT ends this case before the index loops below walk a grid of the wrong size.
        ASSERT_EQ(chunk->points.size(), count);
        EXPECT_EQ(chunk->gridRows, c.rows);
        EXPECT_EQ(chunk->gridColumns, c.columns);
        EXPECT_EQ(chunk->triangles.size(), c.triangles);
        // The first point sits on P1 and the last on P3, so the grid runs from P1 towards P3.
        EXPECT_TRUE(Vec3::Equals(pointAt(*chunk, 0), c.p1));
        EXPECT_TRUE(Vec3::Equals(pointAt(*chunk, count - 1), c.p3));
        // Row-major: row k, column c at index k * columns + c.
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(chunk->rowIndices[i], int(i) / c.columns);
            ASSERT_EQ(chunk->columnIndices[i], int(i) % c.columns);
        }
        for (const auto& t : chunk->triangles) {
            const Vec3 a = pointAt(*chunk, std::size_t(t[0]));
            const Vec3 b = pointAt(*chunk, std::size_t(t[1]));
            const Vec3 d = pointAt(*chunk, std::size_t(t[2]));
            // Checks that no triangle has coinciding or collinear corners, including the single
            // triangles along a collapsed edge.
            ASSERT_GT((b - a).cross(d - a).length(), 1e-9) << "a triangle without area";
        }
        // A typical shape must not log this message.
        EXPECT_EQ(countLines(log, "Hit distance too large in TesselateQuad"), 0u);
    }
}

TEST(TesselateQuad, TrapezoidRowsAreEvenlySpacedOnBothEdges)
{
    auto chunk = std::make_shared<FieldChunk>(FieldChunk::Surface);
    TesselateQuad(chunk, 1.0, {0, 0, 0}, {10, 0, 0}, {7, 5, 0}, {3, 5, 0});
    ASSERT_EQ(chunk->gridColumns, 7);
    ASSERT_EQ(chunk->gridRows, 11);
    // With 11 rows, the 10 steps split each edge evenly: 10 m of P1-P2 gives 1.0 m steps, while 4
    // m of P4-P3 gives 0.4 m steps.
    for (std::size_t k = 1; k < 11; ++k) {
        // Column 0 lies on P1-P2, the last column on P4-P3.
        EXPECT_NEAR((pointAt(*chunk, k * 7) - pointAt(*chunk, (k - 1) * 7)).length(), 1.0, 1e-9);
        EXPECT_NEAR((pointAt(*chunk, k * 7 + 6) - pointAt(*chunk, (k - 1) * 7 + 6)).length(), 0.4, 1e-9);
    }
}

TEST(TesselateQuad, RefusedShapesLeaveAnEmptyChunk)
{
    struct Case
    {
        const char* name;
        double resolution;
        Vec3 p1, p2, p3, p4;
    };
    const Case cases[] = {
        {"one point", 1.0, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
        {"resolution below a millimetre", 0.0005, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        {"too large for the resolution", 1.0, {0, 0, 0}, {2000, 0, 0}, {2000, 1000, 0}, {0, 1000, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        auto chunk = std::make_shared<FieldChunk>(FieldChunk::Surface);
        // A valid 2 x 2 m grid with a current result comes first, so each case checks that a
        // refused shape clears an existing grid and result, not only that an empty chunk stays
        // empty.
        TesselateQuad(chunk, 1.0, {0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0});
        chunk->currentResult = std::make_shared<acoustics::FieldPointsData>();
        TesselateQuad(chunk, c.resolution, c.p1, c.p2, c.p3, c.p4);
        EXPECT_TRUE(chunk->points.empty());
        EXPECT_TRUE(chunk->triangles.empty());
        EXPECT_TRUE(chunk->columnIndices.empty());
        EXPECT_TRUE(chunk->rowIndices.empty());
        EXPECT_FALSE(chunk->currentResult);
        // Each refusal logs exactly one line; a null chunk, below, logs a different text.
        EXPECT_EQ(countLines(log, "TesselateQuad passed bad parameters"), 1u);
    }

    test::LogCapture log;
    TesselateQuad(nullptr, 1.0, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
    EXPECT_EQ(countLines(log, "TesselateQuad called with invalid parameters"), 1u);

    // A twisted quad is tessellated too: its row and column lines are those
    // of the bilinear patch, which meet.
    auto twisted = std::make_shared<FieldChunk>(FieldChunk::Surface);
    // The longer edge of each opposite pair is 5 m (P4-P3 and P2-P3, each rising 3 m in z), so at
    // 1 m there are 6 rows and 6 columns, 36 points, with the last on P3.
    TesselateQuad(twisted, 1.0, {0, 0, 0}, {4, 0, 0}, {4, 4, 3}, {0, 4, 0});
    EXPECT_EQ(twisted->points.size(), 36u);
    EXPECT_TRUE(Vec3::Equals(pointAt(*twisted, 35), {4, 4, 3}));
}

TEST(TesselateQuad, EveryTessellationGivesItsPointsNewIdentifiers)
{
    auto first = std::make_shared<FieldChunk>(FieldChunk::Surface);
    auto second = std::make_shared<FieldChunk>(FieldChunk::MedianPlane);
    TesselateQuad(first, 1.0, {0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0});
    const auto before = first->points.getPoints();
    TesselateQuad(second, 1.0, {0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0});
    // Retessellating first after second was made checks that identifiers keep growing across
    // chunks, not per chunk.
    TesselateQuad(first, 1.0, {0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0});
    const auto between = second->points.getPoints();
    const auto after = first->points.getPoints();
    ASSERT_EQ(before.size(), 16u);
    ASSERT_EQ(after.size(), 16u);
    std::uint64_t last = before.front().id;
    // Walks before, between and after in that order, each id above the previous one; only the very
    // first id has nothing to compare with.
    for (const auto* points : {&before, &between, &after})
        for (std::size_t i = 0; i < points->size(); ++i) {
            if (points != &before || i > 0) {
                EXPECT_GT((*points)[i].id, last);
            }
            last = (*points)[i].id;
        }
}

// Readers (the map's painting, the engine side's copy) take the chunk's lock
// and the points' lock: they must find a whole grid or none, never a grid
// being filled, whatever the tessellation thread is doing.
TEST(TesselateQuad, ReadersNeverSeeHalfAGrid)
{
    auto chunk = std::make_shared<FieldChunk>(FieldChunk::Surface);
    std::atomic<bool> running{true};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    // Takes the chunk's lock and then the points' lock, as readers do, and counts reads where the
    // point count disagrees with the grid size or either index array.
    std::thread reader([&] {
        while (running) {
            std::lock_guard<std::recursive_timed_mutex> chunkGuard(chunk->lock);
            std::lock_guard<std::recursive_timed_mutex> pointsGuard(chunk->points.getLock());
            const std::size_t count = chunk->points.size();
            if (count != 0
                && (count != std::size_t(chunk->gridColumns) * std::size_t(chunk->gridRows)
                    || chunk->columnIndices.size() != count || chunk->rowIndices.size() != count))
                ++torn;
            ++reads;
        }
    });
    // Runs at least 200 tessellations and keeps going until the reader has read 200 times;
    // alternating 0.5 m and 0.25 m changes the grid each time (21 x 11 against 41 x 21), so a torn
    // read shows up as a size mismatch.
    for (int i = 0; i < 200 || reads < 200; ++i)
        TesselateQuad(chunk, i % 2 ? 0.5 : 0.25, {0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0});
    running = false;
    reader.join();
    EXPECT_EQ(torn, 0);
}

} // namespace
} // namespace quanvel::field
