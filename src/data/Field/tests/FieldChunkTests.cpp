/*
 * Checks the FieldChunk and FieldMessage rules that other field code relies on: what a fresh chunk
 * holds, when a message's release callable runs, which results StorePendingResult accepts, and
 * which results ResultFits accepts. It also checks what SwapInGrid and Clear replace and what they
 * keep. The tests build grids with gridOf, using a different starting identifier for each grid.
 * Two grids of the same size therefore differ only in their point identifiers. That is what the
 * fitting test needs.
 */
#include "src/data/Field/FieldChunk.h"
#include "src/data/Field/FieldMessage.h"
#include "src/data/Field/tests/ResultTestSupport.h"
#include "src/data/Scene/HasUniqueId.h"

#include <gtest/gtest.h>

#include <string>

namespace quanvel::field {
namespace {

using acoustics::FieldPoint;
using acoustics::FieldPointsData;
using ResultPtr = std::shared_ptr<FieldPointsData>;

// Builds a grid of columns by rows points in row-major order. The point at column c, row k lies at
// (c, k, 0) and gets the identifier firstId + k*columns + c, so gridOf(2, 2, 1000) gives
// identifiers 1000 to 1003. The single triangle refers to the first three points, so a grid needs
// at least three points.
FieldChunk::Grid gridOf(std::int32_t columns, std::int32_t rows, std::uint64_t firstId)
{
    FieldChunk::Grid grid;
    for (std::int32_t k = 0; k < rows; ++k)
        for (std::int32_t c = 0; c < columns; ++c) {
            grid.points.push_back({double(c), double(k), 0.0, firstId++});
            grid.columnIndices.push_back(c);
            grid.rowIndices.push_back(k);
        }
    grid.triangles.push_back({0, 1, 2});
    grid.gridColumns = columns;
    grid.gridRows = rows;
    return grid;
}

TEST(FieldChunk, FreshChunkHasNoResultsAnIdentityPlacementAndANewId)
{
    // Identifiers only grow, so each chunk made after this read gets a larger one than the value
    // read.
    const std::uint64_t before = HasUniqueId::nextId();
    FieldChunk first(FieldChunk::Surface);
    FieldChunk second(FieldChunk::MedianPlane);
    EXPECT_GT(first.id, before);
    EXPECT_GT(second.id, first.id);
    EXPECT_EQ(first.kind, 2);
    EXPECT_EQ(second.kind, 1);
    EXPECT_EQ(first.clusterId, -1);
    EXPECT_EQ(first.points.getArrayFilter(), acoustics::FieldPoints::AllArrays);
    EXPECT_TRUE(first.points.empty());
    EXPECT_EQ(first.transform.elements(), math::Mat4().elements());
    EXPECT_FALSE(first.currentResult);
    EXPECT_FALSE(first.pendingResult);
    EXPECT_EQ(first.gridColumns * first.gridRows, 0);
}

TEST(FieldMessage, ReleaseRunsOnceWithTheMessageWhileItsChunksAreStillThere)
{
    auto chunk = std::make_shared<FieldChunk>(FieldChunk::Surface);
    int calls = 0;
    const FieldMessage* seen = nullptr;
    std::size_t chunksSeen = 0;
    const FieldMessage* made = nullptr;
    {
        auto message = std::make_shared<FieldMessage>(FieldMessage::ChunksAdded, NodeList{}, FieldChunkList{chunk},
                                                      [&](FieldMessage* m) {
                                                          ++calls;
                                                          seen = m;
                                                          chunksSeen = m->chunks.size();
                                                      });
        made = message.get();
        // The copy keeps the message alive after the reset, so the callable must not run until the
        // end of this block.
        auto second = message;
        message.reset();
        EXPECT_EQ(calls, 0);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, made);
    EXPECT_EQ(chunksSeen, 1u);
    // A count of one shows the message's chunk list was freed after the callable had seen it.
    EXPECT_EQ(chunk.use_count(), 1);

    // Without a release callable the message just goes.
    { FieldMessage plain(FieldMessage::Recalculate, {}, {}, {}); }
}

// The newer-result rule: only a result with a data set, and only one strictly
// newer than the pending one (or, with none pending, than the current one).
TEST(FieldChunk, StoresOnlyUsableStrictlyNewerResults)
{
    FieldChunk chunk(FieldChunk::Surface);
    chunk.SwapInGrid(gridOf(2, 2, 1000));
    const auto& pts = chunk.points;

    const ResultPtr oldest = test::makeResult(pts);
    const ResultPtr middle = test::makeResultAfter(pts, oldest->getResultTime());
    const ResultPtr newest = test::makeResultAfter(pts, middle->getResultTime());
    ResultPtr sameAsMiddle;
    // Makes results until one's time catches up with middle's. If it lands on the same time, the
    // equal-time case below is added; otherwise that case cannot be built and is skipped.
    do
        sameAsMiddle = test::makeResult(pts);
    while (sameAsMiddle->getResultTime() < middle->getResultTime());
    const bool haveSameMillisecond = sameAsMiddle->getResultTime() == middle->getResultTime();
    const ResultPtr withoutData = test::makeResult(pts, false);

    struct Case
    {
        std::string name;
        ResultPtr current;
        ResultPtr pending;
        ResultPtr candidate;
        bool stored;
    };
    // In the last case the candidate is older than current but newer than pending. It is still
    // stored, because with a result pending only the pending one is compared.
    std::vector<Case> cases = {
        {"first result", nullptr, nullptr, middle, true},
        {"no data set", nullptr, nullptr, withoutData, false},
        {"empty", nullptr, nullptr, nullptr, false},
        {"newer than pending", nullptr, middle, newest, true},
        {"older than pending", nullptr, middle, oldest, false},
        {"newer than current", middle, nullptr, newest, true},
        {"older than current", middle, nullptr, oldest, false},
        {"pending decides over current", newest, oldest, middle, true},
    };
    if (haveSameMillisecond)
        cases.push_back({"same millisecond as pending", nullptr, middle, sameAsMiddle, false});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chunk.currentResult = c.current;
        chunk.pendingResult = c.pending;
        EXPECT_EQ(chunk.StorePendingResult(c.candidate), c.stored);
        EXPECT_EQ(chunk.pendingResult, c.stored ? c.candidate : c.pending);
        // StorePendingResult never touches currentResult, whether or not it stores the candidate.
        EXPECT_EQ(chunk.currentResult, c.current);
    }
}

TEST(FieldChunk, OnlyAResultOfTheCurrentGridFitsEvenWhenASameSizeGridReplacedIt)
{
    FieldChunk chunk(FieldChunk::Surface);
    chunk.SwapInGrid(gridOf(3, 2, 5000));
    const ResultPtr ofFirstGrid = test::makeResult(chunk.points);
    EXPECT_TRUE(chunk.ResultFits(*ofFirstGrid));

    // Moved: same size, new point identifiers.
    chunk.SwapInGrid(gridOf(3, 2, 6000));
    // Both grids have six points, so this result is refused only because its point identifiers
    // (5000 to 5005) are not those of the new grid (6000 to 6005).
    EXPECT_FALSE(chunk.ResultFits(*ofFirstGrid));
    EXPECT_TRUE(chunk.ResultFits(*test::makeResult(chunk.points)));

    // A result whose count differs from the grid never fits.
    FieldChunk other(FieldChunk::Surface);
    other.SwapInGrid(gridOf(2, 2, 7000));
    EXPECT_FALSE(chunk.ResultFits(*test::makeResult(other.points)));

    // Nor does anything fit an empty chunk.
    chunk.Clear();
    // After Clear the chunk has no points, so even a result made from its own empty points is
    // refused.
    EXPECT_FALSE(chunk.ResultFits(*test::makeResult(chunk.points)));
}

TEST(FieldChunk, SwappingInAGridReplacesEverythingAndKeepsFilterAndPendingResult)
{
    FieldChunk chunk(FieldChunk::MedianPlane);
    chunk.points.setArrayFilter(42);
    // Moves the placement away from identity, so the check further down shows that SwapInGrid
    // resets it.
    chunk.transform[3] = 1.0;
    chunk.SwapInGrid(gridOf(4, 3, 100));
    const ResultPtr result = test::makeResult(chunk.points);
    chunk.currentResult = result;
    chunk.pendingResult = result;
    const std::int64_t firstTime = chunk.points.getChangeTime();

    FieldChunk::Grid next = gridOf(2, 5, 200);
    chunk.SwapInGrid(std::move(next));
    EXPECT_EQ(chunk.points.size(), 10u);
    EXPECT_EQ(chunk.points.getPoint(0).id, 200u);
    EXPECT_EQ(chunk.points.getArrayFilter(), 42u);
    // Only greater-or-equal is checked, since the clock need not advance between the two swaps.
    EXPECT_GE(chunk.points.getChangeTime(), firstTime);
    EXPECT_EQ(chunk.gridColumns, 2);
    EXPECT_EQ(chunk.gridRows, 5);
    EXPECT_EQ(chunk.columnIndices.size(), 10u);
    EXPECT_EQ(chunk.rowIndices.size(), 10u);
    EXPECT_EQ(chunk.transform.elements(), math::Mat4().elements());
    // Swapping in a grid drops the current result, which was made for the old points, but keeps
    // the pending one.
    EXPECT_FALSE(chunk.currentResult);
    EXPECT_EQ(chunk.pendingResult, result);

    chunk.currentResult = result;
    chunk.Clear();
    EXPECT_TRUE(chunk.points.empty());
    EXPECT_TRUE(chunk.triangles.empty());
    EXPECT_TRUE(chunk.columnIndices.empty());
    EXPECT_TRUE(chunk.rowIndices.empty());
    // Clear drops the current result too and again leaves the pending one in place.
    EXPECT_FALSE(chunk.currentResult);
    EXPECT_EQ(chunk.pendingResult, result);
}

} // namespace
} // namespace quanvel::field
