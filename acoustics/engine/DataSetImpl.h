#pragma once

#include "acoustics/core/BandSpectrum.h"
#include "acoustics/engine/ArrayTerms.h"
#include "acoustics/engine/ArrivalBlock.h"
#include "acoustics/engine/ArrivalsList.h"
#include "acoustics/engine/ArrivalsSum.h"
#include "acoustics/engine/DataSet.h"
#include "acoustics/engine/FieldPoints.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace quanvel::acoustics
{

// The summed power spectrum of one field point.
struct PointResult
{
    std::uint64_t pointId = 0;
    // Zeros in dB until the point has been summed; then power units.
    BandSpectrum spectrum { LevelUnit::Db, PhaseUnit::Delay };
};

// The result set of one calculation of one field-point set: filled by the
// summation chunks on the worker pool, then read by the application.
class DataSetImpl : public DataSet
{
public:
    // Sums the arrivals of the points [first, end) into their result slots.
    // Several chunks of one set run at once, each on its own range. The cancel
    // flag is read less often the fewer arrivals the busiest point of the set
    // carries (maxArrivals); a cancelled chunk leaves its remaining slots as they were.
    void sumChunk(const ArrivalsList& arrivals, std::size_t first, std::size_t end,
                  const std::atomic<bool>& cancelled, std::uint64_t maxArrivals);

    // The same for the points [first, first + block.points()) of a set of
    // setSize points, whose arrivals the block holds; ids gives each point's
    // identifier. Writes each result in place, without allocating.
    void sumBlock(const ArrivalBlock& block, const std::vector<FieldPoint>& ids, std::size_t first,
                  const std::atomic<bool>& cancelled, std::uint64_t maxArrivals);

    // Keeps the sums of the coming calculation of n points in parts, one
    // group per array (at most maxArrivalGroups arrays), so that a later
    // change of gains alone can be applied without a new sum. Called before
    // any block is summed. False, keeping nothing, for too many arrays or
    // parts larger than maxGroupSumBytes.
    bool keepGroupSums(std::size_t n, std::size_t groups);
    // A fine map of a large surface would hold its parts long after anyone
    // needs them: such maps are summed anew after a change of gains.
    static constexpr std::size_t maxGroupSumBytes = std::size_t(32) << 20;

    // Keeps the sums of the coming calculation by arrays in these terms (made
    // for as many points and for the arrays of the calculation), so that a
    // later edit of one array can follow without summing every pair. Called
    // before any block is summed.
    void keepArrayTerms(std::shared_ptr<ArrayTerms> terms);
    // The rows of the terms kept, empty when none are.
    std::vector<std::size_t> arrayTermRows() const;
    // The terms kept, given up: a newer result has taken this one's place.
    std::shared_ptr<ArrayTerms> releaseArrayTerms();
    // Terms no longer read, kept for the next calculation of these points to
    // write its own into (see ArrayTerms::make), and taken from here by it.
    void keepSpareTerms(std::shared_ptr<ArrayTerms> spare);
    std::shared_ptr<ArrayTerms> takeSpareTerms();

    // Makes this empty result the last result `last` of the same points,
    // about to follow one array's change: its levels, and terms that follow
    // from last's, written into last's spare where it serves. Empty when
    // last's terms cannot take the change (see ArrayTermsStep::make).
    std::unique_ptr<ArrayTermsStep> followOneArray(DataSetImpl& last, const OneArrayChange& change,
                                                   std::size_t arraysNow, const std::shared_ptr<TermsBudget>& budget);

    // For the points [first, first + now.points()) after the step's change:
    // their levels from the last ones and the pairs of the edited array, whose
    // arrivals now the block holds by arrays (and its arrivals before, in was,
    // when the step needs them: wasSeen[p] tells whether point first + p saw
    // it). Points whose levels would be unsure are summed anew, by arrays.
    void followBlock(ArrayTermsStep& step, const ArrivalBlock& now, const ArrivalBlock* was,
                     const std::uint8_t* wasSeen, const std::vector<FieldPoint>& ids, std::size_t first,
                     const std::atomic<bool>& cancelled, std::uint64_t maxArrivals);

    // A result of the same points after every array's amplitudes were scaled
    // by its ratio (one per group), worked out from the parts kept, which go
    // on with it: this result keeps none. Points whose parts were not kept,
    // or whose scaled parts cancel so nearly that rounding could show, are
    // listed in unsure: their levels (and parts) are to be summed anew with
    // sumBlock. Empty when no parts were kept for as many arrays.
    std::shared_ptr<DataSetImpl> rescaled(const std::vector<double>& ratios, std::vector<std::size_t>& unsure);

    void getValues(std::vector<ValueEntry>& out, int bandType, double frequency) override;
    void getRange(double& minimum, double& maximum) const override;

    // A new result set, of its own creation time, holding the same levels.
    std::shared_ptr<DataSetImpl> copy();

    std::size_t size() const { return results_.size(); }
    const PointResult& getResult(std::size_t index) const { return results_.at(index); }

    // Points between two reads of the cancel flag, minus one: the flag is read
    // at every point index i with (i & mask) == 0.
    static std::size_t cancelCheckMask(std::uint64_t maxArrivals);

private:
    // Per point and band, arrivalGroupSlots(groups) parts; kept[i] tells
    // whether point i's parts were written.
    struct GroupSums
    {
        std::size_t groups = 0;
        std::vector<double> parts;
        std::vector<std::uint8_t> kept;
    };

    std::vector<PointResult> results_;
    // Point i of a block: its sum into its result slot, in parts when they are kept.
    void sumPoint(const ArrivalBlock& block, std::size_t p, std::size_t i, const std::vector<FieldPoint>& ids);

    // Written by the summation of this result, then only read: copies share it.
    std::shared_ptr<GroupSums> groupSums_;
    // Written by the summation of this result (or by the step that made it
    // from the last one); copies share them, and the next step takes them
    // over.
    std::shared_ptr<ArrayTerms> arrayTerms_;
    std::shared_ptr<ArrayTerms> spareTerms_;
    double minimum_ = 0.0;
    double maximum_ = 0.0;
    ArrivalsSumCrossPower summer_;
    mutable std::recursive_timed_mutex lock_;
};

} // namespace quanvel::acoustics
