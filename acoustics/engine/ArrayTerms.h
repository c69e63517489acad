#pragma once

#include "acoustics/core/BandTables.h"
#include "acoustics/engine/ArrivalsSum.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quanvel::acoustics {

struct ArraySnapshot;

// The bytes that the array terms kept with the results of one engine may take
// together. A venue of many maps and arrays would otherwise hold many times
// its results' size in terms; the maps beyond the budget are summed in full
// after an edit.
class TermsBudget
{
public:
    explicit TermsBudget(std::size_t limit) : limit_(limit) {}

    // False, taking nothing, when the bytes do not fit.
    bool take(std::size_t bytes);
    void give(std::size_t bytes);
    void setLimit(std::size_t limit) { limit_ = limit; }
    std::size_t used() const { return used_; }

private:
    std::atomic<std::size_t> limit_;
    std::atomic<std::size_t> used_{0};
};

// A result's sums kept by arrays (see arrayTermSlots): per point and band,
// each array's terms and the rows of arrays edited last: of every array
// where they fit the budget, else of a few.
class ArrayTerms
{
public:
    // An edit of an array that has a row needs no new sum of its arrivals
    // before. At least two rows are kept, so that a designer going back and
    // forth between two arrays never pays for it.
    static constexpr std::size_t fewRows = 2;
    // Rows for every array are kept up to this many arrays. Beyond, writing
    // them (their size grows with the square of the arrays) costs a full
    // calculation more than it saves the edit of an array without a row.
    static constexpr std::size_t everyRowUpTo = 8;

    // Terms of n points over the given arrays, none kept yet,
    // with rows for the arrays named (noArray or missing: none), at least
    // fewRows; empty when they do not fit the budget. A spare (terms no
    // longer read, held by nothing else) of the same size serves instead of
    // new memory: every first touch of a page of new memory costs a fault,
    // and their sum for a large set costs more than the edit it serves.
    static std::shared_ptr<ArrayTerms> make(std::size_t points, std::size_t arrays, std::vector<std::size_t> rows,
                                            const std::shared_ptr<TermsBudget>& budget,
                                            std::shared_ptr<ArrayTerms> spare = nullptr);
    // The same with a row for every array, those named first, where that
    // fits the budget and there are at most everyRowUpTo arrays; else as make
    // with the first fewRows named.
    static std::shared_ptr<ArrayTerms> makeWithEveryRow(std::size_t points, std::size_t arrays,
                                                        std::vector<std::size_t> rows,
                                                        const std::shared_ptr<TermsBudget>& budget,
                                                        std::shared_ptr<ArrayTerms> spare = nullptr);
    ~ArrayTerms();
    ArrayTerms(const ArrayTerms&) = delete;
    ArrayTerms& operator=(const ArrayTerms&) = delete;

    // The bytes of the budget that one point's terms take.
    static std::size_t bytesPerPoint(std::size_t arrays, std::size_t rows);

    std::size_t points() const { return kept_.size(); }
    std::size_t arrays() const { return arrays_; }
    // The array of each row, most recently edited first; noArray for none.
    const std::vector<std::size_t>& rows() const { return rows_; }
    std::size_t rowCount() const { return rows_.size(); }
    std::size_t slotCount() const { return arrayTermSlots(arrays_, rows_.size()); }
    // Point i's terms: BandCount bands of slotCount() values.
    double* at(std::size_t i) { return values_.get() + i * valuesPerPoint(); }
    const double* at(std::size_t i) const { return values_.get() + i * valuesPerPoint(); }
    // Whether point i's terms were written (its sum could be taken by arrays).
    bool kept(std::size_t i) const { return kept_[i] != 0; }
    // Point i's terms written by a sum of its arrivals (or not, when false):
    // no step has followed them since.
    void setKept(std::size_t i, bool kept);
    // Point i, per band: the largest size (see ArrayTermsStep::update) met by
    // the steps since its terms were last summed, rounded up; 0 before the
    // first. Read only where the point is kept.
    const float* largestSizes(std::size_t i) const { return largest_.get() + i * BandCount; }

    // Edits that changed these terms since each pair was last summed. Set
    // before the points are written, read only afterwards.
    unsigned updates = 0;

private:
    ArrayTerms(std::size_t points, std::size_t arrays, std::vector<std::size_t> rows,
               std::shared_ptr<TermsBudget> budget, std::size_t bytes);
    std::size_t valuesPerPoint() const;
    // As make; the spare is taken only when it serves, else left to the caller.
    static std::shared_ptr<ArrayTerms> makeUsing(std::size_t points, std::size_t arrays, std::vector<std::size_t> rows,
                                                 const std::shared_ptr<TermsBudget>& budget,
                                                 std::shared_ptr<ArrayTerms>& spare);

    friend class ArrayTermsStep;

    const std::size_t arrays_;
    // Set again when a step updates the terms where they lie.
    std::vector<std::size_t> rows_;
    // Left unset until a point is kept, which writes all of its values: the
    // terms of a large set are then first touched by the workers that sum
    // it, not filled by the planner beforehand.
    std::unique_ptr<double[]> values_;
    // The rounding of a level followed step after step is that of the
    // largest sums it came through, not of the last step's. A float per band
    // keeps that size beside a double per band for every array and row.
    std::unique_ptr<float[]> largest_;
    std::vector<std::uint8_t> kept_;
    const std::shared_ptr<TermsBudget> budget_;
    const std::size_t bytes_;
};

// How the arrays of a calculation differ from the last one's by exactly one
// array: its place among the arrays before (noArray: it was not there, as an
// array unmuted) and among the arrays now (noArray: it is gone, as an array
// muted). Every other array is the same, in the same order.
struct OneArrayChange
{
    std::size_t before = noArray;
    std::size_t now = noArray;

    // An array's place before from its place now: noArray for the edited
    // array when it is new.
    std::size_t placeBefore(std::size_t at) const;
    // An array's place now from its place before: noArray for the edited
    // array when it is gone.
    std::size_t placeNow(std::size_t at) const;
};

// False unless exactly one array changed, came or went.
bool findOneArrayChange(const std::vector<ArraySnapshot>& before, const std::vector<ArraySnapshot>& now,
                        OneArrayChange& change);

// The step of a result's terms over one array's change: the level of each
// point is the last level less the edited array's terms before plus its terms
// now, and every other array's terms take the change of its interference with
// the edited one. Only the pairs that the edited array takes part in are
// summed: those of its arrivals now, and of its arrivals before unless its
// row was kept.
class ArrayTermsStep
{
public:
    // Below this share of the size of what was added and taken away (or of
    // the power of every arrival), at this step or any step since the terms
    // were summed, the level comes from a cancellation deep enough that the
    // terms' rounding could show: such points are summed anew.
    static constexpr double sureShare = 1e-6;
    // After this many steps the terms are summed anew, so that their rounding
    // cannot add up.
    static constexpr unsigned maxUpdates = 8;

    // Empty when the terms before cannot take this change: none kept, for
    // other arrays, too many steps already, or new terms over the budget.
    // The terms before go on in place when nothing else holds them and the
    // number of arrays stays; new terms keep the rows that the terms before
    // give, as many as fit, except that terms held elsewhere over the same
    // arrays get new ones with every row or none (empty).
    static std::unique_ptr<ArrayTermsStep> make(const std::shared_ptr<ArrayTerms>& before,
                                                const OneArrayChange& change, std::size_t arraysNow,
                                                const std::shared_ptr<TermsBudget>& budget,
                                                std::shared_ptr<ArrayTerms> spare = nullptr);

    const OneArrayChange& change() const { return change_; }
    // The terms after the step, written point by point.
    const std::shared_ptr<ArrayTerms>& terms() const { return after_; }
    // Whether the edited array's arrivals before are to be summed again
    // (handed to update as `was`).
    bool needsArrivalsBefore() const { return rowBefore_ == noArray && change_.before != noArray; }

    // Point i, whose arrivals now are given by arrays, and the edited array's
    // arrivals before when needsArrivalsBefore: from its last level (BandCount
    // powers), writes its level now there, and its terms after. False, when
    // the point's terms were not kept or its level would be unsure, leaving
    // the level as it was: the point is then to be summed anew, by arrays.
    bool update(std::size_t i, const BandMajorArrivals& now, const std::uint32_t* groupEnds,
                const BandMajorArrivals* was, double* level);

private:
    ArrayTermsStep(std::shared_ptr<ArrayTerms> before, std::shared_ptr<ArrayTerms> after, const OneArrayChange& change,
                   std::size_t rowBefore, std::vector<std::size_t> rowSource);

    const std::shared_ptr<ArrayTerms> before_;
    const std::shared_ptr<ArrayTerms> after_;
    const OneArrayChange change_;
    // Which row before held the edited array (noArray: none).
    const std::size_t rowBefore_;
    // For each row after, the row before of the same array (noArray: the
    // edited array's new row, or none).
    const std::vector<std::size_t> rowSource_;
};

} // namespace quanvel::acoustics
