/*
 * Holds one calculation's per-point results, each a point id and a band spectrum in power, and
 * fills them from arrival lists or blocks in chunks. The per-point loops write disjoint slots
 * without the lock and check a cancel flag at intervals that shrink as arrivals per point grow. A
 * set may also keep per-group partial sums, so that rescaled can apply new group gains without
 * summing again. Or it may keep per-array terms, so that a one-array change can be followed with
 * followOneArray and then followBlock. getValues reduces each spectrum to a band selection in dB
 * and records the range that getRange reports.
 */
#include "acoustics/engine/DataSetImpl.h"

#include "acoustics/core/BandResolution.h"
#include "acoustics/core/BandSums.h"
#include "acoustics/core/BandTables.h"
#include "acoustics/core/CoverageMapFreqs.h"
#include "acoustics/core/UnitConversions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace quanvel::acoustics
{

namespace
{
// Sound pressure levels are powers (squared pressures) against (20 uPa)^2.
constexpr double splReference = 4e-10;

// The third-octave bands 800 Hz to 5 kHz: the 1, 2 and 4 kHz octaves.
constexpr std::uint32_t vocalBands = ((1u << 23) - 1u) & ~((1u << 14) - 1u);

// Position of the first nominal centre that is not below the frequency; the
// first band when every centre is below it.
std::size_t bandIndex(int resolution, double frequency)
{
    const auto centres = getBandCentres(resolution, true);
    const auto it = std::find_if(centres.begin(), centres.end(), [frequency](double c) { return c >= frequency; });
    // A frequency between two centres picks the upper one; a frequency above the last centre falls
    // back to index 0, not to the last band.
    return it == centres.end() ? 0 : static_cast<std::size_t>(it - centres.begin());
}
} // namespace

std::size_t DataSetImpl::cancelCheckMask(std::uint64_t maxArrivals)
{
    // s becomes floor(log2(maxArrivals)), or 0 for 0 or 1 arrivals, and the points between checks
    // halve with each doubling. For example, 8 arrivals give s = 3, 64 points and mask 63, while
    // 512 or more give mask 0, which means a check at every point.
    int s = 0;
    for (std::uint64_t a = maxArrivals; a > 1; a >>= 1)
        ++s;
    const std::size_t points = s < 10 ? (std::size_t(512) >> s) : 0;
    return points > 1 ? points - 1 : 0;
}

void DataSetImpl::sumChunk(const ArrivalsList& arrivals, std::size_t first, std::size_t end,
                           const std::atomic<bool>& cancelled, std::uint64_t maxArrivals)
{
    const std::size_t n = arrivals.size();
    // An empty list returns at once and leaves results_ at whatever size it had.
    if (n == 0)
        return;
    {
        // Every chunk of the set asks for the same size: only the first one resizes.
        std::lock_guard<std::recursive_timed_mutex> guard(lock_);
        if (results_.size() != n)
            results_.resize(n);
    }
    const std::size_t mask = cancelCheckMask(maxArrivals);
    const std::size_t last = std::min(end, n);
    // Each chunk writes only the slots from first up to min(end, n), so the loop runs outside the
    // lock; an end past n is clipped.
    for (std::size_t i = first; i < last; ++i)
    {
        // With mask 63, the flag is read, and the thread yields, at i = 0, 64, 128 and so on. A
        // cancelled chunk leaves its remaining slots as they were.
        if ((i & mask) == 0)
        {
            if (cancelled.load(std::memory_order_relaxed))
                return;
            std::this_thread::yield();
        }
        results_[i] = { arrivals[i].pointId, summer_.sum(arrivals[i].arrivals) };
    }
}

void DataSetImpl::sumBlock(const ArrivalBlock& block, const std::vector<FieldPoint>& ids, std::size_t first,
                           const std::atomic<bool>& cancelled, std::uint64_t maxArrivals)
{
    const std::size_t n = ids.size();
    if (n == 0)
        return;
    {
        std::lock_guard<std::recursive_timed_mutex> guard(lock_);
        if (results_.size() != n)
            results_.resize(n);
    }
    const std::size_t mask = cancelCheckMask(maxArrivals);
    // The block holds block.points() consecutive points starting at first, and i - first indexes
    // inside it.
    const std::size_t last = std::min(first + block.points(), n);
    for (std::size_t i = first; i < last; ++i)
    {
        if ((i & mask) == 0)
        {
            if (cancelled.load(std::memory_order_relaxed))
                return;
            std::this_thread::yield();
        }
        sumPoint(block, i - first, i, ids);
    }
}

void DataSetImpl::sumPoint(const ArrivalBlock& block, std::size_t p, std::size_t i, const std::vector<FieldPoint>& ids)
{
    // The slot's own arrays take the sum, so that no point allocates.
    PointResult& slot = results_[i];
    ValueArray level = std::move(slot.spectrum.getLevel());
    ValueArray phase = std::move(slot.spectrum.getPhase());
    // Arrays of any other size are replaced by BandCount bands. Phases are zeroed, so every slot
    // summed here carries zero delay.
    if (level.getCount() != BandCount)
        level = ValueArray(BandCount);
    if (phase.getCount() != BandCount)
        phase = ValueArray(BandCount);
    std::fill(phase.begin(), phase.end(), 0.0);
    // Group sums apply only when the block's grouping matches the kept group count. The point's
    // parts take BandCount * slots doubles from offset i * BandCount * slots, and kept[i] records
    // the sum's result, which rescaled checks later.
    if (groupSums_ && block.groups() == groupSums_->groups)
    {
        GroupSums& sums = *groupSums_;
        const std::size_t slots = arrivalGroupSlots(sums.groups);
        sums.kept[i] = sumBandMajorGrouped(block.view(p), block.groupEnds(p), sums.groups, level.data(),
                                           sums.parts.data() + i * BandCount * slots)
            ? 1 : 0;
    }
    else if (arrayTerms_ && block.groups() == arrayTerms_->arrays() && i < arrayTerms_->points())
    {
        // Array terms likewise need a matching array count and a point within their range; the
        // sum's result goes to setKept for point i.
        ArrayTerms& terms = *arrayTerms_;
        terms.setKept(i, sumBandMajorByArrays(block.view(p), block.groupEnds(p), terms.arrays(), terms.rows().data(),
                                              terms.rows().size(), level.data(), terms.at(i)));
    }
    else
        sumBandMajor(block.view(p), level.data());
    slot.pointId = ids[i].id;
    // The slot is stored with power levels and delay phases, the units that followBlock and
    // rescaled check before reusing it.
    slot.spectrum = BandSpectrum(std::move(level), std::move(phase), LevelUnit::Power, PhaseUnit::Delay);
}

void DataSetImpl::keepArrayTerms(std::shared_ptr<ArrayTerms> terms)
{
    std::lock_guard<std::recursive_timed_mutex> guard(lock_);
    arrayTerms_ = std::move(terms);
}

std::vector<std::size_t> DataSetImpl::arrayTermRows() const
{
    std::lock_guard<std::recursive_timed_mutex> guard(lock_);
    return arrayTerms_ ? arrayTerms_->rows() : std::vector<std::size_t>{};
}

std::shared_ptr<ArrayTerms> DataSetImpl::releaseArrayTerms()
{
    std::lock_guard<std::recursive_timed_mutex> guard(lock_);
    // The terms are moved out, leaving this set with none, so arrayTermRows then answers empty.
    return std::move(arrayTerms_);
}

void DataSetImpl::keepSpareTerms(std::shared_ptr<ArrayTerms> spare)
{
    std::lock_guard<std::recursive_timed_mutex> guard(lock_);
    spareTerms_ = std::move(spare);
}

std::shared_ptr<ArrayTerms> DataSetImpl::takeSpareTerms()
{
    std::lock_guard<std::recursive_timed_mutex> guard(lock_);
    // The spare is handed over and none is left behind, so one spare reaches at most one taker.
    return std::move(spareTerms_);
}

std::unique_ptr<ArrayTermsStep> DataSetImpl::followOneArray(DataSetImpl& last, const OneArrayChange& change,
                                                            std::size_t arraysNow,
                                                            const std::shared_ptr<TermsBudget>& budget)
{
    std::lock_guard<std::recursive_timed_mutex> guard(last.lock_);
    // Terms whose point count differs from last's result count cannot follow it point by point, so
    // no step is made.
    if (!last.arrayTerms_ || last.arrayTerms_->points() != last.results_.size())
        return nullptr;
    // The last result keeps its terms while the step writes new ones, so
    // that a step cut short by the next edit leaves them to that edit's step
    // instead of to a sum of everything anew.
    std::shared_ptr<ArrayTerms> terms = last.arrayTerms_;
    auto step = ArrayTermsStep::make(terms, change, arraysNow, budget, std::move(last.spareTerms_));
    if (!step)
    {
        // New terms beyond the budget: taken from the last result, and held
        // by nothing else, they are updated where they lie.
        terms.reset();
        terms = std::move(last.arrayTerms_);
        step = ArrayTermsStep::make(terms, change, arraysNow, budget);
        if (!step)
        {
            // Both attempts failed, so the terms go back to last and it still holds them.
            last.arrayTerms_ = std::move(terms);
            return nullptr;
        }
    }
    terms.reset();
    std::lock_guard<std::recursive_timed_mutex> ownGuard(lock_);
    // This result starts as a copy of last's results, which followBlock then updates point by
    // point; arrayTerms_ refers to the terms the step writes.
    results_ = last.results_;
    arrayTerms_ = step->terms();
    return step;
}

void DataSetImpl::followBlock(ArrayTermsStep& step, const ArrivalBlock& now, const ArrivalBlock* was,
                              const std::uint8_t* wasSeen, const std::vector<FieldPoint>& ids, std::size_t first,
                              const std::atomic<bool>& cancelled, std::uint64_t maxArrivals)
{
    // followBlock never resizes: results_ must already hold the copy from followOneArray, and
    // points past its size are skipped.
    const std::size_t n = std::min(ids.size(), results_.size());
    const std::size_t mask = cancelCheckMask(maxArrivals);
    const std::size_t last = std::min(first + now.points(), n);
    for (std::size_t i = first; i < last; ++i)
    {
        if ((i & mask) == 0)
        {
            if (cancelled.load(std::memory_order_relaxed))
                return;
            std::this_thread::yield();
        }
        const std::size_t p = i - first;
        PointResult& slot = results_[i];
        BandMajorArrivals before{};
        const BandMajorArrivals* wasHere = nullptr;
        // Point p's arrivals in the previous block form the old state. When the point was not seen
        // there (no flags, or flag 0), the view keeps its place but gets count 0, so it lists no
        // arrivals.
        if (was && p < was->points())
        {
            before = was->view(p);
            if (!wasSeen || wasSeen[p] == 0)
                before.count = 0;
            wasHere = &before;
        }
        auto& level = slot.spectrum.getLevel();
        // The step update runs only when the slot still holds a BandCount-band power level for the
        // same point id and the block's grouping matches the step's arrays. If any check fails or
        // update returns false, the point is summed from scratch.
        if (now.groups() == step.terms()->arrays() && slot.spectrum.getLevelUnit() == LevelUnit::Power
            && level.getCount() == BandCount && slot.pointId == ids[i].id
            && step.update(i, now.view(p), now.groupEnds(p), wasHere, level.data()))
            continue;
        sumPoint(now, p, i, ids);
    }
}

std::shared_ptr<DataSetImpl> DataSetImpl::copy()
{
    // The copy gets a new creation time and its own results but shares the group sums and array
    // terms; rescaled duplicates shared sums before scaling them.
    auto made = std::make_shared<DataSetImpl>();
    std::lock_guard<std::recursive_timed_mutex> guard(lock_);
    made->results_ = results_;
    made->groupSums_ = groupSums_;
    made->arrayTerms_ = arrayTerms_;
    return made;
}

bool DataSetImpl::keepGroupSums(std::size_t n, std::size_t groups)
{
    // The byte limit is tested by division, so n * BandCount * slots * sizeof(double) is never
    // formed and cannot overflow. Zero groups or too many groups are refused.
    if (groups == 0 || groups > maxArrivalGroups
        || n > maxGroupSumBytes / (BandCount * arrivalGroupSlots(groups) * sizeof(double)))
        return false;
    // The sums are built outside the lock and swapped in under it, and every point starts with
    // kept 0 until sumPoint fills it.
    auto sums = std::make_shared<GroupSums>();
    sums->groups = groups;
    sums->parts.assign(n * BandCount * arrivalGroupSlots(groups), 0.0);
    sums->kept.assign(n, 0);
    std::lock_guard<std::recursive_timed_mutex> guard(lock_);
    groupSums_ = std::move(sums);
    return true;
}

std::shared_ptr<DataSetImpl> DataSetImpl::rescaled(const std::vector<double>& ratios, std::vector<std::size_t>& unsure)
{
    unsure.clear();
    auto made = std::make_shared<DataSetImpl>();
    std::shared_ptr<GroupSums> sums;
    {
        std::lock_guard<std::recursive_timed_mutex> guard(lock_);
        // Returns null and leaves this set untouched when there are no sums, when the ratio count
        // differs from the group count, or when the flags do not match the results.
        if (!groupSums_ || groupSums_->groups != ratios.size() || groupSums_->kept.size() != results_.size())
            return nullptr;
        made->results_ = results_;
        // The parts go on with the new result: this one is past, and its
        // parts are scaled where they lie unless a copy of it shares them.
        sums = std::move(groupSums_);
    }
    // A set made by copy() may still share these parts, and scaling them in place would change its
    // numbers too.
    if (sums.use_count() > 1)
        sums = std::make_shared<GroupSums>(*sums);
    // Below this share of the sum of the scaled parts' sizes (or of the
    // arrays' powers alone), the levels come from a cancellation deep enough
    // that the parts' rounding could show: such points are summed anew.
    constexpr double kSureShare = 1e-6;
    const std::size_t groups = sums->groups;
    const std::size_t slots = arrivalGroupSlots(groups);
    // For each band, a point's parts hold the group self terms, then one cross term per unordered
    // pair, then the group powers. For example, 2 groups give part[0..1], part[2] and part[3..4].
    const std::size_t pairs = groups * (groups - 1) / 2;
    for (std::size_t i = 0; i < made->results_.size(); ++i)
    {
        PointResult& result = made->results_[i];
        bool sure = sums->kept[i] != 0 && result.spectrum.getLevelUnit() == LevelUnit::Power
            && result.spectrum.getLevel().getCount() == BandCount;
        double* level = result.spectrum.getLevel().data();
        // Once a band turns unsure the loop stops, so later bands are neither scaled nor written;
        // points not kept, not in power or of the wrong size go straight to unsure.
        for (std::size_t b = 0; sure && b < BandCount; ++b)
        {
            double* part = sums->parts.data() + (i * BandCount + b) * slots;
            double total = 0.0, size = 0.0, powers = 0.0;
            for (std::size_t g = 0; g < groups; ++g)
            {
                // Self terms and powers scale by the square of their group's ratio, so with ratios
                // 0.5 and 1, part[0] is multiplied by 0.25 and part[1] by 1.
                const double square = ratios[g] * ratios[g];
                part[g] *= square;
                part[groups + pairs + g] *= square;
                total += part[g];
                size += std::abs(part[g]);
                powers += part[groups + pairs + g];
            }
            std::size_t pair = groups;
            for (std::size_t g = 0; g < groups; ++g)
                for (std::size_t h = g + 1; h < groups; ++h, ++pair)
                {
                    // A cross term scales by the product of its two ratios (0.5 in that example),
                    // and total = self terms + 2 * cross terms.
                    part[pair] *= ratios[g] * ratios[h];
                    total += 2.0 * part[pair];
                    size += 2.0 * std::abs(part[pair]);
                }
            sure = std::abs(total) >= kSureShare * std::max(size, powers);
            level[b] = total;
        }
        // kept[i] = 0 makes any later rescale of these parts skip the point until it is summed
        // again.
        sums->kept[i] = sure ? 1 : 0;
        if (!sure)
            unsure.push_back(i);
    }
    made->groupSums_ = std::move(sums);
    return made;
}

void DataSetImpl::getValues(std::vector<ValueEntry>& out, int bandType, double frequency)
{
    // One entry per result: its point and the power that pick selects, or
    // {0, 0} where pick finds nothing to select.
    const auto select = [this, &out](auto pick) {
        out.assign(results_.size(), {});
        for (std::size_t i = 0; i < results_.size(); ++i)
        {
            double power = 0.0;
            if (pick(results_[i].spectrum, power))
                out[i] = { results_[i].pointId, power };
        }
    };

    switch (bandType)
    {
    case BandResolution::VocalBands:
    case BandResolution::AllBands:
    {
        // The mask picks which third-octave bands are added; AllBands takes every band.
        const FrequencyMask mask(bandType == BandResolution::VocalBands ? vocalBands : FrequencyMask::AllBands);
        select([&mask](BandSpectrum& spectrum, double& power) {
            // Conversion happens in place, so the stored result itself changes to power and stays
            // that way for later calls.
            if (spectrum.getLevelUnit() != LevelUnit::Power)
                spectrum.convert(LevelUnit::Power, spectrum.getPhaseUnit());
            power = sumMaskedBands(spectrum, LevelUnit::Power, mask);
            return true;
        });
        break;
    }
    case BandResolution::Octave:
    {
        // Octave k maps onto the third-octave levels at 3k-1, 3k and 3k+1. For example, k = 2 sums
        // bands 5, 6 and 7, and k = 0 sums only bands 0 and 1.
        const std::size_t k = bandIndex(BandResolution::Octave, frequency);
        select([k](const BandSpectrum& spectrum, double& power) {
            // Unlike the all-bands case, a spectrum not in power is skipped and its entry stays
            // {0, 0}. A spectrum too short for the octave still keeps its point, with power 0.
            if (spectrum.getLevelUnit() != LevelUnit::Power)
                return false;
            const auto& level = spectrum.getLevel();
            const std::size_t bands = level.getCount();
            // The octave's three third-octave bands; the lowest octave has no band below.
            if (3 * k < bands)
                power = (k > 0 ? level[3 * k - 1] : 0.0) + level[3 * k] + (3 * k + 1 < bands ? level[3 * k + 1] : 0.0);
            return true;
        });
        break;
    }
    case BandResolution::ThirdOctave:
    {
        const std::size_t k = bandIndex(BandResolution::ThirdOctave, frequency);
        select([k](const BandSpectrum& spectrum, double& power) {
            // A band index beyond the spectrum's length also leaves the entry at {0, 0}.
            if (spectrum.getLevelUnit() != LevelUnit::Power || k >= spectrum.getLevel().getCount())
                return false;
            power = spectrum.getLevel()[k];
            return true;
        });
        break;
    }
    default:
        // Nothing to select: the caller's entries are not ours to convert.
        return;
    }

    // The largest value starts from the lowest double, so that a set whose
    // levels are all below 0 dB still reports its true maximum.
    double minimum = std::numeric_limits<double>::max();
    double maximum = std::numeric_limits<double>::lowest();
    // Every entry is converted and counted in the range, including {0, 0} entries. With no
    // results, the range stays at the largest and lowest doubles.
    for (auto& entry : out)
    {
        entry.value = convertLevel(LevelUnit::Power, entry.value, LevelUnit::Db, splReference);
        minimum = std::min(minimum, entry.value);
        maximum = std::max(maximum, entry.value);
    }
    minimum_ = minimum;
    maximum_ = maximum;
}

void DataSetImpl::getRange(double& minimum, double& maximum) const
{
    // These are the values from the last getValues that reached the range step; an unknown band
    // type leaves them unchanged.
    minimum = minimum_;
    maximum = maximum_;
}

} // namespace quanvel::acoustics
